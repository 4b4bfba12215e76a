#include "link/network_port.h"

#include "link/network_url.h"
#include "link/telnet_codec.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace kvor::link {

namespace {

// Qt reads at most this much ahead of the reader; beyond kMostWaiting
// undelivered bytes the port reads no more from the socket, so a server that
// floods the line holds up its own sending instead of filling the memory.
constexpr qint64 kReadBufferSize = 4096;
constexpr size_t kMostWaiting = 4 * kReadBufferSize;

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
    }

    ~NetworkPort() override {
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
        socketError_ = QAbstractSocket::UnknownSocketError;
        const std::optional<NetworkAddress> address = ParseNetworkDevice(device, &failure_);
        if (!address) return PORT_INVALID_PARAMETER;
        telnet_ = address->protocol == NetworkProtocol::Rfc2217;
        where_ = address->host + ":" + std::to_string(address->port);

        socket_.connectToHost(QString::fromStdString(address->host), address->port);
        waitFor([this] {
            return socket_.state() == QAbstractSocket::ConnectedState ||
                   socketError_ != QAbstractSocket::UnknownSocketError;
        });
        if (socket_.state() != QAbstractSocket::ConnectedState) return giveUp(connectFailure());
        // Frames are small and answered at once: no waiting to fill a packet.
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket_.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        if (telnet_) {
            send(codec_.opening());
            waitFor([this] {
                return codec_.comPort() != TelnetCodec::ComPort::Unanswered ||
                       socket_.state() != QAbstractSocket::ConnectedState;
            });
            if (socket_.state() != QAbstractSocket::ConnectedState) {
                failure_ = where_ + " closed the connection";
                return giveUp(PORT_CANNOT_OPEN);
            }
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
            send(TelnetCodec::lineSettings(uint32_t(baudRate)));
        }
        open_ = true;
        return 0;
    }

    void close() override {
        open_ = false;
        if (socket_.state() != QAbstractSocket::UnconnectedState) {
            socket_.flush();
            socket_.abort();
        }
    }

    bool isOpen() const override { return open_; }

    int write(const uint8_t* data, int n) override {
        if (!open_) return PORT_NOT_OPEN;
        if (n <= 0) return 0;
        if (telnet_) {
            std::vector<uint8_t> out;
            TelnetCodec::escape(data, n, out);
            if (!send(out)) return PORT_IO_ERROR;
            return n;
        }
        const qint64 written = socket_.write(reinterpret_cast<const char*>(data), n);
        if (written < 0) return PORT_IO_ERROR;
        socket_.flush();
        return int(written);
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

    // Over RFC 2217 the server sets its line to the rate; a raw socket has
    // nothing to set: the server keeps its own rate.
    bool setBaudRate(int baudRate) override {
        if (!open_) return false;
        if (telnet_) send(TelnetCodec::lineSettings(uint32_t(baudRate)));
        return true;
    }

    std::string failureText() const override { return failure_; }

    void onBytesArrived(std::function<void()> callback) override { arrived_ = std::move(callback); }
    void onDeviceLost(std::function<void()> callback) override { lost_ = std::move(callback); }

  private:
    // Runs the event loop (the window stays alive, handlers may run nested)
    // until `done` or the time-out.
    void waitFor(const std::function<bool()>& done) {
        QEventLoop wait;
        QTimer timer;
        timer.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&timer, &QTimer::timeout, &wait, [&] {
            timedOut = true;
            wait.quit();
        });
        timer.start(timeoutMs_);
        waiting_ = &wait;
        while (!done() && !timedOut) {
            woken_ = false;
            wait.exec();
            if (!woken_ && !timedOut) break; // the application is ending
        }
        waiting_ = nullptr;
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

    bool send(const std::vector<uint8_t>& bytes) {
        if (bytes.empty()) return true;
        const qint64 n =
            socket_.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        socket_.flush();
        return n == qint64(bytes.size());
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
        }
    }

    void notifyIfEnough() {
        if (open_ && !in_.empty() && in_.size() >= size_t(wanted_) && arrived_) arrived_();
    }

    // The far side closed, or the network failed: the port closes once,
    // after the current signal, and says so, as an unplugged adapter does.
    void dropped() {
        if (lostReported_) return;
        lostReported_ = true;
        failure_ = where_ + (socketError_ == QAbstractSocket::RemoteHostClosedError ||
                                     socketError_ == QAbstractSocket::UnknownSocketError
                                 ? " closed the connection"
                                 : ": " + socket_.errorString().toStdString());
        QTimer::singleShot(0, &socket_, [this] {
            close();
            if (lost_) lost_();
        });
    }

    const int timeoutMs_;
    QTcpSocket socket_;
    bool telnet_ = false;
    std::string where_; // HOST:PORT, for the texts
    TelnetCodec codec_;
    std::vector<uint8_t> in_; // received data not yet read
    int wanted_ = 1;
    bool open_ = false;
    bool lostReported_ = false;
    QAbstractSocket::SocketError socketError_ = QAbstractSocket::UnknownSocketError;
    std::string failure_;
    std::function<void()> arrived_, lost_;
    QEventLoop* waiting_ = nullptr;
    bool woken_ = false;
};

} // namespace

std::unique_ptr<Port> MakeNetworkPort(int connectTimeoutMs) {
    return std::make_unique<NetworkPort>(connectTimeoutMs);
}

} // namespace kvor::link
