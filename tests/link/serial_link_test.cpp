// SPDX-License-Identifier: GPL-3.0-or-later
// The serial link over a pseudo-terminal with Qt SerialPort: the baud table,
// the error texts, opening and its failures as the status line shows them,
// the receive notification and a device that vanishes.
#include "support/pty_pair.h"
#include "support/session_fixture.h"

#include "core/frames.h"
#include "link/qt_event_loop.h"
#include "link/serial_link.h"
#include "protocol/connection.h"
#include "protocol/session.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

using namespace kvor;
using namespace kvor::core;
using kvor::link::BaudRateOf;
using kvor::link::PortErrorText;

// A session on a Qt SerialPort link and the real event loop. COM port 3 is
// the slave side of a pseudo-terminal, COM port 1 a device that does not
// exist; the screen records what it is told.
class SerialLink : public ::testing::Test {
  protected:
    // The ports are mapped before a test opens one. Port 1 leads to a name in the temporary folder
    // that no test creates. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(pty.ok());
        session.setScreen(&screen);
        link.mapComPort(1, path("no-such-port")); // never a real port of the machine
        link.mapComPort(3, pty.path());
    }
    // Runs before the members are destroyed, so the port closes while the session, the loop and
    // the pseudo-terminal still exist.
    void TearDown() override { link.CloseCom(); }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    int Open(int port, int baudIndex) { return protocol::OpenSerialPort(session, port, baudIndex); }
    protocol::Channel& channel() { return session.channel; }

    // Processes events until cond() or the time is up.
    template <class F> bool WaitFor(F cond, double seconds = 1.0) {
        const double t0 = loop.timer();
        // The condition is tested before the clock, so one that already holds returns true without
        // processing any event. The time limit is looked at only between two rounds of processing,
        // so a wait can overrun it by one round.
        while (!cond()) {
            if (loop.timer() - t0 > seconds) return false;
            loop.processSystemEvents();
        }
        return true;
    }
    bool FrameArrived(double seconds = 1.0) {
        // A frameReady left at 1 would end the wait at once, so a test that waits for another
        // frame sets it back to 0 first.
        return WaitFor([this] { return channel().frameReady == 1; }, seconds);
    }
    // Builds 36 bytes as 18 words: the sync word, the code, then 16 payload words counting up from
    // first. Frame(8, 100) carries 100 to 115.
    static std::vector<uint8_t> Frame(uint16_t code, uint16_t first) {
        std::vector<uint8_t> f(36);
        PutWord(f.data(), 0, kSyncWord);
        PutWord(f.data(), 1, code);
        for (int w = 2; w < 18; ++w) PutWord(f.data(), w, uint16_t(first + w - 2));
        return f;
    }

    QTemporaryDir dir;
    PtyPair pty;
    link::QtEventLoop loop;
    link::SerialLink link;
    // Built from link and loop, so it must stay declared after both; it is then also destroyed
    // before them.
    protocol::Session session{link, loop};
    RecordingScreen screen;
};

TEST(BaudTable, IndexToRate) {
    const int expected[] = {9600, 19200, 38400, 57600, 115200};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(BaudRateOf(i), expected[i]);
    // An index outside 0 to 4 falls back to 19200, the rate of index 1, instead of failing.
    for (int i : {-1, 5, 9}) EXPECT_EQ(BaudRateOf(i), 19200) << i;
}

TEST(ErrorTexts, ByCode) {
    const std::pair<int, const char*> table[] = {
        {-1, "Unknown system error"}, {-2, "Invalid port number"},
        {-3, "Port is not open"},     {-4, "Unknown I/0 error"},
        {-6, "No serial port found"}, {-7, "Cannot open port"},
        {-13, "Invalid parameter"},   {-99, "Timeout"},
        {-5, "RS-232 error!"},        {-8, "RS-232 error!"},
        {-12, "RS-232 error!"}};
    // EXPECT_STREQ compares the characters; a plain comparison of the two const char pointers
    // would compare addresses.
    for (auto [code, text] : table) EXPECT_STREQ(PortErrorText(code), text) << code;
}

TEST_F(SerialLink, OpensAtTheTableRateWithTheFixedLineFormat) {
    // Index 9 takes the fallback rate. The port is not closed between the rounds, so opening must
    // also work on a link that is already open and apply the new rate.
    for (auto [index, speed] : {std::pair{9, B19200}, {2, B38400}, {4, B115200}}) {
        // Without this the second round would also see the calls of the first and the exact
        // comparison below would fail.
        screen.calls.clear();
        ASSERT_EQ(Open(3, index), 0);
        EXPECT_EQ(pty.speed(), speed) << index;
        // Read back from the terminal itself: 8 data bits, no parity, one stop bit and no hardware
        // flow control, whatever the rate.
        const termios t = pty.attributes();
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_FALSE(t.c_cflag & PARENB);
        EXPECT_FALSE(t.c_cflag & CSTOPB);
        EXPECT_FALSE(t.c_cflag & CRTSCTS);
        // The COM-port read-out, then the result on the status line and in
        // the connection dialog.
        EXPECT_EQ(screen.calls, (std::vector<std::string>{"port 3", "status RS232-Init successful!",
                                                          "dialog RS232-Init successful!"}))
            << index;
    }
    EXPECT_EQ(session.statusText, "RS232-Init successful!");
    EXPECT_TRUE(link.receiveNotificationOn());
}

TEST_F(SerialLink, OpenFailuresNameTheirCause) {
    // A regular file exists but is no serial port, which tells "Cannot open port" apart from the
    // missing path behind port 1.
    link.mapComPort(5, path("settings.txt"));
    { std::ofstream(path("settings.txt")) << "not a port"; }
    const std::pair<int, const char*> cases[] = {{1, "No serial port found"},
                                                 {5, "Cannot open port"},
                                                 {0, "Invalid port number"},
                                                 {256, "Invalid port number"}};
    for (auto [port, text] : cases) {
        screen.statusLine.clear();
        EXPECT_LT(Open(port, 1), 0) << port;
        EXPECT_EQ(screen.statusLine, std::vector<std::string>{text}) << port;
        EXPECT_FALSE(link.isOpen());
        EXPECT_LT(link.ComWrt(channel().txBuffer(), 36), 0) << "writes fail without a port";
    }
}

TEST_F(SerialLink, SeventyTwoBytesAtOnceGiveOneFrame) {
    ASSERT_EQ(Open(3, 1), 0);
    // The payloads start at 100 and 200, so the first word read shows which of the two frames was
    // taken.
    std::vector<uint8_t> two = Frame(8, 100);
    const std::vector<uint8_t> second = Frame(18, 200);
    two.insert(two.end(), second.begin(), second.end());
    pty.send(two);
    ASSERT_TRUE(FrameArrived());
    EXPECT_EQ(channel().replyKind, REPLY_MEASUREMENT);
    EXPECT_EQ(channel().payload.word[0], 100);
    // Cleared so that a second frame would show. The wait after it is expected to run out, hence
    // its result is not checked.
    channel().frameReady = 0;
    // The surplus 36 bytes were dropped, not taken for a second frame.
    FrameArrived(0.2);
    EXPECT_EQ(channel().frameReady, 0);
    EXPECT_EQ(link.GetInQLen(), 0);
}

TEST_F(SerialLink, FrameArrivingInPiecesIsReadWhenComplete) {
    ASSERT_EQ(Open(3, 1), 0);
    const std::vector<uint8_t> f = Frame(10, 7);
    // These 20 bytes must be kept until the other 16 arrive; dropping them would leave the frame
    // incomplete and the second wait would fail.
    pty.send({f.begin(), f.begin() + 20});
    FrameArrived(0.1);
    EXPECT_EQ(channel().frameReady, 0) << "20 bytes are no frame";
    pty.send({f.begin() + 20, f.end()});
    ASSERT_TRUE(FrameArrived());
    EXPECT_EQ(channel().replyKind, REPLY_PARAMETER);
}

TEST_F(SerialLink, OtherEventsChangeNothing) {
    ASSERT_EQ(Open(3, 1), 0);
    pty.send(Frame(8, 1));
    // Switched off before the wait below processes events, so the frame stays queued instead of
    // being read on arrival.
    link.SetReceiveNotification(false);
    WaitFor([this] { return link.GetInQLen() >= 36; });
    // The handler is called by hand while a whole frame is waiting. With this event value it must
    // neither read the bytes nor set frameReady.
    channel().OnSerialReceive(0x0002);
    EXPECT_EQ(channel().frameReady, 0);
    EXPECT_EQ(channel().replyKind, 0);
    EXPECT_EQ(link.GetInQLen(), 36) << "raw reads see the bytes while the notification is off";
}

// User plus system time of the whole process, so only the difference between two calls says
// anything about the code in between.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST_F(SerialLink, VanishedDeviceClosesThePortOnceAndStaysIdle) {
    constexpr const char* kLost = "RS232-Port lost - device removed!";
    ASSERT_EQ(Open(3, 1), 0);
    BuildCommandFrame(channel().payload, 8, 0, channel().txBuffer());
    link.ComWrt(channel().txBuffer(), 36);
    pty.closeMaster(); // the far side goes away mid-exchange
    ASSERT_TRUE(WaitFor([this] { return !link.isOpen(); }));
    EXPECT_EQ(screen.lastStatus(), kLost);
    // The program stays responsive and does not spin.
    const double cpu0 = CpuSeconds(), t0 = loop.timer();
    while (loop.timer() - t0 < 0.5) loop.processSystemEvents();
    // Half a second of idle processing may use at most half of that as processor time. A loop
    // spinning on the dead device would come close to the full 0.5 s.
    EXPECT_LT(CpuSeconds() - cpu0, 0.25);
    EXPECT_LT(link.ComWrt(channel().txBuffer(), 36), 0);
    // The failed write must not replace the message about the loss.
    EXPECT_EQ(screen.lastStatus(), kLost);
    // Counted over all status lines since the start of the test, so a repeat from the idle half
    // second or from the failed write would give 2.
    EXPECT_EQ(std::count(screen.statusLine.begin(), screen.statusLine.end(), kLost), 1)
        << "the loss is told once";
}

} // namespace
