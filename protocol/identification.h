// Line check and sensor identification: dummy frame, echo check, firmware
// text, hardware information, model catalogue, and the first read of both
// parameter blocks.
#pragma once

#include <string>

// Sends the all-zero dummy frame; 1 when all 36 bytes were written.
int SendDummyFrame(int port);
// 1 line good, 0 a frame arrived but was no echo, -1 time-out.
int EchoCheck(int port);
// The number of bytes waiting when the wait ended (72 or more on success).
int ReadFirmwareInfo();
// 1 when the hardware reply was accepted, 0 otherwise.
int ReadHardwareInfo();
// The whole sequence; at start-up and from the connection dialog.
int ConnectSequence(int port);

// The firmware text as the status line shows it (control bytes as blanks).
std::string FirmwareTextForDisplay();
