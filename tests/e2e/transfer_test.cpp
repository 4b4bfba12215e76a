// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_fixture.h"
#include "support/scripted_sensor.h"
#include "support/sim_sensor.h"

#include "core/frames.h"
#include "core/live_values.h"
#include "core/parameter_sets.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "protocol/transfer.h"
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

// A memory radio button and the command words that GET and SEND must use while it is selected.
struct TargetCase {
    const char* radio;
    uint16_t getCommand, sendCommand;
};

class CommandWords : public ProgramTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(CommandWords, OfGetAndSendByTarget) {
    // Echoes the command word of each frame without data, which is enough of an acknowledgement
    // for both commands here.
    ScriptedSensor sensor(
        [](const ScriptedSensor::Frame& f) { return ScriptedSensor::Reply(f[3]); });
    // A fatal failure inside a helper only leaves the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(OpenPortOn(sensor.path()));
    ShowPanel("MainPanel");
    Click(GetParam().radio);
    Click("BTNGet");
    Click("BTNSend");
    // Each click sends its command twice, so RAM gives 2, 2, 1, 1 and EEPROM 4, 4, 3, 3.
    const std::vector<uint16_t> expected{GetParam().getCommand, GetParam().getCommand,
                                         GetParam().sendCommand, GetParam().sendCommand};
    EXPECT_EQ(sensor.commands(), expected);
    EXPECT_EQ(Text("StatusLine"), "Transmission successful - Line Ok!");
}

INSTANTIATE_TEST_SUITE_P(Targets, CommandWords,
                         ::testing::Values(TargetCase{"RBTRam", 2, 1},
                                           TargetCase{"RBTEeprom", 4, 3}));

// Distinct in-range values for every word of both blocks of a layout.
void FillDistinct(ParameterStore& params, Layout layout) {
    ParameterBlock& p0 = params.Block(layout, 0);
    ParameterBlock& p1 = params.Block(layout, 1);
    const uint16_t std0[15] = {700, 0, 0, 2, 11, 900, 400, 30, 40, 8, 2, 3, 1, 2, 40};
    const uint16_t cl0[15] = {700, 0, 0, 2, 11, 400, 300, 30, 40, 8, 2, 3, 6, 40, 77};
    // The size is that of the destination, so both tables must stay as long as the block's word
    // array.
    std::memcpy(p0.word, layout == Layout::CL ? cl0 : std0, sizeof p0.word);
    // Gives 100 to 114. The assignments below replace some of these words and therefore have to
    // follow the loop.
    for (int w = 0; w < 15; ++w) p1.word[w] = uint16_t(100 + w); // reserved words too
    p1.word[word::Rs232Mode] = 2;
    p1.word[word::Rs232Baudrate] = 3;
    if (layout == Layout::Standard) p1.word[word::AnalogZoomMode] = 6;
    // The slope is held in 1/1024 steps: 5 * 1024 + 512 = 5632, and 5632 / 1024 = 5.5.
    Set32(p1, word::UmSlope, 5 * 1024 + 512); // 5.5 micrometres per pixel
    // The negative offset is stored as its 32-bit two's complement, 4294966062, and must come back
    // to the page as -1234.
    Set32(p1, word::UmOffset, uint32_t(-1234));
}

class RoundTrip : public SimSensorTest, public ::testing::WithParamInterface<uint16_t> {
  protected:
    // The start values of the four blocks; the band lines stay as they are.
    void BlocksToDefaults() {
        // Copies block by block from a fresh store; assigning the whole store would also reset
        // what lies outside the four blocks.
        const ParameterStore defaults;
        ParameterStore& params = session().params;
        params.std0 = defaults.std0;
        params.std1 = defaults.std1;
        params.cl0 = defaults.cl0;
        params.cl1 = defaults.cl1;
    }
    // Brings the pages in line with the store. It is needed before SEND, which takes its values
    // from the pages, and the layout decides which binding fills them.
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
    // Model 80 must lead to the standard layout and 20020 to CL, otherwise the rest would test the
    // wrong pair of blocks.
    ASSERT_EQ(layout == Layout::CL, GetParam() > 20000);

    ParameterStore& params = session().params;
    FillDistinct(params, layout);
    // Copies, not references: the store is reset before the comparison and references would follow
    // it.
    const ParameterBlock sent0 = params.Block(layout, 0), sent1 = params.Block(layout, 1);
    FillPages(layout);
    Click("BTNSend");
    EXPECT_EQ(Text("StatusLine"), "Transmission successful - Line Ok!");

    // Wipes store and pages between the two transfers. Without this a GET that changed nothing
    // would still find the sent values and pass.
    BlocksToDefaults();
    FillPages(layout);
    Click("BTNGet");
    EXPECT_EQ(Text("StatusLine"), "Parameter-frame received! - Line Ok!");
    // Compares all 15 words of both blocks, so the reserved words have to survive the trip too.
    for (int w = 0; w < 15; ++w) {
        EXPECT_EQ(params.Block(layout, 0).word[w], sent0.word[w]) << "PARA0 word " << w;
        EXPECT_EQ(params.Block(layout, 1).word[w], sent1.word[w]) << "PARA1 word " << w;
    }
    EXPECT_DOUBLE_EQ(Number("NUMslope"), 5.5);
    EXPECT_EQ(Value("NUMoffset"), -1234);
}

INSTANTIATE_TEST_SUITE_P(Models, RoundTrip, ::testing::Values(uint16_t(80), uint16_t(20020)));

TEST_F(ProgramTest, MeasurementFrameDoesNotEndTheParameterWait) {
    // The answer function has to send through the very sensor it is passed to, so it reaches it by
    // a pointer that is filled in after construction.
    ScriptedSensor* self = nullptr;
    ScriptedSensor sensor([&self](const ScriptedSensor::Frame& f) {
        // Other commands get no answer.
        if (f[3] != 2) return std::vector<uint8_t>{};
        // Puts a frame with command word 8 on the line ahead of the awaited reply. The pause keeps
        // the two apart, so the waiting side meets the first one alone.
        self->send(ScriptedSensor::Reply(8, {9, 9, 9}));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return ScriptedSensor::Reply(2, {0, 111, 1, 1});
    });
    // Must be set before the port is opened, as the first request would otherwise go through a
    // null pointer.
    self = &sensor;
    ASSERT_NO_FATAL_FAILURE(OpenPortOn(sensor.path()));
    protocol::PushGET(session(), TARGET_RAM, 0);
    // The first data word of the reply, 0, is not part of the block, so the second one, 111, lands
    // in word 0. A wait ended by the earlier frame would not have stored it.
    EXPECT_EQ(session().params.std0.word[0], 111);
    EXPECT_EQ(Text("StatusLine"), "Parameter-frame received! - Line Ok!");
}

class FileTarget : public SimSensorTest {
  protected:
    void SetUp() override {
        // The base set-up comes first. The sensor is then connected while the target is still a
        // memory, and only afterwards is the file selected.
        SimSensorTest::SetUp();
        StartSensor();
        protocol::ConnectSequence(session());
        ShowPanel("MainPanel");
        Click("RBTFile");
        ASSERT_EQ(session().memoryTarget, TARGET_FILE);
    }
    std::string file = path("K-VOR-PARA.ini");
};

TEST_F(FileTarget, SavesAndLoadsWithoutTalkingToTheSensor) {
    int frames = 0;
    // Taken after the connect sequence, so that its frames are not counted as traffic of the file
    // operations.
    server->withModel([&](kvor::sim::SensorModel& m) { frames = int(m.framesReceived()); });
    Put("NEDITTeach", 345);
    // The file choice is queued before the click, which consumes it when it asks for a file.
    popups.files.push_back({FILE_NEW, file});
    Click("BTNSend");
    EXPECT_EQ(Text("StatusLine"), "Parameter saved to file!");
    EXPECT_TRUE(popups.questions.empty()) << "a new file is written without asking";
    ASSERT_EQ(popups.fileRequests.size(), 1u);
    EXPECT_EQ(popups.fileRequests[0].title, "K-VOR-MX-Series Parameter File");
    EXPECT_EQ(popups.fileRequests[0].defaultName, "K-VOR-PARA.ini");
    EXPECT_EQ(popups.fileRequests[0].filter, "*.ini");

    // Page and store are both set to 1, so a 345 in either afterwards can only have come from the
    // file.
    Put("NEDITTeach", 1);
    session().params.std0.word[word::TeachValue] = 1;
    popups.files.push_back({FILE_EXISTING, file});
    Click("BTNGet");
    EXPECT_EQ(Text("StatusLine"), "Parameter read from file!");
    EXPECT_EQ(popups.fileRequests[1].title, "K-VOR-MX-Series-Parameter-File");
    EXPECT_EQ(popups.fileRequests[1].button, BUTTON_LOAD);
    EXPECT_EQ(session().params.std0.word[word::TeachValue], 345);
    EXPECT_EQ(Value("NEDITTeach"), 345);

    int after = 0;
    server->withModel([&](kvor::sim::SensorModel& m) { after = int(m.framesReceived()); });
    // An unchanged count shows that neither saving nor loading sent the sensor a frame.
    EXPECT_EQ(after, frames);
}

TEST_F(FileTarget, OverwriteIsAskedAndCanBeRefused) {
    // Creates the file without a question, so the single question counted below belongs to the
    // second SEND.
    popups.files.push_back({FILE_NEW, file});
    Click("BTNSend");
    Put("NEDITTeach", 999);
    popups.files.push_back({FILE_EXISTING, file});
    popups.answers.push_back(false);
    Click("BTNSend");
    ASSERT_EQ(popups.questions.size(), 1u);
    EXPECT_EQ(popups.questions[0].title, "ATTENTION!");
    EXPECT_EQ(popups.questions[0].text, "Parameter-File already exists - overwrite ?");
    EXPECT_EQ(Text("StatusLine"), "Parameter not saved to file!");

    popups.files.push_back({FILE_EXISTING, file});
    Click("BTNSend"); // yes
    EXPECT_EQ(Text("StatusLine"), "Parameter saved to file!");
}

TEST_F(FileTarget, CancelledAndFailedFileOperations) {
    // With no file choice queued the selection counts as cancelled; SEND and GET report this with
    // different texts.
    Click("BTNSend");
    EXPECT_EQ(Text("StatusLine"), "Parameter saving to file failed!");
    Put("NEDITTeach", 222);
    Click("BTNGet");
    EXPECT_EQ(Text("StatusLine"), "Parameter not read from file!");
    EXPECT_EQ(Value("NEDITTeach"), 222) << "a cancelled GET refreshes nothing";

    // A chosen path that cannot be written has its own text, distinct from the one for a cancelled
    // save.
    popups.files.push_back({FILE_NEW, path("no-folder/K-VOR-PARA.ini")});
    Click("BTNSend");
    EXPECT_EQ(Text("StatusLine"), views::kParameterFileWriteFailedText);

    // For GET, a chosen file that is missing reads the same as a cancelled choice.
    popups.files.push_back({FILE_EXISTING, path("missing.ini")});
    Click("BTNGet");
    EXPECT_EQ(Text("StatusLine"), "Parameter not read from file!");
}

TEST_F(FileTarget, SwitchingTheSelectedRadioOffSelectsRam) {
    // A second click switches the radio off. The target then falls back to RAM, so one of the
    // memories stays selected.
    Click("RBTFile"); // off again
    EXPECT_EQ(session().memoryTarget, TARGET_RAM);
    EXPECT_EQ(Value("RBTRam"), 1);
    EXPECT_EQ(Value("RBTFile"), 0);
    Click("RBTEeprom");
    EXPECT_EQ(session().memoryTarget, TARGET_EEPROM);
    EXPECT_EQ(Value("RBTRam"), 0);
}

} // namespace
