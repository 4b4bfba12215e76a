// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/qt_serial_port.h"

#include "link/port_diagnosis.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kvor::link {

namespace {

constexpr qint64 kReadBufferSize = 4096;

int ErrorCode(QSerialPort::SerialPortError e) {
    switch (e) {
    case QSerialPort::NoError: return 0;
    case QSerialPort::DeviceNotFoundError: return PORT_NOT_FOUND;
    case QSerialPort::PermissionError: // no permission, or held by another program
    case QSerialPort::OpenError: return PORT_CANNOT_OPEN;
    case QSerialPort::NotOpenError: return PORT_NOT_OPEN;
    case QSerialPort::UnsupportedOperationError: return PORT_INVALID_PARAMETER;
    case QSerialPort::TimeoutError: return PORT_TIMEOUT;
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError: return PORT_IO_ERROR;
    default: return PORT_UNKNOWN_SYSTEM_ERROR;
    }
}

// A serial port (a pseudo-terminal too) is a character device. Anything
// else, a named pipe or a socket above all, is refused by its type alone,
// before anything opens it: opening a named pipe may wait for the other side.
bool IsCharacterDevice(const std::string& device) {
#ifdef Q_OS_UNIX
    struct stat st {};
    return ::stat(device.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
#else
    (void)device;
    return true;
#endif
}

// One device, one user: the device itself is locked, whatever name it was
// opened by (/dev/ttyUSB0, its /dev/serial/by-id link, a link of one's own)
// and whoever opened it. The terminal's exclusive mode does not stop root,
// and a lock file follows the name; a lock on the open device does neither.
// It goes with the descriptor, so a process that dies leaves no lock behind.
bool LockDevice(int fd) {
#ifdef Q_OS_UNIX
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
#else
    (void)fd;
    return true;
#endif
}

class QtSerialPort : public Port {
  public:
    QtSerialPort() {
        QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] {
            // The terminal hands its queue over in pieces (64 bytes at a
            // time): what is still missing is counted from what Qt holds now.
            applyThreshold();
            if (arrived_) arrived_();
        });
        QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                         [this](QSerialPort::SerialPortError e) { onError(e); });
    }

    int open(const std::string& device, int baudRate) override {
        close();
        lost_ = false;
        const QString name = QString::fromStdString(device);
        // A plain file or folder is not a port; say so instead of failing later.
        const QFileInfo info(name);
        if (!info.exists()) return PORT_NOT_FOUND;
        if (info.isFile() || info.isDir()) return PORT_CANNOT_OPEN;
        if (!IsCharacterDevice(device)) return PORT_CANNOT_OPEN;
        port_.setPortName(name);
        port_.setBaudRate(baudRate);
        port_.setDataBits(QSerialPort::Data8);
        port_.setParity(QSerialPort::NoParity);
        port_.setStopBits(QSerialPort::OneStop);
        port_.setFlowControl(QSerialPort::NoFlowControl);
        // One receive buffer, reused: Qt reads into it what the wake-ups bring.
        port_.setReadBufferSize(kReadBufferSize);
        if (!port_.open(QIODevice::ReadWrite)) {
            const int code = ErrorCode(port_.error());
            port_.clearError();
            return code ? code : PORT_CANNOT_OPEN;
        }
        port_.clearError();
        if (!LockDevice(int(port_.handle()))) {
            port_.close();
            port_.clearError();
            failure_ = kInUseText;
            return PORT_CANNOT_OPEN;
        }
        failure_.clear();
        return 0;
    }

    std::string failureText() const override { return failure_; }

    void close() override {
        if (port_.isOpen()) port_.close();
        port_.clearError();
        wanted_ = 1;
        vmin_ = -1;
    }

    bool isOpen() const override { return port_.isOpen(); }

    int write(const uint8_t* data, int n) override {
        if (!port_.isOpen()) return PORT_NOT_OPEN;
        int done = 0;
#ifdef Q_OS_UNIX
        // Straight into the terminal while Qt holds nothing unsent: a frame
        // fits its queue, and the event loop is spared the write
        // notification's round (switched on, fired, switched off) per frame.
        if (port_.bytesToWrite() == 0 && n > 0) {
            const ssize_t w = ::write(int(port_.handle()), data, size_t(n));
            if (w > 0)
                done = int(w);
            else if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return PORT_IO_ERROR;
        }
#endif
        if (done == n) return n;
        // What the terminal did not take goes through Qt's queue.
        const qint64 written = port_.write(reinterpret_cast<const char*>(data) + done, n - done);
        if (written < 0) return done > 0 ? done : PORT_IO_ERROR;
        port_.flush();
        return done + int(written);
    }

    int read(uint8_t* data, int n) override {
        if (!port_.isOpen() || n <= 0) return 0;
        const qint64 got = port_.read(reinterpret_cast<char*>(data), n);
        return got < 0 ? 0 : int(got);
    }

    int bytesWaiting() override { return port_.isOpen() ? int(port_.bytesAvailable()) : 0; }

    void setReadThreshold(int bytes) override {
        wanted_ = bytes;
        applyThreshold();
    }

    // The terminal's VMIN: with VTIME 0 the line discipline reports the
    // device readable only once that many bytes are in its queue, so a reply
    // that comes a few bytes at a time wakes the program once instead of
    // every few bytes. What Qt has read already counts.
    void applyThreshold() {
#ifdef Q_OS_UNIX
        if (!port_.isOpen()) return;
        const int buffered = int(port_.bytesAvailable());
        // All there: nothing to wake for. The setting stays for the next
        // frame, which mostly wants the same again.
        if (buffered >= wanted_) return;
        const int vmin = std::clamp(wanted_ - buffered, 1, 255);
        if (vmin == vmin_) return;
        termios t{};
        if (::tcgetattr(int(port_.handle()), &t) != 0) return;
        t.c_cc[VMIN] = cc_t(vmin);
        t.c_cc[VTIME] = 0;
        if (::tcsetattr(int(port_.handle()), TCSANOW, &t) == 0) vmin_ = vmin;
#endif
    }

    void flushInput() override {
        if (!port_.isOpen()) return;
        port_.clear(QSerialPort::Input);
        port_.readAll(); // what Qt has already buffered
    }

    void flushOutput() override {
        if (port_.isOpen()) port_.clear(QSerialPort::Output);
    }

    void onBytesArrived(std::function<void()> callback) override { arrived_ = std::move(callback); }
    void onDeviceLost(std::function<void()> callback) override {
        lostCallback_ = std::move(callback);
    }

  private:
    void onError(QSerialPort::SerialPortError e) {
        // A vanished device makes Qt report read errors without end; the
        // first one closes the port, once, after the current signal.
        if (e != QSerialPort::ResourceError && e != QSerialPort::ReadError) return;
        if (lost_ || !port_.isOpen()) return;
        lost_ = true;
        QTimer::singleShot(0, &port_, [this] {
            close();
            if (lostCallback_) lostCallback_();
        });
    }

    QSerialPort port_;
    std::string failure_;
    int wanted_ = 1; // bytes the reader waits for
    int vmin_ = -1;  // the VMIN set last; -1: Qt's own
    std::function<void()> arrived_;
    std::function<void()> lostCallback_;
    bool lost_ = false;
};

} // namespace

std::unique_ptr<Port> MakeQtSerialPort() { return std::make_unique<QtSerialPort>(); }

} // namespace kvor::link
