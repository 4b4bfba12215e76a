// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/network_port.h"

#include "link/network_url.h"
#include "link/serial_link.h"
#include "link/telnet_codec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace kvor::link {

namespace {

// Qt reads at most this much ahead of the reader; beyond kMostWaiting
// undelivered bytes the port reads no more from the socket, so a server that
// floods the line holds up its own sending instead of filling the memory.
constexpr qint64 kReadBufferSize = 4096;
constexpr size_t kMostWaiting = 4 * kReadBufferSize;

// What the system's socket did not take yet waits in the port. The system
// takes tens of KB before it holds back, so on a working connection hardly
// anything waits here: a frame is 36 bytes (72 escaped), the Telnet answers
// 3 bytes each, the line set-up 40. More than this means the server does not
// read what we send; so does a queue that does not move for the reply
// time-out. Either way the connection is lost, and what the port holds for a
// server stays small (as much as it holds from one, kMostWaiting). The
// system's send buffer is set to the same size.
constexpr qint64 kMostUnsent = 16 * 1024;
constexpr int kReplyTimeoutMs = int(kReplyTimeout * 1000);

class NetworkPort : public Port {
  public:
    explicit NetworkPort(int timeoutMs) : timeoutMs_(timeoutMs) {
        socket_.setReadBufferSize(kReadBufferSize);
        QObject::connect(&socket_, &QTcpSocket::connected, &socket_, [this] { wake(); });
        QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] {
            takeIn();
            notifyIfEnough();
            wake();
        });
        QObject::connect(&socket_, &QTcpSocket::errorOccurred, &socket_,
                         [this](QAbstractSocket::SocketError e) {
                             if (socketError_ == QAbstractSocket::UnknownSocketError)
                                 socketError_ = e;
                             if (open_) dropped();
                             wake();
                         });
        QObject::connect(&socket_, &QTcpSocket::disconnected, &socket_, [this] {
            if (open_) dropped();
            wake();
        });
        // The stall clock runs while bytes wait to be sent and starts again
        // whenever the server takes some.
        stall_.setSingleShot(true);
        stall_.setInterval(kReplyTimeoutMs);
        QObject::connect(&socket_, &QTcpSocket::bytesWritten, &socket_, [this] {
            if (socket_.bytesToWrite() > 0)
                stall_.start();
            else
                stall_.stop();
        });
        QObject::connect(&stall_, &QTimer::timeout, &socket_, [this] {
            if (socket_.bytesToWrite() > 0) breakOff(notTaking());
        });
    }

    ~NetworkPort() override {
        // A wait of this port may be running below, in a handler's caller:
        // it ends and touches nothing of the port.
        *alive_ = false;
        if (waiting_) waiting_->quit();
        // Closing the socket emits signals; nobody is left to hear them.
        QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
        socket_.abort();
    }

    int open(const std::string& device, int baudRate) override {
        close();
        failure_.clear();
        in_.clear();
        codec_ = TelnetCodec{};
        lostReported_ = false;
        broken_.clear();
        socketError_ = QAbstractSocket::UnknownSocketError;
        const std::optional<NetworkAddress> address = ParseNetworkDevice(device, &failure_);
        if (!address) return PORT_INVALID_PARAMETER;
        telnet_ = address->protocol == NetworkProtocol::Rfc2217;
        where_ = address->host + ":" + std::to_string(address->port);

        socket_.connectToHost(QString::fromStdString(address->host), address->port);
        if (!waitFor([this] {
                return socket_.state() == QAbstractSocket::ConnectedState ||
                       socketError_ != QAbstractSocket::UnknownSocketError;
            }))
            return PORT_CANNOT_OPEN;
        if (socket_.state() != QAbstractSocket::ConnectedState) return giveUp(connectFailure());
        // Frames are small and answered at once: no waiting to fill a packet.
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket_.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        // The line carries 11.5 KB/s at most: a small system buffer serves
        // it, and a server that does not read is found after tens of KB, not
        // after the MBs the system would otherwise take on its behalf.
        socket_.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(kMostUnsent));
        if (telnet_) {
            send(codec_.opening());
            if (!waitFor([this] {
                    return codec_.comPort() != TelnetCodec::ComPort::Unanswered || unusable();
                }))
                return PORT_CANNOT_OPEN;
            if (unusable()) return giveUp(PORT_CANNOT_OPEN);
            switch (codec_.comPort()) {
            case TelnetCodec::ComPort::Accepted: break;
            case TelnetCodec::ComPort::Refused:
                failure_ = where_ +
                           " refuses RFC 2217 COM port control; if it serves the line raw, use "
                           "tcp://" +
                           where_;
                return giveUp(PORT_CANNOT_OPEN);
            case TelnetCodec::ComPort::Unanswered:
                failure_ = where_ + " did not answer the RFC 2217 negotiation within " + seconds() +
                           "; if it serves the line raw, use tcp://" + where_;
                return giveUp(PORT_TIMEOUT);
            }
            const std::shared_ptr<bool> alive = alive_;
            const int set = setLine(uint32_t(baudRate));
            if (!*alive) return PORT_CANNOT_OPEN;
            if (set < 0) return giveUp(set);
        }
        open_ = true;
        return 0;
    }

    // What waits to be sent (the purges after a rate change, a last frame)
    // still goes out first, unless the server is known not to take it.
    void close() override {
        open_ = false;
        stall_.stop();
        if (socket_.state() == QAbstractSocket::ConnectedState && broken_.empty()) sendQueued();
        if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
    }

    bool isOpen() const override { return open_; }

    int write(const uint8_t* data, int n) override {
        if (!open_) return PORT_NOT_OPEN;
        if (n <= 0) return 0;
        if (telnet_) {
            std::vector<uint8_t> out;
            TelnetCodec::escape(data, n, out);
            return send(out) ? n : PORT_IO_ERROR;
        }
        return send(data, n) ? n : PORT_IO_ERROR;
    }

    int read(uint8_t* data, int n) override {
        if (!open_ || n <= 0) return 0;
        const int got = int(std::min(size_t(n), in_.size()));
        std::copy_n(in_.begin(), got, data);
        in_.erase(in_.begin(), in_.begin() + got);
        takeIn(); // what was held back while the queue was full
        return got;
    }

    int bytesWaiting() override { return open_ ? int(in_.size()) : 0; }

    // The notification waits until the reader's bytes are there. When they
    // already are, it comes from the event processing, as it would from
    // the socket.
    void setReadThreshold(int bytes) override {
        wanted_ = std::max(bytes, 1);
        if (in_.size() >= size_t(wanted_))
            QTimer::singleShot(0, &socket_, [this] { notifyIfEnough(); });
    }

    void flushInput() override {
        if (!open_) return;
        do { // Telnet commands among the dropped bytes still count
            in_.clear();
            takeIn();
        } while (!in_.empty());
        if (telnet_) send(TelnetCodec::purge(telnet::PURGE_RECEIVE));
    }

    void flushOutput() override {
        if (open_ && telnet_) send(TelnetCodec::purge(telnet::PURGE_TRANSMIT));
    }

    // Over RFC 2217 the server sets its line to the rate, and the change
    // holds once the server confirms that rate; a raw socket has nothing to
    // set: the server keeps its own rate. False with the reason in
    // failureText() when the server confirms another rate or none; the link
    // then tries again on a new connection, which asks for the rate anew.
    bool setBaudRate(int baudRate) override {
        if (!open_) return false;
        return !telnet_ || setLine(uint32_t(baudRate)) == 0;
    }

    std::string failureText() const override { return failure_; }

    void onBytesArrived(std::function<void()> callback) override { arrived_ = std::move(callback); }
    void onDeviceLost(std::function<void()> callback) override { lost_ = std::move(callback); }

  private:
    // Runs the event loop (the window stays alive, handlers may run nested)
    // until `done` or the time-out. False when a handler destroyed the port
    // meanwhile (the link closed): then nothing of it may be touched.
    bool waitFor(const std::function<bool()>& done) {
        const std::shared_ptr<bool> alive = alive_;
        QEventLoop wait;
        QTimer timer;
        timer.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&timer, &QTimer::timeout, &wait, [&] {
            timedOut = true;
            wait.quit();
        });
        timer.start(timeoutMs_);
        QEventLoop* const outer = waiting_;
        waiting_ = &wait;
        while (!done() && !timedOut) {
            woken_ = false;
            wait.exec();
            if (!*alive) return false;
            if (!woken_ && !timedOut) break; // the application is ending
        }
        waiting_ = outer;
        return true;
    }

    void wake() {
        woken_ = true;
        if (waiting_) waiting_->quit();
    }

    int connectFailure() {
        switch (socketError_) {
        case QAbstractSocket::ConnectionRefusedError:
            failure_ = where_ + " refused the connection (no server on that port, or it is busy "
                                "with another client)";
            return PORT_CANNOT_OPEN;
        case QAbstractSocket::HostNotFoundError:
            failure_ = "host " + where_.substr(0, where_.rfind(':')) + " not found";
            return PORT_NOT_FOUND;
        case QAbstractSocket::NetworkError:
            failure_ = where_ + " cannot be reached (" + socket_.errorString().toStdString() + ")";
            return PORT_CANNOT_OPEN;
        case QAbstractSocket::SocketAccessError:
            failure_ = "no permission to connect to " + where_;
            return PORT_CANNOT_OPEN;
        case QAbstractSocket::UnknownSocketError: // still trying when the time was up
        case QAbstractSocket::SocketTimeoutError:
            failure_ = "no connection to " + where_ + " within " + seconds() +
                       " (host down or unreachable)";
            return PORT_TIMEOUT;
        default:
            failure_ = where_ + ": " + socket_.errorString().toStdString();
            return PORT_IO_ERROR;
        }
    }

    int giveUp(int code) {
        socket_.abort();
        return code;
    }

    std::string seconds() const { return std::to_string(timeoutMs_ / 1000) + " s"; }

    // The connection went, or cannot be used (why in failure_ or broken_).
    bool unusable() {
        if (!broken_.empty())
            failure_ = broken_;
        else if (socket_.state() == QAbstractSocket::ConnectedState)
            return false;
        else if (!lostReported_) // else failure_ says why already
            failure_ = where_ + " closed the connection";
        return true;
    }

    // Sets the server's line (RFC 2217) and waits for its answer to the
    // rate: 0 when it confirms `baudRate`, else a PortError with the reason
    // in failure_.
    int setLine(uint32_t baudRate) {
        send(codec_.requestLine(baudRate));
        if (!waitFor([this] { return !codec_.baudRateAnswerDue() || unusable(); }))
            return PORT_NOT_OPEN;
        const std::string rate = std::to_string(baudRate) + " baud";
        if (unusable()) return PORT_CANNOT_OPEN;
        if (codec_.baudRateAnswerDue()) {
            failure_ = where_ + " did not confirm the line rate of " + rate + " within " +
                       seconds() + " (RFC 2217 SET-BAUDRATE unanswered)";
            return PORT_TIMEOUT;
        }
        if (codec_.serverBaudRate() != baudRate) {
            failure_ = where_ + " set its line to " + std::to_string(codec_.serverBaudRate()) +
                       " baud instead of " + rate + " (RFC 2217 SET-BAUDRATE)";
            return PORT_INVALID_PARAMETER;
        }
        return 0;
    }

    bool send(const std::vector<uint8_t>& bytes) { return send(bytes.data(), int(bytes.size())); }

    // Queues the bytes for the server, with what waits there bounded.
    bool send(const uint8_t* data, int n) {
        if (n <= 0) return true;
        if (!broken_.empty()) return false;
        const qint64 written = socket_.write(reinterpret_cast<const char*>(data), n);
        socket_.flush();
        if (written != n) return false;
        if (socket_.bytesToWrite() > kMostUnsent) {
            breakOff(notTaking());
            return false;
        }
        if (socket_.bytesToWrite() > 0 && !stall_.isActive()) stall_.start();
        return true;
    }

    // At most kReplyTimeout for the server to take what waits, without the
    // event loop: closing runs no handlers.
    void sendQueued() {
        socket_.flush();
        const QDeadlineTimer deadline(kReplyTimeoutMs);
        while (socket_.bytesToWrite() > 0 && !deadline.hasExpired())
            if (!socket_.waitForBytesWritten(int(deadline.remainingTime()))) break;
    }

    std::string notTaking() const {
        return where_ + " does not take what is sent (" + std::to_string(socket_.bytesToWrite()) +
               " bytes unsent); the server or the network is stuck";
    }

    // The connection cannot go on for a reason found here (the server does
    // not take what is sent, floods the negotiation): an open port is lost,
    // an opening gives up with the reason.
    void breakOff(const std::string& why) {
        if (!broken_.empty()) return;
        broken_ = why;
        stall_.stop();
        if (open_) lose(why);
        wake();
    }

    // From the socket into the queue: data as it is (raw) or through the
    // Telnet codec, whose answers go straight back.
    void takeIn() {
        while (in_.size() < kMostWaiting && socket_.bytesAvailable() > 0) {
            const QByteArray bytes = socket_.read(qint64(kMostWaiting - in_.size()));
            if (bytes.isEmpty()) break;
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
            if (!telnet_) {
                in_.insert(in_.end(), p, p + bytes.size());
                continue;
            }
            std::vector<uint8_t> replies;
            codec_.receive(p, int(bytes.size()), in_, replies);
            send(replies);
            if (codec_.flooded()) {
                breakOff(where_ + " floods the Telnet negotiation (more option requests than a "
                                  "serial device server makes)");
                return;
            }
        }
    }

    void notifyIfEnough() {
        if (open_ && !in_.empty() && in_.size() >= size_t(wanted_) && arrived_) arrived_();
    }

    // The far side closed, or the network failed: the port closes once,
    // after the current signal, and says so, as an unplugged adapter does.
    void dropped() {
        lose(where_ + (socketError_ == QAbstractSocket::RemoteHostClosedError ||
                               socketError_ == QAbstractSocket::UnknownSocketError
                           ? " closed the connection"
                           : ": " + socket_.errorString().toStdString()));
    }

    void lose(const std::string& why) {
        if (lostReported_) return;
        lostReported_ = true;
        failure_ = why;
        QTimer::singleShot(0, &socket_, [this] {
            close();
            if (lost_) lost_();
        });
    }

    const int timeoutMs_;
    QTcpSocket socket_;
    QTimer stall_; // runs while sent bytes wait and none are taken
    bool telnet_ = false;
    std::string where_; // HOST:PORT, for the texts
    TelnetCodec codec_;
    std::vector<uint8_t> in_; // received data not yet read
    int wanted_ = 1;
    bool open_ = false;
    bool lostReported_ = false;
    std::string broken_; // why the connection cannot be used; empty while it can
    QAbstractSocket::SocketError socketError_ = QAbstractSocket::UnknownSocketError;
    std::string failure_;
    std::function<void()> arrived_, lost_;
    QEventLoop* waiting_ = nullptr;
    bool woken_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<Port> MakeNetworkPort(int connectTimeoutMs) {
    return std::make_unique<NetworkPort>(connectTimeoutMs);
}

} // namespace kvor::link
