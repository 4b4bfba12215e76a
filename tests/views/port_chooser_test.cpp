// SPDX-License-Identifier: GPL-3.0-or-later
// The connection dialog's device list with a fake list of ports, the
// binding of COM numbers to devices kept in ports.conf, and the hint when a
// port does not open for lack of permission (a fake open result).
#include "support/program_fixture.h"

#include "link/port.h"

#include <QFileInfo>
#include <QTest>

namespace {

using namespace kvor;
using namespace kvor::ui;

const link::PortInfo kFtdi{"/dev/ttyUSB0",
                           "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0",
                           "FT232R USB UART", "FTDI", "A12345"};
const link::PortInfo kAcm{"/dev/ttyACM0", "", "USB Serial", "", ""};

class PortList : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        views().paths.portsFile = path("config/ports.conf");
        views().dialog.ports.listPorts = [this] { return present; };
    }
    // As a click on CONNECT: the toggle pressed, then its commit.
    void OpenDialog() { Enter("TOGGBTNConnect", 1); }
    std::vector<std::string> Listed() {
        std::vector<std::string> items;
        for (int i = 0; i < Items("DROPdevice"); ++i) items.push_back(ItemText("DROPdevice", i));
        return items;
    }
    void Choose(int comPort, int item) {
        Enter("NUMrs232comport", comPort);
        Enter("DROPdevice", item);
    }
    std::vector<link::PortInfo> present{kFtdi, kAcm};
};

TEST_F(PortList, ListsThePortsAndBindsTheChoiceToTheComNumberUntilTheNextStart) {
    OpenDialog();
    ASSERT_TRUE(Shown("ConnectionDialog"));
    Enter("NUMrs232comport", 3);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"default: /dev/ttyS2",
                                                  "ttyUSB0 - FT232R USB UART (FTDI, A12345)",
                                                  "ttyACM0 - USB Serial"}));

    Choose(3, 1);
    EXPECT_EQ(link().deviceOfComPort(3), kFtdi.byId) << "the stable name";
    // KVOR_SCREENSHOTS=docs: the dialog as the README shows it.
    if (const QString docs = qEnvironmentVariable("KVOR_SCREENSHOTS"); !docs.isEmpty())
        Find("ConnectionDialog")->grab().save(docs + "/connection-dialog-ports.png");
    Choose(4, 2);
    EXPECT_EQ(link().deviceOfComPort(4), kAcm.device) << "no by-id name: the device";
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(views().paths.portsFile)))
        << "kept once accepted";
    Find("CBTNAcceptComSetting")->setEnabled(true); // as after a try that connected
    Activate("CBTNAcceptComSetting");

    // The next start finds the adapter again by its by-id name.
    const std::string ports = views().paths.portsFile;
    Restart();
    views().paths.portsFile = ports;
    views().dialog.ports.bindings.load();
    EXPECT_EQ(link().deviceOfComPort(3), kFtdi.byId);
    EXPECT_EQ(link().deviceOfComPort(4), kAcm.device);
    EXPECT_EQ(link().deviceOfComPort(1), path("no-such-port")) << "the command line wins";

    // A bound adapter that is unplugged is named as such.
    views().dialog.ports.listPorts = [] { return std::vector<link::PortInfo>{kAcm}; };
    Put("NUMrs232comport", 3);
    views().dialog.ports.refresh();
    EXPECT_EQ(Listed().front(), kFtdi.byId + " (not present)");
    EXPECT_EQ(Value("DROPdevice"), 0);
}

TEST_F(PortList, FollowsAdaptersThatComeAndGoWhileTheDialogIsOpen) {
    present = {kAcm};
    OpenDialog();
    EXPECT_EQ(Listed().size(), 2u);
    present = {kAcm, kFtdi}; // plugged in
    EXPECT_TRUE(QTest::qWaitFor([&] { return Listed().size() == 3u; }, 5000));
}

// A port whose open is refused for lack of permission: the status line says
// what it always says, the dialog says what to do, and a message says it once.
class FailingPort : public link::Port {
  public:
    int open(const std::string&, int) override { return link::PORT_CANNOT_OPEN; }
    void close() override {}
    bool isOpen() const override { return false; }
    int write(const uint8_t*, int) override { return link::PORT_NOT_OPEN; }
    int read(uint8_t*, int) override { return 0; }
    int bytesWaiting() override { return 0; }
    void flushInput() override {}
    void flushOutput() override {}
    void onBytesArrived(std::function<void()>) override {}
    void onDeviceLost(std::function<void()>) override {}
};

class PermissionHint : public ProgramTest {
  protected:
    app::ProgramOptions options() override {
        app::ProgramOptions o;
        o.portFactory = [] { return std::make_unique<FailingPort>(); };
        return o;
    }
    void OpenDialog() { Enter("TOGGBTNConnect", 1); }
};

TEST_F(PermissionHint, SaysWhichGroupToJoinOnce) {
    views().dialog.ports.diagnose = [](const std::string& device) {
        return link::OpenFailure{"permission denied",
                                 device + " belongs to the group dialout: join it with 'sudo "
                                          "usermod -aG dialout $USER', then log in again",
                                 true};
    };
    OpenDialog();
    for (int attempt = 0; attempt < 2; ++attempt) {
        Activate("CBTNTryToConnect");
        EXPECT_EQ(Text("StatusLine"), "Cannot open port");
        EXPECT_EQ(Text("TEXTstatus"), "Cannot open port");
    }
    const std::string hint = Text("TEXTportHint");
    EXPECT_NE(hint.find("permission denied"), std::string::npos) << hint;
    EXPECT_NE(hint.find("sudo usermod -aG dialout $USER"), std::string::npos) << hint;
    ASSERT_EQ(popups.messages.size(), 1u) << "once, not at every attempt";
    EXPECT_NE(popups.messages[0].text.find("sudo usermod -aG dialout"), std::string::npos);
}

TEST_F(PermissionHint, ABusyPortSaysSo) {
    views().dialog.ports.diagnose = [](const std::string&) {
        return link::OpenFailure{"in use by another program", "close the program that holds it",
                                 false};
    };
    OpenDialog();
    Activate("CBTNTryToConnect");
    EXPECT_NE(Text("TEXTportHint").find("in use by another program"), std::string::npos);
    EXPECT_TRUE(popups.messages.empty());
}

} // namespace
