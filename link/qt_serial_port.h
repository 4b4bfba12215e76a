// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt SerialPort implementation of the port: real devices and
// pseudo-terminals, opened by path.
#pragma once

#include "link/port.h"

#include <memory>

namespace kvor::link {

std::unique_ptr<Port> MakeQtSerialPort();

} // namespace kvor::link
