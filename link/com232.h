// The serial link: one RS-232 port to one sensor, its receive notification,
// the timing constants and the status text that every exchange writes.
#pragma once

#include <map>
#include <string>

// Timing constants shared by every exchange with the sensor.
constexpr double kReplyTimeout = 1.5;
constexpr double kIdentPause = 0.05;

// Event mask of the receive notification: at least 36 bytes are waiting.
constexpr int kReceiveCountEvent = 0x0001;

struct LinkSettings {
    int comPort;   // 1..255
    int baudIndex; // 0..4: 9600, 19200, 38400, 57600, 115200
};
extern LinkSettings linkSettings;

// The status text, at most 72 characters.
extern std::string statusText;
constexpr int kStatusTextMax = 72;

void LinkSetDefaults();

// Baud rate for a baud index; any index outside 0..4 gives 19200.
int BaudRateOf(int baudIndex);
// The status text for a negative open result.
const char* PortErrorText(int code);

// COM port N opens this device; otherwise the platform's default name.
void MapComPort(int number, const std::string& device);
void ClearComPortMap();
std::string DeviceOfComPort(int number);

// Opens and configures the port; result 0 or more on success, a negative
// error code otherwise. Shows the port number and the status text.
int OpenSerialPort(int port, int baudIndex);
// Opens the port again, at another rate; nothing is shown.
int ReopenSerialPort(int port, int baudIndex);
void CloseCom();
bool PortIsOpen();

// The receive notification: reads one 36-byte frame, classifies it and drops
// whatever else is waiting. Acts only for the receive-count event.
void OnSerialReceive(int port, int events);
void SetReceiveNotification(bool on);
bool ReceiveNotificationOn();

// Port operations. Without an open port: writes fail, nothing is waiting.
int ComWrt(const unsigned char* data, int n);
int ComRd(unsigned char* data, int n);
int GetInQLen();
void FlushInQ();
void FlushOutQ();

// Waits for a reply: processes events until cond() holds or the reply
// time-out has passed (a condition met at exactly the time-out still
// counts). Also gives up when the program is asked to quit. True when cond()
// held.
template <class Cond> bool WaitForReply(Cond cond);

// Status text handling: set (cut to 72 characters), show on the status line,
// and also in the connection dialog's status field.
void SetStatusText(const std::string& text);
void ShowStatus();
void ShowStatusBoth();
// Sets and shows on the status line only.
void Status(const std::string& text);

#include "ui.h"

template <class Cond> bool WaitForReply(Cond cond) {
    const double t0 = Timer();
    for (;;) {
        if (cond()) return true;
        if (Timer() - t0 > kReplyTimeout || QuitRequested()) return cond();
        ProcessSystemEvents();
    }
}
