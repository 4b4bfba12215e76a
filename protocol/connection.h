// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the serial port, and the sensor's own baud-rate change.
#pragma once

#include "protocol/session.h"

namespace kvor::protocol {

// Shows the port number, opens the port (link::SerialLink::open) and shows
// the result on the status line and in the connection dialog. Result 0, or
// the negative open result.
int OpenSerialPort(Session& s, int port, int baudIndex);
// What OpenSerialPort shows of an open with that result.
void ShowPortOpened(Session& s, int port, int result);

// Asks the sensor to switch to the baud index (command 190) at the rate the
// port is open at now; once it acknowledges, re-opens the port of the link
// settings at the new rate. The link settings must already name the port and
// the new index. True when the sensor acknowledged and the port re-opened
// (or, where the port can, changed its rate in place: SerialLink::changeBaudRate).
bool ChangeBaudRate(Session& s);

} // namespace kvor::protocol
