// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_fixture.h"

#include "app/command_line.h"
#include "core/live_values.h"
#include "protocol/connection.h"
#include "views/command_buttons.h"

#include <QFileInfo>
#include <QTest>

namespace {

using namespace kvor;
using namespace kvor::ui;

// The program places the pages at (105, 8) as it loads them.
class StartedProgram : public ProgramTest {
  protected:
    // The base SetUp has to run first because the next line already uses program. Setting
    // TOGGBTN_Para1 to 1 by hand makes the button agree with the page shown, so the page group
    // starts in a consistent state.
    void SetUp() override {
        ProgramTest::SetUp();
        program->SetDefaults();
        ShowPanel("MainPanel");
        ShowPanel("Para1Page");
        Put("TOGGBTN_Para1", 1);
    }
    void click(const char* control) { Click(control); }
};

// Showing a page must hide the one before it and release the other buttons, so the loop below
// covers both the button pressed at the start and the one clicked in between.
TEST_F(StartedProgram, PageButtonsActAsOneRadioGroup) {
    click("TOGGBTN_Para2");
    EXPECT_TRUE(Shown("Para2Page"));
    click("TOGGBTN_Recorder");
    EXPECT_FALSE(Shown("Para2Page"));
    EXPECT_TRUE(Shown("RecorderPage"));
    for (const char* b : {"TOGGBTN_Para1", "TOGGBTN_Para2", "TOGGBTN_Calib"})
        EXPECT_EQ(Value(b), 0) << b;
    EXPECT_EQ(Value("TOGGBTN_Recorder"), 1);
    // Clicking the button of the page shown keeps it shown and pressed.
    click("TOGGBTN_Recorder");
    EXPECT_TRUE(Shown("RecorderPage"));
    EXPECT_EQ(Value("TOGGBTN_Recorder"), 1);
}

TEST_F(StartedProgram, DimmButtonsDimsAndEnablesTheFiveCommandButtons) {
    const char* const buttons[] = {"BTNSend", "BTNGet", "BTNVideo", "BTNRun", "ButtonTeach"};
    views().dimmButtons(true);
    for (const char* b : buttons) EXPECT_TRUE(Dimmed(b)) << b;
    // BTNStop is not one of the five and must stay usable while they are dimmed.
    EXPECT_FALSE(Dimmed("BTNStop"));
    views().dimmButtons(false);
    for (const char* b : buttons) EXPECT_FALSE(Dimmed(b)) << b;
}

TEST_F(StartedProgram, StartsWithoutAPortAndShowsWhy) {
    // A negative result means the port did not open; the reason must reach both text controls, and
    // the port number stays at 1.
    EXPECT_LT(
        protocol::OpenSerialPort(session(), link().settings.comPort, link().settings.baudIndex), 0);
    EXPECT_EQ(Text("StatusLine"), "No serial port found");
    EXPECT_EQ(Text("TEXTstatus"), "No serial port found");
    EXPECT_EQ(Value("NUMComPort"), 1);
}

TEST_F(StartedProgram, CloseWritesSettingsStopsLoopsAndQuits) {
    // The run state is set to running first, so that RUN_STOPPED below can only come from the
    // close.
    session().setRunState(core::RUN_RUNNING);
    QWidget* main = Find("MainPanel");
    main->close(); // the window's close button
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(views().paths.settingsFile)));
    EXPECT_EQ(session().runState(), core::RUN_STOPPED);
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
    // Port numbers run from 1 to 255, so 0 and 256 fail; 1 without a second = names no device.
    for (const char* bad : {"--port=0=/dev/x", "--port=256=/dev/x", "--port=1", "--bogus"})
        EXPECT_FALSE(app::ParseCommandLine({"p", bad}).error.empty()) << bad;
    EXPECT_TRUE(app::ParseCommandLine({"p", "--version"}).version);
    // Only the first = separates option and value, so model=20020 arrives whole.
    const app::CommandLine sim = app::ParseCommandLine({"p", "--simulate=model=20020"});
    EXPECT_TRUE(sim.simulate);
    EXPECT_EQ(sim.simulateOptions, "model=20020");
    EXPECT_EQ(std::string(app::kVersionLine), "K-VOR-MX-Reruz Version 3.16");
}

} // namespace
