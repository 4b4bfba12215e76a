// Live values reach the screen at the display's rate, timed on the loop's
// (virtual) clock.
#include "support/memory_sensor.h"
#include "support/qt_wait.h"

#include "core/parameter_sets.h"
#include "ui/graph_widget.h"

namespace {

using namespace kvor;
using namespace kvor::ui;

using LiveDrawing = MemorySensorTest;

// Frames come faster than the display's 20 pictures a second: the first
// frame after the interval draws on its own wake-up, those within it wait,
// and what the last frame of a series brought comes with the timer.
TEST_F(LiveDrawing, TheFirstFrameAfterTheIntervalDrawsTheFramesBefore) {
    program->SetDefaults();
    GraphWidget* roll = GraphOf("GRAPHRaw");
    ASSERT_NE(roll, nullptr);
    // Each frame brings a teach value of its own; the chart's teach trace
    // shows the newest drawn.
    const auto frame = [this](uint16_t teach) {
        session().params.std0.word[core::word::TeachValue] = teach;
        views().drawMeasurement();
    };
    const auto newest = [roll] { return roll->stripTrace(3).constLast(); };

    frame(100); // the first frame draws at once
    EXPECT_EQ(newest(), 100);
    clock.delay(0.02);
    frame(200);
    clock.delay(0.02);
    frame(300);
    EXPECT_EQ(newest(), 100) << "within the interval nothing is drawn";
    clock.delay(0.011); // 51 ms after the draw
    frame(400);
    EXPECT_EQ(newest(), 400);
    EXPECT_EQ(roll->stripTrace(3).mid(97), QVector<double>({200, 300, 400}));

    frame(500); // the last frame: the timer draws it
    EXPECT_EQ(newest(), 400);
    EXPECT_TRUE(ProcessEventsUntil([&newest] { return newest() == 500; }));
}

} // namespace
