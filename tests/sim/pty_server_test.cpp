// SPDX-License-Identifier: GPL-3.0-or-later
// The pseudo-terminal server, driven through a plain POSIX client.
#include "frame_helpers.h"
#include "sim/pty_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace kvor::sim;
using namespace kvor::sim::test;
using namespace std::chrono_literals;

namespace {

// Owns one file descriptor on the server's terminal, opened in the constructor and closed in the
// destructor. send() and receive() work on raw bytes with a time limit for reading, and setSpeed()
// can be called again in the middle of a dialogue to follow a baud-rate change.
class PosixClient {
  public:
    explicit PosixClient(const std::string& path, speed_t speed = B19200) {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        // If opening fails, fd_ stays negative and isOpen() says so.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd_ >= 0) setSpeed(speed);
    }
    ~PosixClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    PosixClient(const PosixClient&) = delete;
    PosixClient& operator=(const PosixClient&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    void setSpeed(speed_t speed) {
        termios tio{};
        tcgetattr(fd_, &tio);
        // Raw mode turns off echo, line buffering and character translation. Without it binary
        // bytes such as 0x0D or 0x03 would be changed or acted upon by the terminal.
        cfmakeraw(&tio);
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
        tcsetattr(fd_, TCSANOW, &tio);
    }

    bool send(const std::vector<std::uint8_t>& bytes) {
        // A partial write counts as a failure; the rest is not sent later.
        return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Reads until `count` bytes are there or the time is up.
    std::vector<std::uint8_t> receive(std::size_t count, std::chrono::milliseconds within = 2s) {
        std::vector<std::uint8_t> got;
        // The deadline is fixed once, so `within` limits the whole call and not the gap between
        // two reads.
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (got.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            // On a hang-up without data poll() returns with POLLIN unset, and what has been read
            // so far is returned.
            if (!(p.revents & POLLIN)) break;
            std::uint8_t buf[256];
            // Takes no more than is still missing, so bytes of a following frame stay in the
            // terminal: with two frames of 36 bytes waiting, receive(36) returns the first and
            // leaves the second for the next call.
            const ssize_t n = ::read(fd_, buf, std::min(sizeof buf, count - got.size()));
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
        return got;
    }

    // True when the other side has hung up within the time given.
    bool hungUp(std::chrono::milliseconds within) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(within.count())) <= 0) return false;
        std::uint8_t b;
        // poll() reports POLLHUP without being asked for it. A port that is readable but yields no
        // byte counts as hung up too. If there is a byte, it is consumed and the answer is false.
        return (p.revents & POLLHUP) || ::read(fd_, &b, 1) <= 0;
    }

  private:
    int fd_ = -1;
};

std::unique_ptr<PtyServer> startServer(const SimConfig& config = {}) {
    auto server = std::make_unique<PtyServer>(config);
    std::string error;
    // ASSERT_TRUE needs a function returning void, so a failed start is recorded here and the
    // server is still returned.
    EXPECT_TRUE(server->start(&error)) << error;
    return server;
}

// One full round trip, used as the sign that both sides understand each other. A short reply is
// ruled out before its words are looked at.
bool echoes(PosixClient& client) {
    client.send(request(cmd::Echo, 0, {1}));
    const auto reply = client.receive(kFrameBytes);
    return reply.size() == kFrameBytes && wordsOf(reply)[1] == kEchoCode;
}

TEST(PtyServer, ServesClientsThatCloseAndReopen) {
    auto server = startServer();
    for (int round = 0; round < 3; ++round) {
        // The client lives for one round, so its descriptor is closed before the next round opens
        // the same path. The server has to outlast the time without a client.
        PosixClient client(server->slavePath());
        ASSERT_TRUE(client.isOpen());
        EXPECT_TRUE(echoes(client)) << "round " << round;
    }
    EXPECT_TRUE(server->running());
    server->stop();
    EXPECT_FALSE(server->running());
}

TEST(PtyServer, PacedLineDeliversRawRepliesWhole) {
    SimConfig c;
    c.lineSpeed = true;
    // Index 4 stands for 115200 baud, so the client below opens at B115200.
    c.baudIndex = 4;
    c.delayMs = 2;
    auto server = startServer(c);
    PosixClient client(server->slavePath(), B115200);
    client.send(request(cmd::Firmware));
    EXPECT_EQ(client.receive(kFirmwareTextBytes).size(), kFirmwareTextBytes);
    client.send(request(cmd::Measure));
    EXPECT_EQ(wordsOf(client.receive(kFrameBytes))[1], cmd::Measure);
    for (std::uint16_t offset : {0, 64, 128, 192}) {
        client.send(request(cmd::Video, offset));
        EXPECT_EQ(client.receive(kVideoBlockBytes).size(), kVideoBlockBytes);
    }
}

TEST(PtyServer, BaudChangeMovesTheLineToTheNewRate) {
    SimConfig c;
    c.baudCheck = true;
    auto server = startServer(c);
    PosixClient client(server->slavePath(), B19200);
    ASSERT_TRUE(echoes(client));

    client.send(request(cmd::Baud, 4));
    // The acknowledgement is collected while the client is still at 19200; the new rate counts for
    // what is sent afterwards.
    const auto ack = client.receive(kFrameBytes);
    ASSERT_EQ(ack.size(), kFrameBytes);
    EXPECT_EQ(wordsOf(ack)[1], cmd::Baud);
    EXPECT_EQ(server->baudIndex(), 4);

    // Still at 19200 the sensor hears nothing it understands.
    client.send(request(cmd::Echo));
    // Silence is expected here, so a short limit of 300 ms replaces the usual 2 s.
    EXPECT_TRUE(client.receive(kFrameBytes, 300ms).empty());
    client.setSpeed(B115200);
    EXPECT_TRUE(echoes(client));
}

TEST(PtyServer, TriggeredRecorderFramesArriveUnasked) {
    SimConfig c;
    c.triggerHz = 50;
    auto server = startServer(c);
    PosixClient client(server->slavePath());
    server->withModel([](SensorModel& model) {
        // The block is copied, changed in one word and set whole, so the other parameters keep
        // their values.
        ParaBlock p1 = model.block(Memory::Ram, 1);
        p1[para1::Rs232Mode] = 1;
        model.setBlock(Memory::Ram, 1, p1);
    });
    for (int i = 0; i < 3; ++i) {
        const auto frame = client.receive(kFrameBytes);
        ASSERT_EQ(frame.size(), kFrameBytes);
        EXPECT_EQ(wordsOf(frame)[1], cmd::RecorderTriggered);
    }
}

TEST(PtyServer, VanishingPortHangsUpOnTheClient) {
    SimConfig c;
    // Two requests are answered before the port goes away, which is why two echoes must succeed
    // first.
    c.faults.vanishAfter = 2;
    auto server = startServer(c);
    PosixClient client(server->slavePath());
    EXPECT_TRUE(echoes(client));
    EXPECT_TRUE(echoes(client));
    EXPECT_TRUE(client.hungUp(2s));
    // The client may see the hang-up before the server reports its end, so this polls for up to
    // 200 times 10 ms, about 2 s, and leaves early when the server has stopped.
    for (int i = 0; i < 200 && server->running(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(server->running());
}

} // namespace
