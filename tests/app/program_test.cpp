#include "support/program_fixture.h"

#include "app/command_line.h"
#include "core/live_values.h"
#include "protocol/connection.h"
#include "ui/controls.h"
#include "ui/ui.h"
#include "views/command_buttons.h"

#include <QFileInfo>
#include <QTest>

namespace {

using namespace kvor;
using namespace kvor::ui;

// The program places the pages at (105, 8) as it loads them.
class StartedProgram : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        program->SetDefaults();
        DisplayPanel(PANEL);
        DisplayPanel(PARA1);
        SetCtrlVal(PANEL, MAIN_TOGGBTN_Para1, 1);
    }
    void click(int control) { QTest::mouseClick(CtrlWidget(PANEL, control), Qt::LeftButton); }
};

TEST_F(StartedProgram, PageButtonsActAsOneRadioGroup) {
    click(MAIN_TOGGBTN_Para2);
    EXPECT_TRUE(PanelVisible(PARA2));
    click(MAIN_TOGGBTN_Recorder);
    EXPECT_FALSE(PanelVisible(PARA2));
    EXPECT_TRUE(PanelVisible(RECORDER));
    for (int b : {MAIN_TOGGBTN_Para1, MAIN_TOGGBTN_Para2, MAIN_TOGGBTN_Calib})
        EXPECT_EQ(GetCtrlInt(PANEL, b), 0) << b;
    EXPECT_EQ(GetCtrlInt(PANEL, MAIN_TOGGBTN_Recorder), 1);
    // Clicking the button of the page shown keeps it shown and pressed.
    click(MAIN_TOGGBTN_Recorder);
    EXPECT_TRUE(PanelVisible(RECORDER));
    EXPECT_EQ(GetCtrlInt(PANEL, MAIN_TOGGBTN_Recorder), 1);
}

TEST_F(StartedProgram, DimmButtonsDimsAndEnablesTheFiveCommandButtons) {
    const std::pair<int, int> buttons[] = {{PANEL, MAIN_BTNSend},
                                           {PANEL, MAIN_BTNGet},
                                           {PANEL, MAIN_BTNVideo},
                                           {PANEL, MAIN_BTNRun},
                                           {PARA2, PARA2_ButtonTeach}};
    views::DimmButtons(1);
    for (auto [p, c] : buttons) EXPECT_TRUE(GetCtrlDimmed(p, c)) << c;
    EXPECT_FALSE(GetCtrlDimmed(PANEL, MAIN_BTNStop));
    views::DimmButtons(0);
    for (auto [p, c] : buttons) EXPECT_FALSE(GetCtrlDimmed(p, c)) << c;
}

TEST_F(StartedProgram, StartsWithoutAPortAndShowsWhy) {
    EXPECT_LT(
        protocol::OpenSerialPort(session(), link().settings.comPort, link().settings.baudIndex), 0);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "No serial port found");
    EXPECT_EQ(GetCtrlString(POPUP, POPUP_TEXTstatus), "No serial port found");
    EXPECT_EQ(GetCtrlInt(PANEL, MAIN_NUMComPort), 1);
}

TEST_F(StartedProgram, CloseWritesSettingsStopsLoopsAndQuits) {
    session().runState = core::RUN_RUNNING;
    QWidget* main = PanelWidget(PANEL);
    main->close(); // the window's close button
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(views().paths.settingsFile)));
    EXPECT_EQ(session().runState, core::RUN_STOPPED);
    EXPECT_TRUE(loop().quitRequested());
    EXPECT_EQ(loop().run(), 0) << "the loop ends at once after a close";
}

TEST(CommandLine, Options) {
    const app::CommandLine cl =
        app::ParseCommandLine({"kvor-mx-reruz", "--port", "1=/dev/pts/3", "--port=12=/dev/ttyUSB0",
                               "--settings", "a.ini"});
    ASSERT_TRUE(cl.error.empty()) << cl.error;
    ASSERT_EQ(cl.ports.size(), 2u);
    EXPECT_EQ(cl.ports[0], (std::pair<int, std::string>{1, "/dev/pts/3"}));
    EXPECT_EQ(cl.ports[1], (std::pair<int, std::string>{12, "/dev/ttyUSB0"}));
    EXPECT_EQ(cl.settingsFile, "a.ini");
    for (const char* bad : {"--port=0=/dev/x", "--port=256=/dev/x", "--port=1", "--bogus"})
        EXPECT_FALSE(app::ParseCommandLine({"p", bad}).error.empty()) << bad;
    EXPECT_TRUE(app::ParseCommandLine({"p", "--version"}).version);
    const app::CommandLine sim = app::ParseCommandLine({"p", "--simulate=model=20020"});
    EXPECT_TRUE(sim.simulate);
    EXPECT_EQ(sim.simulateOptions, "model=20020");
    EXPECT_EQ(std::string(app::kVersionLine), "K-VOR-MX-Reruz Version 3.16");
}

} // namespace
