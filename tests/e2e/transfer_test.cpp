#include "support/program_fixture.h"
#include "support/scripted_sensor.h"
#include "support/sim_sensor.h"

#include "core/frames.h"
#include "core/live_values.h"
#include "core/parameter_sets.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "protocol/transfer.h"
#include "ui/controls.h"
#include "ui/ui.h"
#include "views/command_buttons.h"

#include <QTest>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;
using kvor::sim::SimConfig;

void Click(int panel, int control) {
    QTest::mouseClick(CtrlWidget(panel, control), Qt::LeftButton);
}

struct TargetCase {
    int radio;
    uint16_t getCommand, sendCommand;
};

class CommandWords : public ProgramTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(CommandWords, OfGetAndSendByTarget) {
    ScriptedSensor sensor(
        [](const ScriptedSensor::Frame& f) { return ScriptedSensor::Reply(f[3]); });
    ASSERT_NO_FATAL_FAILURE(OpenPortOn(sensor.path()));
    DisplayPanel(PANEL);
    Click(PANEL, GetParam().radio);
    Click(PANEL, MAIN_BTNGet);
    Click(PANEL, MAIN_BTNSend);
    const std::vector<uint16_t> expected{GetParam().getCommand, GetParam().getCommand,
                                         GetParam().sendCommand, GetParam().sendCommand};
    EXPECT_EQ(sensor.commands(), expected);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Transmission successful - Line Ok!");
}

INSTANTIATE_TEST_SUITE_P(Targets, CommandWords,
                         ::testing::Values(TargetCase{MAIN_RBTRam, 2, 1},
                                           TargetCase{MAIN_RBTEeprom, 4, 3}));

// Distinct in-range values for every word of both blocks of a layout.
void FillDistinct(ParameterStore& params, Layout layout) {
    ParameterBlock& p0 = params.Block(layout, 0);
    ParameterBlock& p1 = params.Block(layout, 1);
    const uint16_t std0[15] = {700, 0, 0, 2, 11, 900, 400, 30, 40, 8, 2, 3, 1, 2, 40};
    const uint16_t cl0[15] = {700, 0, 0, 2, 11, 400, 300, 30, 40, 8, 2, 3, 6, 40, 77};
    std::memcpy(p0.word, layout == Layout::CL ? cl0 : std0, sizeof p0.word);
    for (int w = 0; w < 15; ++w) p1.word[w] = uint16_t(100 + w); // reserved words too
    p1.word[word::Rs232Mode] = 2;
    p1.word[word::Rs232Baudrate] = 3;
    if (layout == Layout::Standard) p1.word[word::AnalogZoomMode] = 6;
    Set32(p1, word::UmSlope, 5 * 1024 + 512); // 5.5 micrometres per pixel
    Set32(p1, word::UmOffset, uint32_t(-1234));
}

class RoundTrip : public SimSensorTest, public ::testing::WithParamInterface<uint16_t> {
  protected:
    // The start values of the four blocks; the band lines stay as they are.
    void BlocksToDefaults() {
        const ParameterStore defaults;
        ParameterStore& params = session().params;
        params.std0 = defaults.std0;
        params.std1 = defaults.std1;
        params.cl0 = defaults.cl0;
        params.cl1 = defaults.cl1;
    }
    void FillPages(Layout layout) {
        if (layout == Layout::CL)
            views().binding.SetPanelValuesCL();
        else
            views().binding.SetPanelValues();
    }
};

TEST_P(RoundTrip, SendThenGetKeepsEveryItem) {
    StartSensor(ModelConfig(GetParam()));
    protocol::ConnectSequence(session());
    const Layout layout = session().layout();
    ASSERT_EQ(layout == Layout::CL, GetParam() > 20000);

    ParameterStore& params = session().params;
    FillDistinct(params, layout);
    const ParameterBlock sent0 = params.Block(layout, 0), sent1 = params.Block(layout, 1);
    FillPages(layout);
    Click(PANEL, MAIN_BTNSend);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Transmission successful - Line Ok!");

    BlocksToDefaults();
    FillPages(layout);
    Click(PANEL, MAIN_BTNGet);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Parameter-frame received! - Line Ok!");
    for (int w = 0; w < 15; ++w) {
        EXPECT_EQ(params.Block(layout, 0).word[w], sent0.word[w]) << "PARA0 word " << w;
        EXPECT_EQ(params.Block(layout, 1).word[w], sent1.word[w]) << "PARA1 word " << w;
    }
    EXPECT_DOUBLE_EQ(GetCtrlDouble(CALIB, CALIB_NUMslope), 5.5);
    EXPECT_EQ(GetCtrlInt(CALIB, CALIB_NUMoffset), -1234);
}

INSTANTIATE_TEST_SUITE_P(Models, RoundTrip, ::testing::Values(uint16_t(80), uint16_t(20020)));

TEST_F(ProgramTest, MeasurementFrameDoesNotEndTheParameterWait) {
    ScriptedSensor* self = nullptr;
    ScriptedSensor sensor([&self](const ScriptedSensor::Frame& f) {
        if (f[3] != 2) return std::vector<uint8_t>{};
        self->send(ScriptedSensor::Reply(8, {9, 9, 9}));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return ScriptedSensor::Reply(2, {0, 111, 1, 1});
    });
    self = &sensor;
    ASSERT_NO_FATAL_FAILURE(OpenPortOn(sensor.path()));
    protocol::PushGET(session(), TARGET_RAM, 0);
    EXPECT_EQ(session().params.std0.word[0], 111);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Parameter-frame received! - Line Ok!");
}

class FileTarget : public SimSensorTest {
  protected:
    void SetUp() override {
        SimSensorTest::SetUp();
        StartSensor();
        protocol::ConnectSequence(session());
        DisplayPanel(PANEL);
        Click(PANEL, MAIN_RBTFile);
        ASSERT_EQ(session().memoryTarget, TARGET_FILE);
    }
    std::string file = path("K-VOR-PARA.ini");
};

TEST_F(FileTarget, SavesAndLoadsWithoutTalkingToTheSensor) {
    int frames = 0;
    server->withModel([&](kvor::sim::SensorModel& m) { frames = int(m.framesReceived()); });
    SetCtrlVal(PARA2, PARA2_NEDITTeach, 345);
    popups.files.push_back({FILE_NEW, file});
    Click(PANEL, MAIN_BTNSend);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Parameter saved to file!");
    EXPECT_TRUE(popups.questions.empty()) << "a new file is written without asking";
    ASSERT_EQ(popups.fileRequests.size(), 1u);
    EXPECT_EQ(popups.fileRequests[0].title, "K-VOR-MX-Series Parameter File");
    EXPECT_EQ(popups.fileRequests[0].defaultName, "K-VOR-PARA.ini");
    EXPECT_EQ(popups.fileRequests[0].filter, "*.ini");

    SetCtrlVal(PARA2, PARA2_NEDITTeach, 1);
    session().params.std0.word[word::TeachValue] = 1;
    popups.files.push_back({FILE_EXISTING, file});
    Click(PANEL, MAIN_BTNGet);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Parameter read from file!");
    EXPECT_EQ(popups.fileRequests[1].title, "K-VOR-MX-Series-Parameter-File");
    EXPECT_EQ(popups.fileRequests[1].button, BUTTON_LOAD);
    EXPECT_EQ(session().params.std0.word[word::TeachValue], 345);
    EXPECT_EQ(GetCtrlInt(PARA2, PARA2_NEDITTeach), 345);

    int after = 0;
    server->withModel([&](kvor::sim::SensorModel& m) { after = int(m.framesReceived()); });
    EXPECT_EQ(after, frames);
}

TEST_F(FileTarget, OverwriteIsAskedAndCanBeRefused) {
    popups.files.push_back({FILE_NEW, file});
    Click(PANEL, MAIN_BTNSend);
    SetCtrlVal(PARA2, PARA2_NEDITTeach, 999);
    popups.files.push_back({FILE_EXISTING, file});
    popups.answers.push_back(false);
    Click(PANEL, MAIN_BTNSend);
    ASSERT_EQ(popups.questions.size(), 1u);
    EXPECT_EQ(popups.questions[0].title, "ATTENTION!");
    EXPECT_EQ(popups.questions[0].text, "Parameter-File already exists - overwrite ?");
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Parameter not saved to file!");

    popups.files.push_back({FILE_EXISTING, file});
    Click(PANEL, MAIN_BTNSend); // yes
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Parameter saved to file!");
}

TEST_F(FileTarget, CancelledAndFailedFileOperations) {
    Click(PANEL, MAIN_BTNSend);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Parameter saving to file failed!");
    SetCtrlVal(PARA2, PARA2_NEDITTeach, 222);
    Click(PANEL, MAIN_BTNGet);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Parameter not read from file!");
    EXPECT_EQ(GetCtrlInt(PARA2, PARA2_NEDITTeach), 222) << "a cancelled GET refreshes nothing";

    popups.files.push_back({FILE_NEW, path("no-folder/K-VOR-PARA.ini")});
    Click(PANEL, MAIN_BTNSend);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), views::kParameterFileWriteFailedText);

    popups.files.push_back({FILE_EXISTING, path("missing.ini")});
    Click(PANEL, MAIN_BTNGet);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Parameter not read from file!");
}

TEST_F(FileTarget, SwitchingTheSelectedRadioOffSelectsRam) {
    Click(PANEL, MAIN_RBTFile); // off again
    EXPECT_EQ(session().memoryTarget, TARGET_RAM);
    EXPECT_EQ(GetCtrlInt(PANEL, MAIN_RBTRam), 1);
    EXPECT_EQ(GetCtrlInt(PANEL, MAIN_RBTFile), 0);
    Click(PANEL, MAIN_RBTEeprom);
    EXPECT_EQ(session().memoryTarget, TARGET_EEPROM);
    EXPECT_EQ(GetCtrlInt(PANEL, MAIN_RBTRam), 0);
}

} // namespace
