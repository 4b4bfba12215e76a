// SPDX-License-Identifier: GPL-3.0-or-later
// The serial link: one RS-232 port to one sensor, its receive notification
// and the timing constants that every exchange uses. COM port numbers are the
// user's vocabulary (1 to 255); number N opens the device mapped to it, or
// the platform's default name.
#pragma once

#include "link/port.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kvor::link {

// Timing constants shared by every exchange with the sensor.
constexpr double kReplyTimeout = 1.5;
constexpr double kIdentPause = 0.05;

// Reads never take more than the size of the receive buffer.
constexpr int kInputQueueSize = 4096;

// Baud rate for a baud index; any index outside 0..4 gives 19200.
int BaudRateOf(int baudIndex);
// The status text for a negative open result.
const char* PortErrorText(int code);

struct LinkSettings {
    int comPort = 1;   // 1..255
    int baudIndex = 1; // 0..4: 9600, 19200, 38400, 57600, 115200
};

class SerialLink {
  public:
    // Ports come from the factory; without one, a port by the device name:
    // Qt SerialPort for a serial device, the network link for tcp:// and
    // rfc2217:// (link/network_url.h).
    explicit SerialLink(PortFactory factory = {});
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // The link settings in use: the COM port number and the baud index.
    LinkSettings settings;

    // COM port N opens this device; otherwise the platform's default name.
    void mapComPort(int number, const std::string& device);
    // COM port N opens the platform's default name again.
    void unmapComPort(int number) { comPortMap_.erase(number); }
    // Every COM port number opens this tcp:// or rfc2217:// device (the
    // connection dialog's TCP link kind) until it is set empty again.
    void useNetworkDevice(std::string device) { networkDevice_ = std::move(device); }
    const std::string& networkDevice() const { return networkDevice_; }
    // The device COM port N opens: the network device in use, the mapped
    // device, or the platform's default name.
    std::string deviceOfComPort(int number) const;
    void setPortFactory(PortFactory factory);

    // Closes any open port, opens the one of the number with the rate of the
    // baud table and the fixed line format, flushes both queues and switches
    // the receive notification on. Result 0, or a negative PortError.
    int open(int portNumber, int baudIndex);
    // The open port to another rate: in place where the port can (RFC 2217,
    // or a raw socket whose server keeps its own rate), otherwise closed and
    // opened again as open() does. Result 0, or a negative PortError.
    int changeBaudRate(int portNumber, int baudIndex);
    void CloseCom();
    bool isOpen() const;
    // The device the open port (or the lost one) is on.
    const std::string& openDevice() const { return openDevice_; }
    // The open device vanished, and no open was tried since: nothing can
    // come, and nothing can go.
    bool lost() const { return lost_; }
    // Why the last open failed or the port was lost, when the port can say
    // more than its error code (a refused connection, an unknown host).
    const std::string& failureText() const { return failure_; }

    // The receive notification: `handler` runs from the event processing
    // whenever bytes have arrived while the notification is on. The link only
    // delivers bytes; framing them is the protocol's.
    void onReceive(std::function<void()> handler);
    void SetReceiveNotification(bool on);
    bool receiveNotificationOn() const { return notificationOn_; }
    // Runs once when the open device vanishes; the port is closed by then.
    void onLost(std::function<void()> handler);

    // Port operations. Without an open port writes fail and nothing is
    // waiting.
    int ComWrt(const uint8_t* data, int n);
    int ComRd(uint8_t* data, int n);
    int GetInQLen();
    // The reader needs this many bytes before it can act (Port::setReadThreshold).
    void setReadThreshold(int bytes);
    void FlushInQ();
    void FlushOutQ();

  private:
    void bytesArrived();
    void deviceLost();

    PortFactory factory_;
    std::unique_ptr<Port> port_;
    std::string openDevice_; // the device port_ opened
    std::string networkDevice_;
    std::string failure_;
    std::map<int, std::string> comPortMap_;
    bool notificationOn_ = false;
    bool lost_ = false;
    std::function<void()> receiveHandler_;
    std::function<void()> lostHandler_;
};

} // namespace kvor::link
