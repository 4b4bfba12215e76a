/*
 * Tests the serial link through a pseudo-terminal pair: the program opens one end as a COM port
 * while the test plays the device on the other. Bytes sent from the far side reach the program
 * only while events are processed, so the tests pump events and then look at shared globals such
 * as frameReady, replyKind and payload. Two plain table tests need no port; the others map port 3
 * to the pty in the fixture and must open it before exchanging data.
 */
#include "support/panels.h"
#include "support/pty_pair.h"

#include "frames.h"

#include <fstream>
#include <sys/resource.h>

namespace {

class SerialLink : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        ASSERT_TRUE(pty.ok());
        LinkSetDefaults();
        FramesSetDefaults();
        MapComPort(3, pty.path());
    }
    // Processes events until cond() or the time is up.
    template <class F> bool WaitFor(F cond, double seconds = 1.0) {
        // The condition is checked before the clock, so one that already holds succeeds without
        // processing events. Callers that expect nothing to happen ignore the result and use this
        // as a timed event pump.
        const double t0 = Timer();
        while (!cond()) {
            if (Timer() - t0 > seconds) return false;
            ProcessSystemEvents();
        }
        return true;
    }
    // A frame is 18 words, 36 bytes: sync word, code, then 16 payload words counting up from
    // first. Frame(8, 100) carries 100 in word 2 and 115 in word 17.
    static std::vector<uint8_t> Frame(uint16_t code, uint16_t first) {
        std::vector<uint8_t> f(36);
        PutWord(f.data(), 0, kSyncWord);
        PutWord(f.data(), 1, code);
        for (int w = 2; w < 18; ++w) PutWord(f.data(), w, uint16_t(first + w - 2));
        return f;
    }
    PtyPair pty;
};

TEST(BaudTable, IndexToRate) {
    const int expected[] = {9600, 19200, 38400, 57600, 115200};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(BaudRateOf(i), expected[i]);
    // Indexes outside the table fall back to 19200, the rate of index 1.
    for (int i : {-1, 5, 9}) EXPECT_EQ(BaudRateOf(i), 19200) << i;
}

TEST(ErrorTexts, ByCode) {
    // The last three codes have no text of their own and share the general one.
    const std::pair<int, const char*> table[] = {
        {-1, "Unknown system error"}, {-2, "Invalid port number"}, {-3, "Port is not open"},
        {-4, "Unknown I/0 error"},    {-6, "No serial port found"}, {-7, "Cannot open port"},
        {-13, "Invalid parameter"},   {-99, "Timeout"},             {-5, "RS-232 error!"},
        {-8, "RS-232 error!"},        {-12, "RS-232 error!"}};
    for (auto [code, text] : table) EXPECT_STREQ(PortErrorText(code), text) << code;
}

TEST_F(SerialLink, OpensAtTheTableRateWithTheFixedLineFormat) {
    // Index 9 exercises the fallback rate. The port is not closed between passes, so opening must
    // also work when it is already open.
    for (auto [index, speed] : {std::pair{9, B19200}, {2, B38400}, {4, B115200}}) {
        ASSERT_EQ(OpenSerialPort(3, index), 0);
        EXPECT_EQ(pty.speed(), speed) << index;
        const termios t = pty.attributes();
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_FALSE(t.c_cflag & PARENB);
        EXPECT_FALSE(t.c_cflag & CSTOPB);
        EXPECT_FALSE(t.c_cflag & CRTSCTS);
    }
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "RS232-Init successful!");
    EXPECT_EQ(GetCtrlString(POPUP, POPUP_TEXTstatus), "RS232-Init successful!");
    EXPECT_EQ(GetCtrlInt(PANEL, MAIN_NUMComPort), 3);
    EXPECT_TRUE(ReceiveNotificationOn());
}

TEST_F(SerialLink, OpenFailuresNameTheirCause) {
    // An ordinary file exists but is no terminal, which separates "Cannot open port" from a
    // missing port.
    MapComPort(5, path("settings.txt"));
    { std::ofstream(path("settings.txt")) << "not a port"; }
    const std::pair<int, const char*> cases[] = {
        {1, "No serial port found"}, {5, "Cannot open port"}, {0, "Invalid port number"},
        {256, "Invalid port number"}};
    for (auto [port, text] : cases) {
        EXPECT_LT(OpenSerialPort(port, 1), 0) << port;
        EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), text) << port;
        EXPECT_FALSE(PortIsOpen());
        EXPECT_LT(ComWrt(txBuffer, 36), 0) << "writes fail without a port";
    }
}

TEST_F(SerialLink, SeventyTwoBytesAtOnceGiveOneFrame) {
    ASSERT_EQ(OpenSerialPort(3, 1), 0);
    std::vector<uint8_t> two = Frame(8, 100);
    const std::vector<uint8_t> second = Frame(18, 200);
    two.insert(two.end(), second.begin(), second.end());
    pty.send(two);
    ASSERT_TRUE(WaitFor([] { return frameReady == 1; }));
    EXPECT_EQ(replyKind, REPLY_MEASUREMENT);
    EXPECT_EQ(payload.word[0], 100);
    // The flag stays set until cleared, and the next wait would otherwise see the first frame
    // again.
    frameReady = 0;
    // The surplus 36 bytes were dropped, not taken for a second frame.
    WaitFor([] { return frameReady == 1; }, 0.2);
    EXPECT_EQ(frameReady, 0);
    // An empty queue shows the surplus was discarded, not left unread.
    EXPECT_EQ(GetInQLen(), 0);
}

TEST_F(SerialLink, FrameArrivingInPiecesIsReadWhenComplete) {
    ASSERT_EQ(OpenSerialPort(3, 1), 0);
    const std::vector<uint8_t> f = Frame(10, 7);
    pty.send({f.begin(), f.begin() + 20});
    // This wait is meant to run out; the remaining 16 bytes follow later.
    WaitFor([] { return frameReady == 1; }, 0.1);
    EXPECT_EQ(frameReady, 0) << "20 bytes are no frame";
    pty.send({f.begin() + 20, f.end()});
    ASSERT_TRUE(WaitFor([] { return frameReady == 1; }));
    EXPECT_EQ(replyKind, REPLY_PARAMETER);
}

TEST_F(SerialLink, OtherEventsChangeNothing) {
    ASSERT_EQ(OpenSerialPort(3, 1), 0);
    pty.send(Frame(8, 1));
    // Switched off before events are pumped, so the bytes stay queued for the direct handler call
    // below.
    SetReceiveNotification(false);
    WaitFor([] { return GetInQLen() >= 36; });
    OnSerialReceive(3, 0x0002);
    EXPECT_EQ(frameReady, 0);
    EXPECT_EQ(replyKind, 0);
    EXPECT_EQ(GetInQLen(), 36) << "raw reads see the bytes while the notification is off";
}

// User plus system time of the whole process, which hardly grows while it sleeps.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST_F(SerialLink, VanishedDeviceClosesThePortOnceAndStaysIdle) {
    ASSERT_EQ(OpenSerialPort(3, 1), 0);
    BuildCommandFrame(8, 0);
    ComWrt(txBuffer, 36);
    pty.closeMaster(); // the far side goes away mid-exchange
    ASSERT_TRUE(WaitFor([] { return !PortIsOpen(); }));
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "RS232-Port lost - device removed!");
    // The program stays responsive and does not spin.
    const double cpu0 = CpuSeconds(), t0 = Timer();
    while (Timer() - t0 < 0.5) ProcessSystemEvents();
    EXPECT_LT(CpuSeconds() - cpu0, 0.25);
    EXPECT_LT(ComWrt(txBuffer, 36), 0);
}

} // namespace
