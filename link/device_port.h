// SPDX-License-Identifier: GPL-3.0-or-later
// The port the serial link opens by default: it looks at the device name
// when it opens. A tcp:// or rfc2217:// name opens the network link
// (network_port.h), anything else a serial device (qt_serial_port.h).
#pragma once

#include "link/port.h"

#include <memory>

namespace kvor::link {

std::unique_ptr<Port> MakeDevicePort();

} // namespace kvor::link
