/*
 * Holds at most one open serial port and turns the bytes it delivers into received frames. The
 * port object calls back when bytes arrive; once a whole frame waits and the notification is on,
 * the frame goes into rxBuffer, is classified into replyKind, and frameReady is set. Opening
 * closes the previous port first. Status texts pass through one shared string, which is cut to
 * length before it is shown.
 */
#include "com232.h"

#include "frames.h"
#include "serial_port.h"
#include "ui.h"

#include <memory>

LinkSettings linkSettings;
std::string statusText;

namespace {

std::unique_ptr<SerialPortIo> port;
bool notificationOn = false;
std::map<int, std::string> comPortMap;

const int kBaudRates[] = {9600, 19200, 38400, 57600, 115200};

const char* kPortLostText = "RS232-Port lost - device removed!";

void OnBytesArrived() {
    // With the notification off, arriving bytes stay queued for ComRd. A partial frame also stays
    // queued until a later arrival completes it.
    if (notificationOn && port && port->bytesWaiting() >= kFrameSize)
        OnSerialReceive(linkSettings.comPort, kReceiveCountEvent);
}

void OnDeviceLost() {
    // This runs inside the port's own callback, so the port object is left in place: resetting it
    // here would destroy the caller.
    notificationOn = false;
    SetStatusText(kPortLostText);
    ShowStatusBoth();
}

// Cuts a UTF-8 text after at most n characters.
std::string CutCharacters(const std::string& s, int n) {
    size_t i = 0;
    for (int chars = 0; i < s.size(); ++chars) {
        if (chars == n) return s.substr(0, i);
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the character, so a cut never splits one. For "äb" and
        // n = 1, byte 0xC3 moves i from 0 to 2, and the first two bytes are returned.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    return s;
}

} // namespace

void LinkSetDefaults() {
    linkSettings.comPort = 1;
    linkSettings.baudIndex = 1;
    statusText.clear();
}

int BaudRateOf(int baudIndex) {
    return baudIndex >= 0 && baudIndex <= 4 ? kBaudRates[baudIndex] : 19200;
}

const char* PortErrorText(int code) {
    switch (code) {
    case -1: return "Unknown system error";
    case -2: return "Invalid port number";
    case -3: return "Port is not open";
    case -4: return "Unknown I/0 error";
    case -6: return "No serial port found";
    case -7: return "Cannot open port";
    case -13: return "Invalid parameter";
    case -99: return "Timeout";
    default: return "RS-232 error!";
    }
}

void MapComPort(int number, const std::string& device) { comPortMap[number] = device; }
void ClearComPortMap() { comPortMap.clear(); }

std::string DeviceOfComPort(int number) {
    auto it = comPortMap.find(number);
    if (it != comPortMap.end()) return it->second;
#ifdef _WIN32
    return "COM" + std::to_string(number);
#else
    // Port numbers start at 1 but these device names at 0: port 1 is /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(number - 1);
#endif
}

namespace {

// Opens the port with the rate of the baud table and the fixed line format,
// then flushes both queues and switches the receive notification on.
int OpenAndConfigure(int portNumber, int baudIndex) {
    // Closing comes before the range check, so an invalid number also leaves the link closed.
    CloseCom();
    if (portNumber < 1 || portNumber > 255) return PORT_INVALID_PORT_NUMBER;
    port = MakePort();
    const int result = port->open(DeviceOfComPort(portNumber), BaudRateOf(baudIndex));
    if (result < 0) {
        port.reset();
        return result;
    }
    // The callbacks are attached only after a successful open; a failed one reports through its
    // result alone.
    port->onBytesArrived(OnBytesArrived);
    port->onDeviceLost(OnDeviceLost);
    FlushInQ();
    FlushOutQ();
    SetReceiveNotification(true);
    // Bytes that came in since the first flush would otherwise count towards the first reply and
    // shift its frame.
    FlushInQ();
    FlushOutQ();
    return result;
}

} // namespace

int OpenSerialPort(int portNumber, int baudIndex) {
    SetCtrlVal(PANEL, MAIN_NUMComPort, portNumber);
    const int result = OpenAndConfigure(portNumber, baudIndex);
    SetStatusText(result >= 0 ? "RS232-Init successful!" : PortErrorText(result));
    ShowStatusBoth();
    return result;
}

int ReopenSerialPort(int portNumber, int baudIndex) { return OpenAndConfigure(portNumber, baudIndex); }

void CloseCom() {
    // Switched off first, so that a callback during the close delivers no frame.
    notificationOn = false;
    if (port) port->close();
    port.reset();
}

bool PortIsOpen() { return port && port->isOpen(); }

void OnSerialReceive(int, int events) {
    if (!(events & kReceiveCountEvent)) return;
    ComRd(rxBuffer, kFrameSize);
    replyKind = ParseResponseFrame();
    frameReady = 1;
    // Of 40 waiting bytes, 36 form the frame and the other 4 are dropped, so that the next reply
    // starts at the front of the queue.
    FlushInQ();
}

// Needs an open port: switching on without one leaves the notification off.
void SetReceiveNotification(bool on) { notificationOn = on && PortIsOpen(); }
bool ReceiveNotificationOn() { return notificationOn; }

int ComWrt(const unsigned char* data, int n) {
    return PortIsOpen() ? port->write(data, n) : PORT_NOT_OPEN;
}

int ComRd(unsigned char* data, int n) {
    if (n > kBufferSize) n = kBufferSize;
    return PortIsOpen() ? port->read(data, n) : 0;
}

int GetInQLen() { return PortIsOpen() ? port->bytesWaiting() : 0; }

void FlushInQ() {
    if (PortIsOpen()) port->flushInput();
}

void FlushOutQ() {
    if (PortIsOpen()) port->flushOutput();
}

void SetStatusText(const std::string& text) { statusText = CutCharacters(text, kStatusTextMax); }

void ShowStatus() { SetCtrlVal(PANEL, MAIN_StatusLine, statusText); }

void ShowStatusBoth() {
    ShowStatus();
    SetCtrlVal(POPUP, POPUP_TEXTstatus, statusText);
}

void Status(const std::string& text) {
    SetStatusText(text);
    ShowStatus();
}
