#include "identification.h"

int SendDummyFrame(int) { return 0; }
int EchoCheck(int) { return -1; }
int ReadFirmwareInfo() { return 0; }
int ReadHardwareInfo() { return 0; }
int ConnectSequence(int) { return 0; }
