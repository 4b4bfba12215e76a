// SPDX-License-Identifier: GPL-3.0-or-later
// The network ports against a serial device server in the test's own
// process (a QTcpServer): the simulated sensor behind raw TCP and RFC 2217,
// and servers that go wrong: silent, refusing the COM port option, closing
// in the middle of a frame, mixing Telnet commands and 0xFF into the data,
// answering a byte at a time, not confirming the rate. The link's texts are
// those of a serial port; nothing hangs and no byte of a frame is lost or
// added. Servers that stop reading (and flood) run on a thread of their own:
// what the port holds for them stays small.
#include "core/frames.h"
#include "link/network_port.h"
#include "link/qt_event_loop.h"
#include "link/serial_link.h"
#include "link/telnet_codec.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "protocol/session.h"
#include "sim/sensor_model.h"
#include "support/qt_wait.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace kvor;
using namespace kvor::link::telnet;
using Bytes = std::vector<uint8_t>;

// A serial device server with the simulated sensor behind it. It takes the
// Telnet layer off what the client sends by a decoder of its own (not the
// program's), keeps the data and the COM port subnegotiations it got, and
// answers these as RFC 2217 servers do: the value it set, with the command
// + 100.
class FakeDeviceServer {
  public:
    enum class Telnet { None, Accept, Refuse, Silent };
    struct Options {
        Telnet telnet = Telnet::None;
        bool answer = true;       // the sensor answers
        bool byteAtATime = false; // every byte of a reply in a write of its own
        bool telnetNoise = false; // Telnet commands between the bytes of a reply
        int closeAfterBytes = -1; // the connection ends after this many reply bytes
        uint32_t cannotSet = 0;   // a rate the line cannot take: it keeps its own
        uint32_t ignores = 0;     // a SET-BAUDRATE to this rate goes unanswered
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
                    if (sub_.size() >= 2 && sub_[0] == OPT_COM_PORT) {
                        comPort.emplace_back(sub_.begin() + 1, sub_.end());
                        answerComPort(comPort.back());
                    }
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

    void answerComPort(const Bytes& command) {
        Bytes value(command.begin() + 1, command.end());
        if (command[0] == SET_BAUDRATE && value.size() == 4) {
            const uint32_t asked = uint32_t(value[0]) << 24 | uint32_t(value[1]) << 16 |
                                   uint32_t(value[2]) << 8 | value[3];
            if (asked == o_.ignores) return;
            if (asked != o_.cannotSet) rate_ = asked;
            value = {uint8_t(rate_ >> 24), uint8_t(rate_ >> 16), uint8_t(rate_ >> 8),
                     uint8_t(rate_)};
        }
        Bytes answer = {IAC, SB, OPT_COM_PORT, uint8_t(command[0] + kServerOffset)};
        for (uint8_t b : value) {
            answer.push_back(b);
            if (b == IAC) answer.push_back(IAC);
        }
        answer.insert(answer.end(), {IAC, SE});
        write(answer);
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
    uint32_t rate_ = 19200; // the line's
};

// The program's side: a session on the serial link with its default ports.
struct Client {
    link::QtEventLoop loop;
    link::SerialLink link;
    protocol::Session session{link, loop};
    int lost = 0;
    explicit Client(link::PortFactory ports = {}) : link(std::move(ports)) {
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

// A server on a thread of its own that stops reading: what it does not read
// stays in the system's buffers, which take little (a small receive buffer),
// so what the client sends beyond that waits in the client. Over RFC 2217 it
// reads the client's opening up to the first SET-BAUDRATE and confirms that
// rate first. It may flood the client with Telnet negotiation meanwhile,
// from the start or once told; once told to read again, it counts the data
// bytes it reads until the client closes.
class StuckServer {
  public:
    static constexpr uint8_t kData = 0x55; // what the tests send: in no Telnet command of theirs
    struct Options {
        bool telnet = false; // answers the RFC 2217 opening first
        bool flood = false;  // sends Telnet requests from the start (else: flood())
    };

    explicit StuckServer(Options options) : o_(options), flooding_(options.flood) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small); // the accepted one's
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        const bool up = ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
                        ::listen(listener_, 1) == 0 &&
                        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
        EXPECT_TRUE(up);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~StuckServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    std::string device() const {
        return std::string(o_.telnet || o_.flood ? "rfc2217" : "tcp") +
               "://127.0.0.1:" + std::to_string(port_);
    }
    // Telnet requests from now on, for as long as the client takes them.
    void flood() { flooding_ = true; }
    void readAgain() { readAgain_ = true; }
    // After readAgain(): whether the client closed, and the data bytes read.
    bool readToTheEnd() const { return ended_; }
    size_t received() const { return received_; }

  private:
    void serve() {
        const int fd = accept();
        if (fd < 0) return;
        if (!o_.telnet || answerOpening(fd)) goStuck(fd);
        ::close(fd);
    }

    int accept() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) return ::accept(listener_, nullptr, nullptr);
        }
        return -1;
    }

    bool answerOpening(int fd) {
        const Bytes accept = {IAC, DO, OPT_COM_PORT};
        ::send(fd, accept.data(), accept.size(), MSG_NOSIGNAL);
        const Bytes setRate = {IAC, SB, OPT_COM_PORT, SET_BAUDRATE};
        Bytes got;
        while (!stop_) {
            const auto at = std::search(got.begin(), got.end(), setRate.begin(), setRate.end());
            if (got.end() - at >= 8) {
                const Bytes answer = {IAC,   SB,    OPT_COM_PORT, kServerOffset + SET_BAUDRATE,
                                      at[4], at[5], at[6],        at[7],
                                      IAC,   SE};
                ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                return true;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            uint8_t buffer[256];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            got.insert(got.end(), buffer, buffer + n);
        }
        return false;
    }

    void goStuck(int fd) {
        // Options switched on and off, requests for options nobody has, and
        // a subnegotiation of no interest, over and over.
        Bytes flood;
        while (flood.size() < 4096) {
            flood.insert(flood.end(),
                         {IAC, DO,   OPT_BINARY, IAC, DONT, OPT_BINARY, IAC, WILL, OPT_SGA,
                          IAC, WONT, OPT_SGA,    IAC, DO,   99,         IAC, WILL, 98,
                          IAC, SB,   24,         1,   2,    3,          IAC, SE});
        }
        while (!stop_ && !readAgain_) {
            pollfd p{fd, short(flooding_ ? POLLOUT : 0), 0};
            ::poll(&p, 1, 20);
            if (p.revents & (POLLERR | POLLHUP)) return; // the client is gone
            if (flooding_ &&
                ::send(fd, flood.data(), flood.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                errno != EAGAIN)
                return;
        }
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            uint8_t buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received_ += size_t(std::count(buffer, buffer + n, kData));
        }
        ended_ = true;
    }

    const Options o_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    std::atomic<bool> flooding_, stop_{false}, readAgain_{false}, ended_{false};
    std::atomic<size_t> received_{0};
};

// The process's resident memory from now on: how far its peak rose over
// what it was at the start (a buffer freed at the end counts too).
class MemoryWatch {
  public:
    MemoryWatch() {
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        start_ = Kb("VmRSS:");
    }
    long peakGrowthKb() const { return Kb("VmHWM:") - start_; }

  private:
    static long Kb(const std::string& field) {
        std::ifstream status("/proc/self/status");
        std::string key;
        long kb = 0;
        while (status >> key)
            if (key == field && status >> kb) break;
        return kb;
    }
    long start_ = 0;
};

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
    // A port nobody listens on: bound, never listening, and held so that no
    // other program's server takes it meanwhile.
    QTcpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0));
    const quint16 closedPort = holder.localPort();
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

// Over RFC 2217 a rate holds once the server confirms it, at open and at a
// change on the open connection. Another rate or no answer in time fails
// with the reason; the link's rate change then fails too: its second try, a
// new connection at the new rate, meets the same answer.
TEST(NetworkPort, Rfc2217RateHoldsOnceTheServerConfirmsIt) {
    using T = FakeDeviceServer::Telnet;
    const struct {
        const char* what;
        FakeDeviceServer::Options server;
        int result;       // of the link's rate change
        const char* text; // in the failure text
    } cases[] = {
        {"confirmed", {T::Accept}, 0, ""},
        {"another rate",
         {T::Accept, true, false, false, -1, 57600},
         link::PORT_INVALID_PARAMETER,
         "set its line to 19200 baud instead of 57600 baud"},
        {"no answer",
         {T::Accept, true, false, false, -1, 0, 57600},
         link::PORT_TIMEOUT,
         "did not confirm the line rate of 57600 baud within 1 s"},
    };
    const auto ports = [] { return link::MakeNetworkPort(1000); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDeviceServer server(c.server);
        auto port = ports();
        ASSERT_EQ(port->open(server.device(), 19200), 0) << port->failureText();
        EXPECT_EQ(port->setBaudRate(57600), c.result == 0);
        EXPECT_NE(port->failureText().find(c.text), std::string::npos) << port->failureText();
        port->close();

        Client client(ports);
        ASSERT_EQ(client.open(server.device()), 0) << client.link.failureText();
        EXPECT_EQ(client.link.changeBaudRate(1, 3), c.result);
        EXPECT_EQ(client.link.isOpen(), c.result == 0);
        EXPECT_NE(client.link.failureText().find(c.text), std::string::npos)
            << client.link.failureText();
        if (c.result == 0) {
            EXPECT_TRUE(Identified(client)) << client.session.statusText;
        }
    }
}

// A handler that runs while the port waits for the server's rate may close
// the link, which destroys the port: the wait ends, and the port's call
// returns without touching it.
TEST(NetworkPort, APortDestroyedWhileItWaitsForTheRate) {
    FakeDeviceServer server({FakeDeviceServer::Telnet::Accept, true, false, false, -1, 0, 57600});
    std::unique_ptr<link::Port> port = link::MakeNetworkPort(5000);
    ASSERT_EQ(port->open(server.device(), 19200), 0);
    QTimer::singleShot(50, [&] { port.reset(); });
    link::Port* const waiting = port.get();
    EXPECT_FALSE(waiting->setBaudRate(57600));
    EXPECT_EQ(port, nullptr);
}

// A server that does not take what is sent is a lost connection: at once
// when more than the port holds waits, after the reply time-out when some
// waits and none is taken. The port holds little meanwhile. Closing gives
// what waits the time to go out.
TEST(NetworkPort, AServerThatDoesNotTakeWhatIsSentIsLost) {
    for (const bool telnet : {false, true}) {
        SCOPED_TRACE(telnet ? "rfc2217" : "raw");
        const std::vector<uint8_t> kb(1024, StuckServer::kData);
        const auto expectLost = [](Client& client) {
            RunUntil(client, [&] { return client.lost > 0; });
            EXPECT_EQ(client.lost, 1);
            EXPECT_FALSE(client.link.isOpen());
            EXPECT_NE(client.link.failureText().find("does not take what is sent"),
                      std::string::npos)
                << client.link.failureText();
        };
        // As much as the system and the port take: the write beyond fails.
        size_t taken = 0;
        {
            StuckServer server({telnet});
            Client client;
            ASSERT_EQ(client.open(server.device()), 0) << client.link.failureText();
            const MemoryWatch memory;
            while (taken < (64u << 20) && client.link.ComWrt(kb.data(), 1024) == 1024)
                taken += 1024;
            expectLost(client);
            EXPECT_LT(taken, 256u * 1024) << "found out late: the system took it all";
            EXPECT_LT(memory.peakGrowthKb(), 4096) << "KB more after " << taken << " bytes";
        }
        // 8 KB less: the system's buffers are full and about half of what
        // the port takes waits in the port, and nothing moves.
        ASSERT_GT(taken, 8u * 1024);
        const size_t some = taken - 8 * 1024;
        {
            StuckServer server({telnet});
            Client client;
            ASSERT_EQ(client.open(server.device()), 0);
            for (size_t n = 0; n < some; n += 1024)
                ASSERT_EQ(client.link.ComWrt(kb.data(), 1024), 1024);
            expectLost(client);
        }
        // The same, and the server reads again while the port closes.
        {
            StuckServer server({telnet});
            Client client;
            ASSERT_EQ(client.open(server.device()), 0);
            for (size_t n = 0; n < some; n += 1024)
                ASSERT_EQ(client.link.ComWrt(kb.data(), 1024), 1024);
            server.readAgain();
            client.link.CloseCom();
            ProcessEventsUntil([&] { return server.readToTheEnd(); }); // the server's thread
            EXPECT_EQ(server.received(), some) << "bytes lost in the closing";
        }
    }
}

// An RFC 2217 server that floods the negotiation and never reads: the port
// answers a few requests and then gives up on the server, while opening and
// once open, and holds little meanwhile.
TEST(NetworkPort, AServerFloodingTheNegotiationIsCutOff) {
    for (const bool whileOpening : {true, false}) {
        SCOPED_TRACE(whileOpening ? "while opening" : "once open");
        StuckServer server({!whileOpening, whileOpening});
        Client client;
        const MemoryWatch memory;
        const int opened = client.open(server.device());
        if (whileOpening) {
            EXPECT_EQ(opened, link::PORT_CANNOT_OPEN);
        } else {
            ASSERT_EQ(opened, 0) << client.link.failureText();
            server.flood();
            RunUntil(client, [&] { return client.lost > 0; });
            EXPECT_EQ(client.lost, 1);
        }
        EXPECT_FALSE(client.link.isOpen());
        EXPECT_NE(client.link.failureText().find("floods the Telnet negotiation"),
                  std::string::npos)
            << client.link.failureText();
        EXPECT_LT(memory.peakGrowthKb(), 4096) << "KB more";
    }
}

} // namespace
