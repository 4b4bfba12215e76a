// SPDX-License-Identifier: GPL-3.0-or-later
// The port underneath the serial link: a small interface with several
// implementations. Qt SerialPort serves real devices and pseudo-terminals
// (qt_serial_port.h), network ports serve serial device servers
// (network_port.h); the simulated sensor offers an in-memory one for tests.
// The serial link makes a new port for every open through a PortFactory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kvor::link {

// Failure causes of a port, with the codes of the link's error table.
enum PortError {
    PORT_UNKNOWN_SYSTEM_ERROR = -1,
    PORT_INVALID_PORT_NUMBER = -2,
    PORT_NOT_OPEN = -3,
    PORT_IO_ERROR = -4,
    PORT_NOT_FOUND = -6,
    PORT_CANNOT_OPEN = -7,
    PORT_INVALID_PARAMETER = -13,
    PORT_TIMEOUT = -99,
};

class Port {
  public:
    virtual ~Port() = default;
    // Opens the device with 8 data bits, no parity, 1 stop bit, no handshake.
    // Result: 0, or a negative PortError.
    virtual int open(const std::string& device, int baudRate) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Result: bytes accepted, or a negative PortError.
    virtual int write(const uint8_t* data, int n) = 0;
    // Reads at most n waiting bytes; result: bytes read.
    virtual int read(uint8_t* data, int n) = 0;
    virtual int bytesWaiting() = 0;
    // The reader needs at least this many bytes before it can act: a port
    // that can may hold its bytes-arrived notification until they are there
    // (or until a flush). Only a hint; every port may notify earlier.
    virtual void setReadThreshold(int /*bytes*/) {}
    virtual void flushInput() = 0;
    virtual void flushOutput() = 0;
    // Changes the rate of the open port without closing it. False when the
    // port cannot; the link then opens it again at the new rate.
    virtual bool setBaudRate(int /*baudRate*/) { return false; }
    // Why the last open failed, or why the open device was lost, in words a
    // technician can act on; empty when the error code says it all.
    virtual std::string failureText() const { return {}; }
    // Called from the event processing of the one thread whenever bytes have
    // arrived.
    virtual void onBytesArrived(std::function<void()> callback) = 0;
    // Called once, from the event processing, when the open device fails
    // (removed, far side gone); the port is closed by then.
    virtual void onDeviceLost(std::function<void()> callback) = 0;
};

using PortFactory = std::function<std::unique_ptr<Port>()>;

} // namespace kvor::link
