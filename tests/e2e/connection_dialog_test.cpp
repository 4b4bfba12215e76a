// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_fixture.h"
#include "support/scripted_sensor.h"

#include "core/ini.h"
#include "protocol/connection.h"
#include "views/connection_dialog.h"

#include <QTcpServer>
#include <QTest>

namespace {

using namespace kvor;
using namespace kvor::ui;

// A sensor that answers every frame with a measurement frame: the echo check
// fails at once, without waiting for a time-out.
std::vector<uint8_t> NoEcho(const ScriptedSensor::Frame&) { return ScriptedSensor::Reply(8); }

// A sensor that passes the identification.
std::vector<uint8_t> Good(const ScriptedSensor::Frame& f) {
    // Byte 3 of a frame is its command. The echo check (5) is answered with AA, and commands not
    // listed here get their own number back.
    switch (f[3]) {
    case 5: return ScriptedSensor::Reply(0xAA);
    case 7: {
        // The firmware text is sent as 72 plain bytes without a frame: 17 characters, then zeros.
        // The accept test finds this text in the status line.
        std::vector<uint8_t> text(72, 0);
        std::copy_n("K-VOR-MX scripted", 17, text.begin());
        return text;
    }
    case 10: return ScriptedSensor::Reply(10, {1, 0, 0, 0, 1024, 0, 0, 0, 316, 80, 256});
    default: return ScriptedSensor::Reply(f[3]);
    }
}

// Starts each test with the program's defaults and the dialog already open, opened by the toggle
// as a user would.
class ConnectionDialog : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        program->SetDefaults();
        ShowPanel("MainPanel");
        Click("TOGGBTNConnect");
        ASSERT_TRUE(Shown("ConnectionDialog"));
    }
    void TearDown() override {
        // The port is closed while the sensor behind it still exists, and the base class comes
        // last because the link is still needed here.
        link().CloseCom();
        sensor.reset();
        ProgramTest::TearDown();
    }
    // Gives the COM port number a scripted sensor as its device and enters the number in the
    // dialog. Call it before the try: the number has to lead to the sensor by then.
    void UseSensor(ScriptedSensor::Script script, int comPort) {
        sensor = std::make_unique<ScriptedSensor>(std::move(script));
        link().mapComPort(comPort, sensor->path());
        Put("NUMrs232comport", comPort);
    }
    // Stays null in tests that need no sensor; resetting it in TearDown is then harmless.
    std::unique_ptr<ScriptedSensor> sensor;
};

TEST_F(ConnectionDialog, OpensWithAcceptDimmedAndTheToggleStaysPressed) {
    EXPECT_TRUE(Dimmed("CBTNAcceptComSetting"));
    EXPECT_EQ(Value("TOGGBTNConnect"), 1);
    Click("TOGGBTNConnect"); // clicking the pressed toggle changes nothing
    EXPECT_EQ(Value("TOGGBTNConnect"), 1);
    EXPECT_TRUE(Shown("ConnectionDialog"));
}

TEST_F(ConnectionDialog, TryToConnectOnAMissingPortKeepsAcceptDimmed) {
    Put("NUMrs232comport", 1); // mapped to a missing device
    Click("CBTNTryToConnect");
    EXPECT_TRUE(Dimmed("CBTNAcceptComSetting"));
    EXPECT_EQ(Text("TEXTstatus"), "No serial port found");
    EXPECT_EQ(Text("StatusLine"), "No serial port found");
}

TEST_F(ConnectionDialog, TryToConnectOnAWorkingPortEnablesAcceptEvenWithoutEcho) {
    UseSensor(NoEcho, 4);
    Click("CBTNTryToConnect");
    // Accept depends on the port having been opened, not on what answers there: this sensor fails
    // the echo check.
    EXPECT_FALSE(Dimmed("CBTNAcceptComSetting"));
    // The try itself already puts the port into the link's settings, before Accept is clicked; the
    // discard test shows it taken back.
    EXPECT_EQ(link().settings.comPort, 4);
    EXPECT_EQ(sensor->commands().front(), 0) << "the connect sequence ran";
}

// The TCP kind opens the serial device server at the address and TCP port
// (here a port nobody serves) and says why it failed; what names no server
// is refused before the link is touched.
TEST_F(ConnectionDialog, TcpKindTriesTheServerAtTheAddress) {
    // Choosing TCP swaps the COM port field for the address. The baud rate fields come back only
    // with RFC 2217, where the rate can be set from here.
    Enter("DROPCommType", kvor::views::LINK_TCP);
    EXPECT_FALSE(Shown("NUMrs232comport"));
    EXPECT_TRUE(Shown("EDITIpAdress"));
    EXPECT_FALSE(Shown("CBTNChangeBaudRate")) << "raw: the server's rate";
    EXPECT_FALSE(Shown("DROPBaudRate"));
    Enter("DROPtcpProtocol", kvor::views::TCP_RFC2217);
    EXPECT_TRUE(Shown("CBTNChangeBaudRate")) << "RFC 2217 sets the rate";
    EXPECT_TRUE(Shown("DROPBaudRate"));

    quint16 nobody = 0;
    {
        // Listening on port 0 lets the system pick a free port. Closing the server at the end of
        // the block leaves that port unserved, so the connection is refused at once instead of
        // running into a time-out.
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
        nobody = gone.serverPort();
    }
    Put("EDITIpAdress", "127.0.0.1");
    Put("TEXTtcpport", std::to_string(nobody));
    Click("CBTNTryToConnect");
    EXPECT_EQ(Text("StatusLine"), "Cannot open port");
    EXPECT_EQ(Text("TEXTstatus"), "Cannot open port");
    EXPECT_NE(Text("TEXTnetHint").find("refused"), std::string::npos) << Text("TEXTnetHint");
    EXPECT_TRUE(Dimmed("CBTNAcceptComSetting"));
    EXPECT_FALSE(link().isOpen());
    for (int i = 0; i < Items("EDITIpAdress"); ++i)
        EXPECT_NE(ItemText("EDITIpAdress", i), "127.0.0.1")
            << "a failed address is not added to the history";

    // 0 and 65536 lie just outside the allowed range, 40x1 starts like a number, and the last
    // address has a space in it.
    const struct {
        const char* address;
        const char* port;
        const char* hint;
    } bad[] = {
        {"", "4001", "Enter the address"},
        {"127.0.0.1", "", "Enter the TCP port"},
        {"127.0.0.1", "0", "a number from 1 to 65535"},
        {"127.0.0.1", "65536", "a number from 1 to 65535"},
        {"127.0.0.1", "40x1", "a number from 1 to 65535"},
        {"device server", "4001", "no host name or address"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(std::string(b.address) + " " + b.port);
        Put("EDITIpAdress", b.address);
        Put("TEXTtcpport", b.port);
        Click("CBTNTryToConnect");
        // "Invalid parameter" and not "Cannot open port": the input was refused before a
        // connection was tried.
        EXPECT_EQ(Text("StatusLine"), "Invalid parameter");
        EXPECT_NE(Text("TEXTnetHint").find(b.hint), std::string::npos) << Text("TEXTnetHint");
        EXPECT_TRUE(Dimmed("CBTNAcceptComSetting"));
    }
}

TEST_F(ConnectionDialog, AcceptStoresTheChoiceInTheSettingsFile) {
    UseSensor(Good, 7);
    Put("DROPBaudRate", 3);
    Click("CBTNTryToConnect");
    EXPECT_EQ(Text("StatusLine"), "K-VOR-MX scripted");
    Put("DROPBaudRate", 3); // the block read showed the sensor's rate
    Click("CBTNAcceptComSetting");
    EXPECT_FALSE(Shown("ConnectionDialog"));
    EXPECT_EQ(Value("TOGGBTNConnect"), 0);
    EXPECT_EQ(link().settings.comPort, 7);
    core::IniFile ini;
    // Reads the file back from disk, so the values checked below are the stored ones and not those
    // in memory.
    ASSERT_EQ(ini.readFromFile(views().paths.settingsFile), 0);
    long long port = 0, baud = 0;
    EXPECT_TRUE(ini.getInt("CONNECTION", "COM Port", port));
    EXPECT_TRUE(ini.getInt("CONNECTION", "BAUDRATE", baud));
    EXPECT_EQ(port, 7);
    // The file holds the index of the chosen rate, not the rate itself.
    EXPECT_EQ(baud, 3);
}

TEST_F(ConnectionDialog, DiscardAfterATryGoesBackWithoutReopening) {
    UseSensor(Good, 4);
    Click("CBTNTryToConnect");
    ASSERT_TRUE(link().isOpen());
    Click("CBTNDiscardComSetting");
    // Port 1 is what was set before the try with port 4. Link settings and dialog field both go
    // back to it, although the open port is still the one tried.
    EXPECT_EQ(link().settings.comPort, 1);
    EXPECT_EQ(Value("NUMrs232comport"), 1);
    EXPECT_TRUE(link().isOpen()) << "the port opened by the try stays open";
    EXPECT_FALSE(Shown("ConnectionDialog"));
}

TEST_F(ConnectionDialog, ChangeBaudRateSwitchesAfterTheAcknowledgement) {
    // Answers each frame with its own command number, which the program takes as the
    // acknowledgement of the change.
    UseSensor([](const ScriptedSensor::Frame& f) { return ScriptedSensor::Reply(f[3]); }, 4);
    // Opened directly and not with the try button, so no connect sequence runs and the only frame
    // the sensor gets is the baud rate change.
    ASSERT_GE(protocol::OpenSerialPort(session(), 4, 1), 0);
    Put("DROPBaudRate", 4);
    Click("CBTNChangeBaudRate");
    const auto frames = sensor->frames();
    ASSERT_EQ(frames.size(), 1u);
    const std::vector<uint8_t> head(frames[0].begin(), frames[0].begin() + 6);
    // The command is BE in byte 3, and the index chosen in the dialog, 4, follows in bytes 4 and
    // 5.
    EXPECT_EQ(head, (std::vector<uint8_t>{0x00, 0x55, 0x00, 0xBE, 0x00, 0x04}));
    EXPECT_EQ(Text("StatusLine"), "Baudrate-change OK!");
    // Index 4 stands for 115200, and the line itself must have been switched to it, not only the
    // sensor told.
    EXPECT_EQ(sensor->speed(), speed_t(B115200));
    EXPECT_TRUE(link().isOpen());
}

} // namespace
