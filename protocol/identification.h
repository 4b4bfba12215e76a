// Line check and sensor identification: dummy frame, echo check, firmware
// text, hardware information, model catalogue, and the first read of both
// parameter blocks.
#pragma once

int SendDummyFrame(int port);
int EchoCheck(int port);
int ReadFirmwareInfo();
int ReadHardwareInfo();
int ConnectSequence(int port);
