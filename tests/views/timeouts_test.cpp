// SPDX-License-Identifier: GPL-3.0-or-later
// Exchanges that end in the 1.5 s reply time-out: the identification, the
// parameter transfer, teach, reset and the X-FLASH write. They run on the
// virtual clock, so the time-outs pass in no time.
#include "support/memory_sensor.h"

#include "core/frames.h"
#include "core/live_values.h"
#include "core/parameter_sets.h"
#include "protocol/identification.h"
#include "protocol/table_write.h"
#include "protocol/transfer.h"
#include "ui/graph_widget.h"
#include "views/command_buttons.h"

#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;
using kvor::sim::SimConfig;

class Timeouts : public MemorySensorTest {
  protected:
    static SimConfig Silent() {
        SimConfig config;
        config.faults.silent = true;
        return config;
    }
};

TEST_F(Timeouts, SilentSensorOpensTheConnectionDialog) {
    StartSensor(Silent());
    protocol::ConnectSequence(session());
    EXPECT_EQ(Text("StatusLine"), "Timeout-RS-232...");
    EXPECT_EQ(Text("TEXTstatus"), "Timeout-RS-232...");
    EXPECT_TRUE(Shown("ConnectionDialog"));
    EXPECT_TRUE(Dimmed("BTNRun"));
}

// The sensor falls silent at each step of the identification in turn.
class SilentStep : public Timeouts,
                   public ::testing::WithParamInterface<std::pair<uint32_t, const char*>> {};

TEST_P(SilentStep, IdentificationReportsTheStep) {
    SimConfig config;
    config.faults.silentAfter = GetParam().first;
    StartSensor(config);
    views().dimmButtons(false);
    protocol::ConnectSequence(session());
    EXPECT_EQ(Text("StatusLine"), GetParam().second);
    EXPECT_EQ(Text("TEXTstatus"), GetParam().second);
    EXPECT_FALSE(Shown("ConnectionDialog"));
    EXPECT_EQ(session().identity.evaluationFamily, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, SilentStep,
                         ::testing::Values(std::pair{2u, "Error reading firmware-info!"},
                                           std::pair{3u, "Error reading HARDWARE-info!"}));

TEST_F(Timeouts, ParameterReadTimeOutKeepsTheBlocksAndStillFillsThePages) {
    StartSensor(Silent());
    session().params.std0.word[word::TeachValue] = 600;
    Put("NEDITTeach", 1);
    const ParameterStore before = session().params;
    protocol::PushGET(session(), TARGET_RAM, 1);
    EXPECT_EQ(Text("StatusLine"), "Timeout-RS-232...");
    EXPECT_EQ(Text("TEXTstatus"), "Timeout-RS-232...");
    // The four blocks; the band lines drawn from them are the pages' business.
    const ParameterStore& after = session().params;
    for (auto [was, is] : {std::pair{&before.std0, &after.std0},
                           {&before.std1, &after.std1},
                           {&before.cl0, &after.cl0},
                           {&before.cl1, &after.cl1}})
        EXPECT_EQ(0, std::memcmp(was, is, sizeof *was));
    EXPECT_EQ(Value("NEDITTeach"), 600) << "the pages show the PC's copy";
}

// A reply that completes within the time-out counts; one that comes later
// does not.
TEST_F(Timeouts, ReplyTimeOutIsOneAndAHalfSeconds) {
    double delay = 1.4;
    StartScripted([&delay](const sim::Frame& f) {
        return std::vector<sim::Output>{Reply(f[3], {0, 321}, delay)};
    });
    protocol::PushSEND(session(), TARGET_RAM, 0);
    EXPECT_EQ(Text("StatusLine"), "Transmission successful - Line Ok!");
    delay = 1.6;
    protocol::PushSEND(session(), TARGET_RAM, 0);
    EXPECT_EQ(Text("StatusLine"), "Timeout-RS-232...");
}

// Teach, reset and X-FLASH write frames that the sensor never answers.
class TeachSilent : public Timeouts {
  protected:
    void SetUp() override {
        Timeouts::SetUp();
        if (HasFatalFailure()) return;
        StartScripted([](const sim::Frame&) { return std::vector<sim::Output>{}; });
    }
};

// A teach without reply ends the measurement loop; the blocks are not read
// back and cursor 1 goes to the Teach-Value the pages hold.
TEST_F(TeachSilent, TeachTimeOutEndsTheRunLoop) {
    session().setRunState(RUN_RUNNING);
    Put("NEDITTeach", 300);
    Activate("ButtonTeach");
    EXPECT_EQ(Text("StatusLine"), "Timeout RS232-Line!");
    EXPECT_EQ(session().runState(), RUN_STOPPED);
    EXPECT_EQ(session().channel.replyKind, REPLY_NONE);
    EXPECT_EQ(Commands(), std::vector<uint16_t>{CMD_TEACH});
    double x = 0, y = 0;
    GraphOf("GRAPHBar")->cursorPosition(1, &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 0.75);
}

// A reset without reply leaves the loop running; only the main status line
// tells.
TEST_F(TeachSilent, ResetTimeOutKeepsTheRunLoopGoing) {
    session().setRunState(RUN_RUNNING);
    Put("TEXTstatus", "dialog");
    Activate("ButtonReset");
    EXPECT_EQ(Text("StatusLine"), "Timeout-RS-232...");
    EXPECT_EQ(Text("TEXTstatus"), "dialog");
    EXPECT_EQ(session().runState(), RUN_RUNNING);
    EXPECT_EQ(session().channel.replyKind, REPLY_NONE);
}

// The words of an earlier acknowledgement (here those of a completed write)
// must not make an unanswered frame look like the end of the sequence.
TEST_F(TeachSilent, UnansweredXFlashFrameIsNotTakenForCompletion) {
    session().identity.modelCode = 80;
    session().identity.tableSpan = 2048;
    session().channel.payload.word[0] = 248;
    session().channel.payload.word[1] = 9;
    Put("NUMMax", 7);
    GraphOf("GRAPHBar")->deleteAllPlots();
    protocol::WriteXFLASH(session(), 16, 3);
    EXPECT_EQ(Text("StatusLine"), "Timeout-RS-232...");
    EXPECT_EQ(Value("NUMMax"), 7);
    const auto rects = GraphOf("GRAPHBar")->rectangles();
    ASSERT_EQ(rects.size(), 1);
    EXPECT_EQ(rects[0].x2, 256 + 16);
    EXPECT_EQ(rects[0].fill, QColor(0, 255, 0));
}

} // namespace
