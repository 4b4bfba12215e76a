// SPDX-License-Identifier: GPL-3.0-or-later
// Live loops that meet the 1.5 s reply time-out, on the virtual clock.
#include "support/memory_sensor.h"

#include "core/live_values.h"
#include "protocol/acquisition.h"
#include "protocol/identification.h"
#include "ui/graph_widget.h"

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;
using kvor::sim::SimConfig;

using LiveTimeouts = MemorySensorTest;

TEST_F(LiveTimeouts, SensorFallingSilentEndsRun) {
    SimConfig config;
    config.faults.silentAfter = 30; // identification, block reads and some frames
    StartSensor(config);
    protocol::ConnectSequence(session());
    ShowPanel("MainPanel");
    const double t0 = clock.timer();
    protocol::PushRUN(session());
    EXPECT_EQ(Text("StatusLine"), "Timeout RS232-Line!");
    EXPECT_EQ(session().runState(), RUN_STOPPED);
    EXPECT_FALSE(Dimmed("BTNRun"));
    EXPECT_GT(clock.timer() - t0, 1.5);
}

TEST_F(LiveTimeouts, VideoGoesOnWhenBlocksDoNotCome) {
    SimConfig config;
    config.faults.video = sim::VideoFault::Missing;
    StartSensor(config);
    protocol::ConnectSequence(session());
    ShowPanel("MainPanel");
    // Each cycle waits 1.5 s for a block; the stop comes during the third wait.
    clock.after(3.4, [this] { session().setRunState(RUN_STOPPED); });
    protocol::PushVIDEO(session());
    EXPECT_EQ(Text("StatusLine"), "Timeout-RS-232 while reading 64 data-words!");
    int frames = 0;
    line->withModel([&](sim::SensorModel& m) { frames = int(m.framesReceived()); });
    EXPECT_GE(frames, 6 + 6) << "three measurement and three block requests after identification";
    EXPECT_EQ(GraphOf("GRAPHVideo")->curveCount(), 0) << "nothing drawn";
}

} // namespace
