// SPDX-License-Identifier: GPL-3.0-or-later
// Line check and sensor identification: dummy frame, echo check, firmware
// text, hardware information, model catalogue, and the first read of both
// parameter blocks.
#pragma once

#include "protocol/session.h"

#include <string>

namespace kvor::protocol {

// Sends the all-zero dummy frame; 1 when all 36 bytes were written.
int SendDummyFrame(Session& s);
// 1 line good, 0 a frame arrived but was no echo, -1 time-out.
int EchoCheck(Session& s);
// The number of bytes waiting when the wait ended (72 or more on success).
int ReadFirmwareInfo(Session& s);
// 1 when the hardware reply was accepted, 0 otherwise.
int ReadHardwareInfo(Session& s);
// How far the connect sequence came.
enum class Connected {
    Identified,     // a K-VOR-MX sensor, both blocks read from its RAM
    BlocksNotRead,  // identified, but a block read timed out
    NoEcho,         // the echo check failed (time-out, or no echo)
    NoFirmwareText, // fewer than 72 bytes of firmware text
    ForeignFamily,  // the firmware text names another family
    NoHardwareInfo, // the hardware reply was missing or rejected
    FirmwareTooOld, // firmware version below 3.10
};
// The whole sequence; at start-up and from the connection dialog.
Connected ConnectSequence(Session& s);

// The firmware text as the status line shows it (control bytes as blanks).
std::string FirmwareTextForDisplay(const core::SensorIdentity& identity);
// The sensor's name from the model catalogue ("K-VOR-MX-80"); empty for a
// model the catalogue does not know.
std::string SensorName(const core::SensorIdentity& identity);

} // namespace kvor::protocol
