// Live loops that meet the real 1.5 s reply time-out.
#include "support/sim_sensor.h"

#include "identification.h"
#include "live.h"
#include "graph_widget.h"
#include "live_values.h"

#include <QTest>
#include <QTimer>

namespace {

using kvor::sim::SimConfig;

TEST_F(SimSensorTest, SensorFallingSilentEndsRun) {
    SimConfig config;
    config.faults.silentAfter = 30; // identification, block reads and some frames
    StartSensor(config);
    ConnectSequence(1);
    DisplayPanel(PANEL);
    const double t0 = Timer();
    PushRUN();
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Timeout RS232-Line!");
    EXPECT_EQ(runState, RUN_STOPPED);
    EXPECT_FALSE(GetCtrlDimmed(PANEL, MAIN_BTNRun));
    EXPECT_GT(Timer() - t0, 1.5);
}

TEST_F(SimSensorTest, VideoGoesOnWhenBlocksDoNotCome) {
    SimConfig config;
    config.faults.video = kvor::sim::VideoFault::Missing;
    StartSensor(config);
    ConnectSequence(1);
    DisplayPanel(PANEL);
    // Each cycle waits 1.5 s for a block; the stop comes during the third wait.
    QTimer::singleShot(3400, [] { runState = RUN_STOPPED; });
    PushVIDEO();
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Timeout-RS-232 while reading 64 data-words!");
    int frames = 0;
    server->withModel([&](kvor::sim::SensorModel& m) { frames = int(m.framesReceived()); });
    EXPECT_GE(frames, 6 + 6) << "three measurement and three block requests after identification";
    EXPECT_EQ(Graph(PANEL, MAIN_GRAPHVideo)->curveCount(), 0) << "nothing drawn";
}

} // namespace
