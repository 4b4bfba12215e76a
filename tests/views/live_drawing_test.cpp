// Live values reach the screen at the display's rate, timed on the loop's
// (virtual) clock.
#include "support/memory_sensor.h"

#include "ui/controls.h"
#include "ui/graph_widget.h"
#include "ui/ui.h"

#include <QTest>

namespace {

using namespace kvor;
using namespace kvor::ui;

using LiveDrawing = MemorySensorTest;

// Frames come faster than the display's 20 pictures a second: the first
// frame after the interval draws on its own wake-up, those within it wait,
// and what the last frame of a series brought comes with the timer.
TEST_F(LiveDrawing, TheFirstFrameAfterTheIntervalDrawsTheFramesBefore) {
    program->SetDefaults();
    GraphWidget* roll = Graph(PANEL, MAIN_GRAPHRaw);
    ASSERT_NE(roll, nullptr);
    const auto shown = [roll] { return roll->stripTrace(1).size(); };

    views().drawMeasurement(); // the first frame draws at once
    EXPECT_EQ(shown(), 1);
    clock.delay(0.02);
    views().drawMeasurement();
    clock.delay(0.02);
    views().drawMeasurement();
    EXPECT_EQ(shown(), 1) << "within the interval nothing is drawn";
    clock.delay(0.011); // 51 ms after the draw
    views().drawMeasurement();
    EXPECT_EQ(shown(), 4);

    views().drawMeasurement(); // the last frame: the timer draws it
    EXPECT_EQ(shown(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(shown(), 5, 5000);
}

} // namespace
