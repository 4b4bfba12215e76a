// SPDX-License-Identifier: GPL-3.0-or-later
// Live values reach the screen at the display's rate, timed on the loop's
// (virtual) clock.
#include "support/memory_sensor.h"
#include "support/qt_wait.h"

#include "core/parameter_sets.h"
#include "protocol/identification.h"
#include "ui/graph_widget.h"

#include <fstream>
#include <sstream>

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

// The M-VALUE column of the recorder file, sample by sample.
QVector<double> RecordedValues(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    QVector<double> values;
    std::string line;
    for (int n = 0; std::getline(in, line); ++n)
        if (n >= 7) values.append(std::stod(line));
    return values;
}

// A recording moves the roll graph as RUN does: every sample the recorder
// stores goes into the history, and the chart shows the newest at display
// rate while the series runs, not only at its end.
TEST_F(LiveDrawing, TheRollGraphMovesWhileTheRecorderSamples) {
    StartSensor();
    protocol::ConnectSequence(session());
    ShowPanel("MainPanel");
    GraphWidget* roll = GraphOf("GRAPHRaw");
    Put("DROPrs232mode", 0);
    Put("NUMsample", 40);
    Put("NUMinctime", 0.1);
    QVector<double> chartMidway;
    int storedMidway = 0;
    clock.after(2.05, [&] {
        chartMidway = roll->stripTrace(4);
        storedMidway = Value("NUMcounter");
    });
    Click("CBTNStartRecord");
    ASSERT_EQ(Text("StatusLine"), "Data-Recorder completed successfully!");

    const QVector<double> stored = RecordedValues(views().paths.recorderFile);
    ASSERT_EQ(stored.size(), 40);
    const auto& history = views().roll.RollHistory();
    for (int k = 0; k < 40; ++k)
        EXPECT_EQ(history[size_t(6 * (60 + k) + 3)], stored[k]) << "sample " << k;
    EXPECT_EQ(roll->stripTrace(4).mid(60), stored) << "the chart shows the whole series";

    ASSERT_GE(storedMidway, 15);
    ASSERT_EQ(chartMidway.size(), 100);
    EXPECT_EQ(chartMidway.mid(100 - storedMidway), stored.mid(0, storedMidway))
        << "halfway, the chart showed the samples stored so far";
}

} // namespace
