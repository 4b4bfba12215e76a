#include "support/program_fixture.h"
#include "support/scripted_sensor.h"

#include "core/ini.h"
#include "protocol/connection.h"
#include "ui/controls.h"
#include "ui/ui.h"
#include "views/connection_dialog.h"

#include <QTcpServer>
#include <QTest>

namespace {

using namespace kvor;
using namespace kvor::ui;

void Click(int panel, int control) {
    QTest::mouseClick(CtrlWidget(panel, control), Qt::LeftButton);
}

// A sensor that answers every frame with a measurement frame: the echo check
// fails at once, without waiting for a time-out.
std::vector<uint8_t> NoEcho(const ScriptedSensor::Frame&) { return ScriptedSensor::Reply(8); }

// A sensor that passes the identification.
std::vector<uint8_t> Good(const ScriptedSensor::Frame& f) {
    switch (f[3]) {
    case 5: return ScriptedSensor::Reply(0xAA);
    case 7: {
        std::vector<uint8_t> text(72, 0);
        std::copy_n("K-VOR-MX scripted", 17, text.begin());
        return text;
    }
    case 10: return ScriptedSensor::Reply(10, {1, 0, 0, 0, 1024, 0, 0, 0, 316, 80, 256});
    default: return ScriptedSensor::Reply(f[3]);
    }
}

class ConnectionDialog : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        program->SetDefaults();
        DisplayPanel(PANEL);
        Click(PANEL, MAIN_TOGGBTNConnect);
        ASSERT_TRUE(PanelVisible(POPUP));
    }
    void TearDown() override {
        link().CloseCom();
        sensor.reset();
        ProgramTest::TearDown();
    }
    void UseSensor(ScriptedSensor::Script script, int comPort) {
        sensor = std::make_unique<ScriptedSensor>(std::move(script));
        link().mapComPort(comPort, sensor->path());
        SetCtrlVal(POPUP, POPUP_NUMrs232comport, comPort);
    }
    std::unique_ptr<ScriptedSensor> sensor;
};

TEST_F(ConnectionDialog, OpensWithAcceptDimmedAndTheToggleStaysPressed) {
    EXPECT_TRUE(GetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting));
    EXPECT_EQ(GetCtrlInt(PANEL, MAIN_TOGGBTNConnect), 1);
    Click(PANEL, MAIN_TOGGBTNConnect); // clicking the pressed toggle changes nothing
    EXPECT_EQ(GetCtrlInt(PANEL, MAIN_TOGGBTNConnect), 1);
    EXPECT_TRUE(PanelVisible(POPUP));
}

TEST_F(ConnectionDialog, TryToConnectOnAMissingPortKeepsAcceptDimmed) {
    SetCtrlVal(POPUP, POPUP_NUMrs232comport, 1); // mapped to a missing device
    Click(POPUP, POPUP_CBTNTryToConnect);
    EXPECT_TRUE(GetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting));
    EXPECT_EQ(GetCtrlString(POPUP, POPUP_TEXTstatus), "No serial port found");
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "No serial port found");
}

TEST_F(ConnectionDialog, TryToConnectOnAWorkingPortEnablesAcceptEvenWithoutEcho) {
    UseSensor(NoEcho, 4);
    Click(POPUP, POPUP_CBTNTryToConnect);
    EXPECT_FALSE(GetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting));
    EXPECT_EQ(link().settings.comPort, 4);
    EXPECT_EQ(sensor->commands().front(), 0) << "the connect sequence ran";
}

// The TCP kind opens the serial device server at the address and TCP port
// (here a port nobody serves) and says why it failed; what names no server
// is refused before the link is touched.
TEST_F(ConnectionDialog, TcpKindTriesTheServerAtTheAddress) {
    SetCtrlVal(POPUP, POPUP_DROPCommType, kvor::views::LINK_TCP);
    CallCtrlCallback(POPUP, POPUP_DROPCommType, EVENT_COMMIT);
    EXPECT_FALSE(GetCtrlVisible(POPUP, POPUP_NUMrs232comport));
    EXPECT_TRUE(GetCtrlVisible(POPUP, POPUP_EDITIpAdress));
    EXPECT_FALSE(GetCtrlVisible(POPUP, POPUP_CBTNChangeBaudRate)) << "raw: the server's rate";
    EXPECT_FALSE(GetCtrlVisible(POPUP, POPUP_DROPBaudRate));
    SetCtrlVal(POPUP, POPUP_DROPtcpProtocol, kvor::views::TCP_RFC2217);
    CallCtrlCallback(POPUP, POPUP_DROPtcpProtocol, EVENT_COMMIT);
    EXPECT_TRUE(GetCtrlVisible(POPUP, POPUP_CBTNChangeBaudRate)) << "RFC 2217 sets the rate";
    EXPECT_TRUE(GetCtrlVisible(POPUP, POPUP_DROPBaudRate));

    quint16 nobody = 0;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
        nobody = gone.serverPort();
    }
    SetCtrlVal(POPUP, POPUP_EDITIpAdress, "127.0.0.1");
    SetCtrlVal(POPUP, POPUP_TEXTtcpport, std::to_string(nobody));
    Click(POPUP, POPUP_CBTNTryToConnect);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Cannot open port");
    EXPECT_EQ(GetCtrlString(POPUP, POPUP_TEXTstatus), "Cannot open port");
    EXPECT_NE(GetCtrlString(POPUP, POPUP_TEXTnetHint).find("refused"), std::string::npos)
        << GetCtrlString(POPUP, POPUP_TEXTnetHint);
    EXPECT_TRUE(GetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting));
    EXPECT_FALSE(link().isOpen());
    for (int i = 0; i < GetNumListItems(POPUP, POPUP_EDITIpAdress); ++i)
        EXPECT_NE(GetListItemLabel(POPUP, POPUP_EDITIpAdress, i), "127.0.0.1")
            << "a failed address is not added to the history";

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
        SetCtrlVal(POPUP, POPUP_EDITIpAdress, b.address);
        SetCtrlVal(POPUP, POPUP_TEXTtcpport, b.port);
        Click(POPUP, POPUP_CBTNTryToConnect);
        EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Invalid parameter");
        EXPECT_NE(GetCtrlString(POPUP, POPUP_TEXTnetHint).find(b.hint), std::string::npos)
            << GetCtrlString(POPUP, POPUP_TEXTnetHint);
        EXPECT_TRUE(GetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting));
    }
}

TEST_F(ConnectionDialog, AcceptStoresTheChoiceInTheSettingsFile) {
    UseSensor(Good, 7);
    SetCtrlVal(POPUP, POPUP_DROPBaudRate, 3);
    Click(POPUP, POPUP_CBTNTryToConnect);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "K-VOR-MX scripted");
    SetCtrlVal(POPUP, POPUP_DROPBaudRate, 3); // the block read showed the sensor's rate
    Click(POPUP, POPUP_CBTNAcceptComSetting);
    EXPECT_FALSE(PanelVisible(POPUP));
    EXPECT_EQ(GetCtrlInt(PANEL, MAIN_TOGGBTNConnect), 0);
    EXPECT_EQ(link().settings.comPort, 7);
    core::IniFile ini;
    ASSERT_EQ(ini.readFromFile(views().paths.settingsFile), 0);
    long long port = 0, baud = 0;
    EXPECT_TRUE(ini.getInt("CONNECTION", "COM Port", port));
    EXPECT_TRUE(ini.getInt("CONNECTION", "BAUDRATE", baud));
    EXPECT_EQ(port, 7);
    EXPECT_EQ(baud, 3);
}

TEST_F(ConnectionDialog, DiscardAfterATryGoesBackWithoutReopening) {
    UseSensor(Good, 4);
    Click(POPUP, POPUP_CBTNTryToConnect);
    ASSERT_TRUE(link().isOpen());
    Click(POPUP, POPUP_CBTNDiscardComSetting);
    EXPECT_EQ(link().settings.comPort, 1);
    EXPECT_EQ(GetCtrlInt(POPUP, POPUP_NUMrs232comport), 1);
    EXPECT_TRUE(link().isOpen()) << "the port opened by the try stays open";
    EXPECT_FALSE(PanelVisible(POPUP));
}

TEST_F(ConnectionDialog, ChangeBaudRateSwitchesAfterTheAcknowledgement) {
    UseSensor([](const ScriptedSensor::Frame& f) { return ScriptedSensor::Reply(f[3]); }, 4);
    ASSERT_GE(protocol::OpenSerialPort(session(), 4, 1), 0);
    SetCtrlVal(POPUP, POPUP_DROPBaudRate, 4);
    Click(POPUP, POPUP_CBTNChangeBaudRate);
    const auto frames = sensor->frames();
    ASSERT_EQ(frames.size(), 1u);
    const std::vector<uint8_t> head(frames[0].begin(), frames[0].begin() + 6);
    EXPECT_EQ(head, (std::vector<uint8_t>{0x00, 0x55, 0x00, 0xBE, 0x00, 0x04}));
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Baudrate-change OK!");
    EXPECT_EQ(sensor->speed(), speed_t(B115200));
    EXPECT_TRUE(link().isOpen());
}

} // namespace
