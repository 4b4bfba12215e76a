// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/device_port.h"

#include "link/network_port.h"
#include "link/network_url.h"
#include "link/qt_serial_port.h"

namespace kvor::link {

namespace {

// Hands every call to the port of the device opened last.
class DevicePort : public Port {
  public:
    int open(const std::string& device, int baudRate) override {
        // The kind of port is chosen anew at each open, and the assignment destroys the port of
        // the previous device.
        port_ = IsNetworkDevice(device) ? MakeNetworkPort() : MakeQtSerialPort();
        // The lambda looks up arrived_ when it is called, so a callback registered after the open,
        // or replaced later, still takes effect.
        port_->onBytesArrived([this] {
            if (arrived_) arrived_();
        });
        port_->onDeviceLost([this] {
            if (lost_) lost_();
        });
        // A failed open keeps port_, so that failureText() can still give the reason.
        return port_->open(device, baudRate);
    }
    void close() override {
        if (port_) port_->close();
    }
    bool isOpen() const override { return port_ && port_->isOpen(); }
    int write(const uint8_t* data, int n) override {
        return port_ ? port_->write(data, n) : PORT_NOT_OPEN;
    }
    int read(uint8_t* data, int n) override { return port_ ? port_->read(data, n) : 0; }
    int bytesWaiting() override { return port_ ? port_->bytesWaiting() : 0; }
    void setReadThreshold(int bytes) override {
        // Nothing is remembered without a port, so a threshold has to be set after open().
        if (port_) port_->setReadThreshold(bytes);
    }
    void flushInput() override {
        if (port_) port_->flushInput();
    }
    void flushOutput() override {
        if (port_) port_->flushOutput();
    }
    bool setBaudRate(int baudRate) override { return port_ && port_->setBaudRate(baudRate); }
    std::string failureText() const override { return port_ ? port_->failureText() : ""; }
    void onBytesArrived(std::function<void()> callback) override { arrived_ = std::move(callback); }
    void onDeviceLost(std::function<void()> callback) override { lost_ = std::move(callback); }

  private:
    // Null until the first open; close() keeps the object.
    std::unique_ptr<Port> port_;
    // Held here and not only in the inner port, so they outlast a change of device.
    std::function<void()> arrived_, lost_;
};

} // namespace

std::unique_ptr<Port> MakeDevicePort() { return std::make_unique<DevicePort>(); }

} // namespace kvor::link
