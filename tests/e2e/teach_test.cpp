// SPDX-License-Identifier: GPL-3.0-or-later
// TEACH and RESET against the simulated sensor and a scripted far side.
#include "support/program_fixture.h"
#include "support/scripted_sensor.h"
#include "support/sim_sensor.h"

#include "core/frames.h"
#include "core/live_values.h"
#include "core/parameter_sets.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "protocol/transfer.h"
#include "ui/graph_widget.h"

#include <QTest>

#include <chrono>
#include <thread>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;
using kvor::sim::SimConfig;
using Frame = ScriptedSensor::Frame;

QPointF Cursor(GraphWidget* bar, int n) {
    double x = -1, y = -1;
    bar->cursorPosition(n, &x, &y);
    return {x, y};
}

// Lets frames written a moment ago reach the far side.
void Settle(link::EventLoop& loop) {
    for (int i = 0; i < 10; ++i) loop.processSystemEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

class TeachSim : public SimSensorTest, public ::testing::WithParamInterface<uint16_t> {};

// The sensor takes its measured position as the set-point; the PC reads the
// blocks back, and the page and cursor 1 show the new value.
TEST_P(TeachSim, NewSetpointComesBackToThePages) {
    StartSensor(ModelConfig(GetParam()));
    protocol::ConnectSequence(session());
    ShowPanel("MainPanel");
    ShowPanel("Para2Page");
    Put("NEDITTeach", 3);

    QTest::mouseClick(Find("ButtonTeach"), Qt::LeftButton);

    uint16_t sensorTeach = 0, measured = 0;
    server->withModel([&](kvor::sim::SensorModel& m) {
        sensorTeach = m.block(kvor::sim::Memory::Ram, 0)[kvor::sim::para0::TeachValue];
        measured = m.lastMeasurement().value().measValue;
    });
    ASSERT_EQ(sensorTeach, measured);
    ASSERT_NE(sensorTeach, 3);
    EXPECT_EQ(session().params.Block(session().layout(), 0).word[word::TeachValue], sensorTeach);
    EXPECT_EQ(Value("NEDITTeach"), sensorTeach);
    EXPECT_EQ(Cursor(GraphOf("GRAPHBar"), 1), QPointF(sensorTeach, 0.75));
    EXPECT_EQ(Text("StatusLine"), "Parameter-frame received! - Line Ok!");
}

INSTANTIATE_TEST_SUITE_P(TeachLayouts, TeachSim, ::testing::Values(uint16_t(80), uint16_t(20020)));

// A far side that acknowledges every command; block reads answer with a
// PARA0 whose Teach-Value is 555.
class TeachScripted : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenPortOn(sensor.path()));
    }
    void TearDown() override {
        link().CloseCom();
        ProgramTest::TearDown();
    }
    static std::vector<uint8_t> Answer(const Frame& f) {
        if (f[3] != CMD_READ_RAM && f[3] != CMD_READ_EEPROM) return ScriptedSensor::Reply(f[3]);
        std::vector<uint16_t> words(16, 0);
        for (int w = 0; w < 15; ++w) words[1 + w] = uint16_t(200 + w);
        words[1 + word::TeachValue] = 555;
        return ScriptedSensor::Reply(f[3], words);
    }
    ScriptedSensor sensor{Answer};
};

// Teaching always reads back from RAM, whatever the memory target; the
// teach frame carries PARA0 as the pages show it.
TEST_F(TeachScripted, ReadsBackFromRamWhateverTheTarget) {
    for (int target : {TARGET_EEPROM, TARGET_FILE}) {
        SCOPED_TRACE(target);
        const size_t before = sensor.frames().size();
        protocol::SetMemoryTarget(session(), target);
        Put("NEDITTeach", 321);
        Activate("ButtonTeach");

        const std::vector<Frame> frames = sensor.frames();
        ASSERT_EQ(frames.size(), before + 3);
        EXPECT_EQ(frames[before][3], CMD_TEACH);
        EXPECT_EQ(Argument(frames[before]), 0);
        EXPECT_EQ(DataWord(frames[before], word::TeachValue), 321);
        EXPECT_EQ(frames[before + 1][3], CMD_READ_RAM);
        EXPECT_EQ(Argument(frames[before + 1]), 0);
        EXPECT_EQ(frames[before + 2][3], CMD_READ_RAM);
        EXPECT_EQ(Argument(frames[before + 2]), 1);
        EXPECT_EQ(session().memoryTarget, target);
        EXPECT_EQ(session().params.std0.word[word::TeachValue], 555);
        EXPECT_EQ(Value("NEDITTeach"), 555);
        EXPECT_EQ(Cursor(GraphOf("GRAPHBar"), 1), QPointF(555, 0.75));
    }
}

// RESET sends the words of the last reply unchanged (here a PARA1 reply, so
// they are not what packing PARA0 would give).
TEST_F(TeachScripted, ResetSendsThePayloadOfTheLastReply) {
    protocol::PushGET(session(), TARGET_RAM, 1);
    ASSERT_EQ(session().channel.payload.word[0], 200);
    ASSERT_NE(session().params.std0.word[0], 200);
    Activate("ButtonReset");

    const std::vector<Frame> frames = sensor.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1][3], CMD_RESET_MAXMIN);
    EXPECT_EQ(Argument(frames[1]), 0);
    for (int w = 0; w < 15; ++w)
        EXPECT_EQ(DataWord(frames[1], w), w == word::TeachValue ? 555 : 200 + w) << "word " << w;
    EXPECT_EQ(Text("StatusLine"), "Reset of analog-output Max/Min OK!");
}

// Both commands leave the acquisition state as it was and their reply as
// theirs: it never looks like a measurement, running loop or not (a loop
// they ran nested in sees its request interrupted and asks again).
struct RearmCase {
    const char* name;
    const char* button;
    int runStateBefore;
    int replyKindAfter;
};

class TeachRearm : public TeachScripted, public ::testing::WithParamInterface<RearmCase> {};

TEST_P(TeachRearm, ReplyKindAfterTheExchange) {
    session().setRunState(GetParam().runStateBefore);
    Activate(GetParam().button);
    EXPECT_EQ(session().channel.replyKind, GetParam().replyKindAfter);
    EXPECT_EQ(session().runState(), GetParam().runStateBefore);
}

INSTANTIATE_TEST_SUITE_P(
    TeachHandlers, TeachRearm,
    ::testing::Values(RearmCase{"TeachRunning", "ButtonTeach", RUN_RUNNING, REPLY_PARAMETER},
                      RearmCase{"TeachStopped", "ButtonTeach", RUN_STOPPED, REPLY_PARAMETER},
                      RearmCase{"ResetRunning", "ButtonReset", RUN_RUNNING, REPLY_PARAMETER},
                      RearmCase{"ResetStopped", "ButtonReset", RUN_STOPPED, REPLY_PARAMETER}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TeachScripted, OnlyCommitActs) {
    session().setStatusText("unchanged");
    for (const char* button : {"ButtonTeach", "ButtonReset"}) {
        // Pressed, and released beside the button; a right click; a key.
        QTest::mousePress(Find(button), Qt::LeftButton);
        QTest::mouseRelease(Find(button), Qt::LeftButton, {}, QPoint(-5, -5));
        RightClick(button);
        Key(button, Qt::Key_A);
    }
    Settle(loop());
    EXPECT_TRUE(sensor.commands().empty());
    EXPECT_EQ(session().statusText, "unchanged");
}

} // namespace
