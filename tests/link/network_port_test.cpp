// The network ports against a serial device server in the test's own
// process (a QTcpServer): the simulated sensor behind raw TCP and RFC 2217,
// and servers that go wrong: silent, refusing the COM port option, closing
// in the middle of a frame, mixing Telnet commands and 0xFF into the data,
// answering a byte at a time. The link's texts are those of a serial port;
// nothing hangs and no byte of a frame is lost or added.
#include "core/frames.h"
#include "link/network_port.h"
#include "link/qt_event_loop.h"
#include "link/serial_link.h"
#include "link/telnet_codec.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "protocol/session.h"
#include "sim/sensor_model.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace kvor;
using namespace kvor::link::telnet;
using Bytes = std::vector<uint8_t>;

// A serial device server with the simulated sensor behind it. It takes the
// Telnet layer off what the client sends by a decoder of its own (not the
// program's) and keeps the data and the COM port subnegotiations it got.
class FakeDeviceServer {
  public:
    enum class Telnet { None, Accept, Refuse, Silent };
    struct Options {
        Telnet telnet = Telnet::None;
        bool answer = true;       // the sensor answers
        bool byteAtATime = false; // every byte of a reply in a write of its own
        bool telnetNoise = false; // Telnet commands between the bytes of a reply
        int closeAfterBytes = -1; // the connection ends after this many reply bytes
    };

    explicit FakeDeviceServer(Options options) : o_(options) {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            client_ = server_.nextPendingConnection();
            ++connections;
            QObject::connect(client_, &QTcpSocket::readyRead, client_, [this] { received(); });
            if (o_.telnet == Telnet::Accept || o_.telnet == Telnet::Refuse)
                // Servers speak first too: an offer we do not take.
                write({IAC, WILL, 1 /*ECHO*/, IAC, DO, 24 /*TERMINAL-TYPE*/});
        });
        pace_.setInterval(1);
        QObject::connect(&pace_, &QTimer::timeout, &pace_, [this] { sendSome(); });
    }

    std::string device() const {
        return std::string(o_.telnet == Telnet::None ? "tcp" : "rfc2217") +
               "://127.0.0.1:" + std::to_string(server_.serverPort());
    }

    Bytes data;                 // what reached the "sensor"
    std::vector<Bytes> comPort; // COM port subnegotiations, each without IAC SB 44 ... IAC SE
    sim::SensorModel sensor;
    int connections = 0;

  private:
    enum class In { Data, Iac, Verb, Sub, SubIac };

    void received() {
        const QByteArray bytes = client_->readAll();
        Bytes fresh;
        for (char ch : bytes) {
            const uint8_t b = uint8_t(ch);
            if (o_.telnet == Telnet::None) {
                fresh.push_back(b);
                continue;
            }
            switch (in_) {
            case In::Data:
                if (b == IAC)
                    in_ = In::Iac;
                else
                    fresh.push_back(b);
                break;
            case In::Iac:
                if (b == IAC)
                    fresh.push_back(b), in_ = In::Data;
                else if (b == SB)
                    sub_.clear(), in_ = In::Sub;
                else if (b >= WILL)
                    verb_ = b, in_ = In::Verb;
                else
                    in_ = In::Data;
                break;
            case In::Verb:
                if (verb_ == WILL && b == OPT_COM_PORT && o_.telnet != Telnet::Silent)
                    write({IAC, uint8_t(o_.telnet == Telnet::Accept ? DO : DONT), OPT_COM_PORT});
                in_ = In::Data;
                break;
            case In::Sub:
                if (b == IAC)
                    in_ = In::SubIac;
                else
                    sub_.push_back(b);
                break;
            case In::SubIac:
                if (b == IAC) {
                    sub_.push_back(b);
                    in_ = In::Sub;
                } else {
                    if (!sub_.empty() && sub_[0] == OPT_COM_PORT)
                        comPort.emplace_back(sub_.begin() + 1, sub_.end());
                    in_ = In::Data;
                }
                break;
            }
        }
        data.insert(data.end(), fresh.begin(), fresh.end());
        if (!o_.answer || fresh.empty()) return;
        for (uint8_t b : sensor.respond(fresh)) out_.push_back(b);
        sendSome();
    }

    // The reply as the options want it: escaped for Telnet, with noise,
    // paced, cut off.
    void sendSome() {
        while (!out_.empty() && client_) {
            if (o_.closeAfterBytes >= 0 && sent_ >= o_.closeAfterBytes) {
                out_.clear();
                client_->disconnectFromHost();
                return;
            }
            const uint8_t b = out_.front();
            out_.pop_front();
            ++sent_;
            Bytes piece;
            if (o_.telnetNoise)
                piece = {IAC, 241 /*NOP*/, IAC, SB, OPT_COM_PORT, 107, 0x30, IAC, SE};
            piece.push_back(b);
            if (o_.telnet != Telnet::None && b == IAC) piece.push_back(IAC);
            write(piece);
            if (o_.byteAtATime) {
                if (!out_.empty()) pace_.start();
                return;
            }
        }
        pace_.stop();
    }

    void write(const Bytes& bytes) {
        client_->write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        client_->flush();
    }

    Options o_;
    QTcpServer server_;
    QTcpSocket* client_ = nullptr;
    QTimer pace_;
    std::deque<uint8_t> out_;
    int sent_ = 0;
    In in_ = In::Data;
    uint8_t verb_ = 0;
    Bytes sub_;
};

// The program's side: a session on the serial link with its default ports.
struct Client {
    link::QtEventLoop loop;
    link::SerialLink link;
    protocol::Session session{link, loop};
    int lost = 0;
    Client() {
        link.onLost([this] { ++lost; });
    }
    int open(const std::string& device, int baudIndex = 1) {
        link.mapComPort(1, device);
        return link.open(1, baudIndex);
    }
};

// Runs the events until `done`, for at most a few seconds.
template <class Done> void RunUntil(Client& c, Done done) {
    const double end = c.loop.timer() + 5;
    while (!done() && c.loop.timer() < end) c.loop.waitForEvents(end);
}

bool Identified(Client& c) {
    return protocol::ConnectSequence(c.session) == protocol::Connected::Identified;
}

// Every frame that reached the sensor is one of the program's: 36 bytes
// from the sync word on, nothing added, nothing lost.
void ExpectWholeFrames(const Bytes& data) {
    ASSERT_EQ(data.size() % core::kFrameSize, 0u);
    for (size_t at = 0; at < data.size(); at += core::kFrameSize) {
        EXPECT_EQ(data[at], 0x00) << at;
        EXPECT_EQ(data[at + 1], 0x55) << at;
    }
}

TEST(NetworkPort, ConnectSequenceOverEveryKindOfServer) {
    using T = FakeDeviceServer::Telnet;
    const struct {
        const char* what;
        FakeDeviceServer::Options options;
    } cases[] = {
        {"raw", {T::None}},
        {"RFC 2217", {T::Accept}},
        {"raw, a byte at a time", {T::None, true, true}},
        {"RFC 2217, a byte at a time", {T::Accept, true, true}},
        {"RFC 2217 with Telnet commands between the bytes", {T::Accept, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDeviceServer server(c.options);
        // 0xFF in the firmware text and in a parameter block.
        server.sensor.identity().familyText = "K-VOR-MX\xFF\xFF firmware";
        sim::ParaBlock block{};
        block.fill(0xFFFF);
        server.sensor.setBlock(sim::Memory::Ram, 1, block);
        Client client;
        ASSERT_EQ(client.open(server.device()), 0) << client.link.failureText();
        EXPECT_TRUE(Identified(client)) << client.session.statusText;
        EXPECT_EQ(client.session.identity.firmwareText.substr(0, 11), "K-VOR-MX\xFF\xFF ");
        EXPECT_EQ(client.session.params.std1.word[0], 0xFFFF);
        // ... and the other way: a block of 0xFFFF written into the sensor.
        server.sensor.setBlock(sim::Memory::Ram, 1, sim::ParaBlock{});
        const std::vector<uint16_t> ones(15, 0xFFFF);
        const sim::Frame write = sim::commandFrame(1, 1, ones);
        ASSERT_EQ(client.link.ComWrt(write.data(), int(write.size())), int(write.size()));
        RunUntil(client, [&] { return server.sensor.block(sim::Memory::Ram, 1) == block; });
        EXPECT_EQ(server.sensor.block(sim::Memory::Ram, 1), block);
        ExpectWholeFrames(server.data);
        EXPECT_EQ(server.data.size(), 7u * core::kFrameSize);
        EXPECT_EQ(client.lost, 0);
    }
}

// RFC 2217 sets the line at open, purges the server's buffers with the
// flushes, and changes the rate without a new connection.
TEST(NetworkPort, Rfc2217SetsTheLineAndChangesTheRateInPlace) {
    FakeDeviceServer server({FakeDeviceServer::Telnet::Accept});
    Client client;
    ASSERT_EQ(client.open(server.device(), 4), 0);
    RunUntil(client, [&] { return server.comPort.size() >= 7; });
    const Bytes at115200 = {SET_BAUDRATE, 0x00, 0x01, 0xC2, 0x00};
    ASSERT_GE(server.comPort.size(), 5u);
    EXPECT_EQ(server.comPort[0], at115200);
    EXPECT_EQ(server.comPort[1], (Bytes{SET_DATASIZE, 8}));
    EXPECT_EQ(server.comPort[2], (Bytes{SET_PARITY, 1}));
    EXPECT_EQ(server.comPort[3], (Bytes{SET_STOPSIZE, 1}));
    EXPECT_EQ(server.comPort[4], (Bytes{SET_CONTROL, 1}));
    const Bytes purges[] = {{PURGE_DATA, PURGE_RECEIVE}, {PURGE_DATA, PURGE_TRANSMIT}};
    for (const Bytes& purge : purges)
        EXPECT_NE(std::find(server.comPort.begin(), server.comPort.end(), purge),
                  server.comPort.end());

    server.comPort.clear();
    EXPECT_EQ(client.link.changeBaudRate(1, 3), 0);
    RunUntil(client, [&] { return !server.comPort.empty(); });
    const Bytes at57600 = {SET_BAUDRATE, 0x00, 0x00, 0xE1, 0x00};
    ASSERT_FALSE(server.comPort.empty());
    EXPECT_EQ(server.comPort[0], at57600);
    EXPECT_TRUE(client.link.isOpen());
    EXPECT_TRUE(Identified(client)) << "the same connection goes on";
    EXPECT_EQ(server.connections, 1);
}

TEST(NetworkPort, OpenFailuresGiveTheSerialLinksTexts) {
    using T = FakeDeviceServer::Telnet;
    // A port nobody listens on: a server that was there and is gone.
    quint16 closedPort = 0;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
        closedPort = gone.serverPort();
    }
    FakeDeviceServer refusing({T::Refuse}), silent({T::Silent});
    const struct {
        std::string device;
        const char* text;
        const char* why; // part of the link's failure text
    } cases[] = {
        {"tcp://127.0.0.1:" + std::to_string(closedPort), "Cannot open port", "refused"},
        {"rfc2217://127.0.0.1:" + std::to_string(closedPort), "Cannot open port", "refused"},
        {refusing.device(), "Cannot open port", "refuses RFC 2217"},
        {silent.device(), "Timeout", "did not answer the RFC 2217 negotiation"},
        {"tcp://127.0.0.1:0", "Invalid parameter", "not a number from 1 to 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        Client client;
        const int result = client.open(c.device);
        EXPECT_LT(result, 0);
        EXPECT_STREQ(link::PortErrorText(result), c.text);
        EXPECT_NE(client.link.failureText().find(c.why), std::string::npos)
            << client.link.failureText();
        EXPECT_FALSE(client.link.isOpen());
        // As on a serial port that did not open: writes fail, nothing waits.
        EXPECT_EQ(protocol::EchoCheck(client.session), -1);
        EXPECT_EQ(client.session.statusText, "Timeout-RS-232...");
    }
}

// A server whose queue of connections is full never completes the
// handshake: the connection times out, and the window stayed alive meanwhile.
TEST(NetworkPort, AConnectionThatNeverCompletesTimesOut) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) { // more than the queue holds; never accepted
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(fd);
    }
    QCoreApplication::processEvents();
    auto port = link::MakeNetworkPort(300);
    bool timerRan = false;
    QTimer::singleShot(10, [&] { timerRan = true; });
    const int result = port->open("tcp://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), 19200);
    EXPECT_EQ(result, link::PORT_TIMEOUT) << port->failureText();
    EXPECT_NE(port->failureText().find("no connection"), std::string::npos);
    EXPECT_TRUE(timerRan) << "events were processed while the connection was awaited";
    for (int fd : fillers) ::close(fd);
    ::close(listener);
}

// A server that accepts and never answers: the exchange times out as on a
// serial line.
TEST(NetworkPort, ASilentSensorTimesOutAsOnASerialLine) {
    for (auto telnet : {FakeDeviceServer::Telnet::None, FakeDeviceServer::Telnet::Accept}) {
        FakeDeviceServer server({telnet, false});
        Client client;
        ASSERT_EQ(client.open(server.device()), 0);
        EXPECT_EQ(protocol::EchoCheck(client.session), -1);
        EXPECT_EQ(client.session.statusText, "Timeout-RS-232...");
        EXPECT_TRUE(client.link.isOpen());
        ExpectWholeFrames(server.data);
    }
}

// The server closes in the middle of a reply: the port closes once and the
// link says the device is lost; the exchange ends in its time-out.
TEST(NetworkPort, ADroppedConnectionIsALostDevice) {
    for (auto telnet : {FakeDeviceServer::Telnet::None, FakeDeviceServer::Telnet::Accept}) {
        FakeDeviceServer server({telnet, true, false, false, 20});
        Client client;
        ASSERT_EQ(client.open(server.device()), 0);
        EXPECT_EQ(protocol::EchoCheck(client.session), -1);
        EXPECT_EQ(client.lost, 1);
        EXPECT_FALSE(client.link.isOpen());
        EXPECT_NE(client.link.failureText().find("closed the connection"), std::string::npos)
            << client.link.failureText();
        // Later exchanges fail at once, as on an unplugged adapter.
        EXPECT_EQ(client.link.ComWrt(reinterpret_cast<const uint8_t*>("x"), 1),
                  link::PORT_NOT_OPEN);
    }
}

// The receive notification waits for a whole frame's bytes, and comes at
// once when they are already there.
TEST(NetworkPort, ReadThresholdHoldsTheNotificationUntilTheBytesAreThere) {
    FakeDeviceServer server({FakeDeviceServer::Telnet::Accept, true, true});
    auto port = link::MakeNetworkPort();
    ASSERT_EQ(port->open(server.device(), 19200), 0);
    std::vector<int> seen; // bytes waiting at each notification
    port->onBytesArrived([&] { seen.push_back(port->bytesWaiting()); });
    port->setReadThreshold(core::kFrameSize);
    const std::array<uint8_t, 36> echo = sim::commandFrame(5, 0);
    ASSERT_EQ(port->write(echo.data(), int(echo.size())), int(echo.size()));
    link::QtEventLoop loop;
    const double end = loop.timer() + 5;
    while (port->bytesWaiting() < core::kFrameSize && loop.timer() < end) loop.waitForEvents(end);
    loop.waitForEvents(loop.timer()); // a notification still on its way
    ASSERT_FALSE(seen.empty());
    for (int n : seen) EXPECT_GE(n, core::kFrameSize);
    seen.clear();
    port->setReadThreshold(1);
    loop.waitForEvents(loop.timer() + 0.05);
    EXPECT_FALSE(seen.empty()) << "lowering the threshold below what waits notifies";
}

} // namespace
