// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serial_link.h"

#include "core/tr_noop.h"
#include "link/device_port.h"

namespace kvor::link {

namespace {
// Keeps at most one open port and passes reads, writes and flushes to it while it is open. Opening
// resolves the number to a device, lets the factory make a port, and adopts it only after it has
// opened. Arrival and loss callbacks then come back through this object, which forwards arrivals
// only while notification is on. Closing drops the port but keeps its device name and the lost
// flag.
constexpr int kBaudRates[] = {9600, 19200, 38400, 57600, 115200};
}

int BaudRateOf(int baudIndex) {
    return baudIndex >= 0 && baudIndex <= 4 ? kBaudRates[baudIndex] : 19200;
}

const char* PortErrorText(int code) {
    switch (code) {
    case -1: return KVOR_TR_NOOP("Status", "Unknown system error");
    case -2: return KVOR_TR_NOOP("Status", "Invalid port number");
    case -3: return KVOR_TR_NOOP("Status", "Port is not open");
    case -4: return KVOR_TR_NOOP("Status", "Unknown I/0 error");
    case -6: return KVOR_TR_NOOP("Status", "No serial port found");
    case -7: return KVOR_TR_NOOP("Status", "Cannot open port");
    case -13: return KVOR_TR_NOOP("Status", "Invalid parameter");
    case -99: return KVOR_TR_NOOP("Status", "Timeout");
    default: return KVOR_TR_NOOP("Status", "RS-232 error!");
    }
}

SerialLink::SerialLink(PortFactory factory) { setPortFactory(std::move(factory)); }

SerialLink::~SerialLink() { CloseCom(); }

void SerialLink::setPortFactory(PortFactory factory) {
    // An empty factory is replaced here, so open() can call factory_ unchecked. A port already
    // open is unaffected.
    factory_ = factory ? std::move(factory) : PortFactory(MakeDevicePort);
}

void SerialLink::mapComPort(int number, const std::string& device) { comPortMap_[number] = device; }

std::string SerialLink::deviceOfComPort(int number) const {
    // The network device overrides the map and the number itself.
    if (!networkDevice_.empty()) return networkDevice_;
    auto it = comPortMap_.find(number);
    if (it != comPortMap_.end()) return it->second;
#ifdef _WIN32
    return "COM" + std::to_string(number);
#else
    // Linux counts these ports from 0, so number 1 gives /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(number - 1);
#endif
}

int SerialLink::open(int portNumber, int baudIndex) {
    CloseCom();
    lost_ = false;
    // Checked after closing, so a bad number still leaves the link closed.
    if (portNumber < 1 || portNumber > 255) return PORT_INVALID_PORT_NUMBER;
    // The new port is the link's once it is open: a network port waits for
    // its connection with the event loop running, and what runs meanwhile
    // must find the link closed, not half open.
    const std::string device = deviceOfComPort(portNumber);
    std::unique_ptr<Port> port = factory_();
    const int result = port->open(device, BaudRateOf(baudIndex));
    failure_ = result < 0 ? port->failureText() : std::string();
    if (result < 0) return result;
    CloseCom(); // opened by a handler that ran meanwhile
    port_ = std::move(port);
    openDevice_ = device;
    // Connected only after adoption, so nothing that happens during the opening reaches the link's
    // handlers. Both callbacks capture this, which is why the port must not outlive the link.
    port_->onBytesArrived([this] { bytesArrived(); });
    port_->onDeviceLost([this] { deviceLost(); });
    FlushInQ();
    FlushOutQ();
    SetReceiveNotification(true);
    FlushInQ();
    FlushOutQ();
    return result;
}

int SerialLink::changeBaudRate(int portNumber, int baudIndex) {
    // The order matters: the rate is changed in place only on an open port whose number still
    // resolves to the same device. A number remapped since then goes through a full open()
    // instead.
    if (!isOpen() || deviceOfComPort(portNumber) != openDevice_ ||
        !port_->setBaudRate(BaudRateOf(baudIndex)))
        return open(portNumber, baudIndex);
    // Bytes queued under the old rate are discarded, as after a fresh open.
    FlushInQ();
    FlushOutQ();
    SetReceiveNotification(true);
    FlushInQ();
    FlushOutQ();
    return 0;
}

void SerialLink::CloseCom() {
    notificationOn_ = false;
    if (port_) port_->close();
    port_.reset();
}

bool SerialLink::isOpen() const { return port_ && port_->isOpen(); }

void SerialLink::onReceive(std::function<void()> handler) { receiveHandler_ = std::move(handler); }

// Asking for notification without an open port leaves it off; it isn't remembered for the next
// open.
void SerialLink::SetReceiveNotification(bool on) { notificationOn_ = on && isOpen(); }

void SerialLink::onLost(std::function<void()> handler) { lostHandler_ = std::move(handler); }

void SerialLink::bytesArrived() {
    if (notificationOn_ && receiveHandler_) receiveHandler_();
}

void SerialLink::deviceLost() {
    // State and failure text are set before the handler runs, so it can already read them.
    notificationOn_ = false;
    lost_ = true;
    if (port_) failure_ = port_->failureText();
    if (lostHandler_) lostHandler_();
}

int SerialLink::ComWrt(const uint8_t* data, int n) {
    return isOpen() ? port_->write(data, n) : PORT_NOT_OPEN;
}

int SerialLink::ComRd(uint8_t* data, int n) {
    // A request for 5000 bytes returns at most 4096, so callers must use the returned count.
    if (n > kInputQueueSize) n = kInputQueueSize;
    return isOpen() ? port_->read(data, n) : 0;
}

int SerialLink::GetInQLen() { return isOpen() ? port_->bytesWaiting() : 0; }

void SerialLink::setReadThreshold(int bytes) {
    // Without an open port the threshold is dropped, not stored.
    if (isOpen()) port_->setReadThreshold(bytes);
}

void SerialLink::FlushInQ() {
    if (isOpen()) port_->flushInput();
}

void SerialLink::FlushOutQ() {
    if (isOpen()) port_->flushOutput();
}

} // namespace kvor::link
