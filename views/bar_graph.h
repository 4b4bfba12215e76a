// SPDX-License-Identifier: GPL-3.0-or-later
// The bar graph of the main panel, a picture of the line: the set-point and
// evaluation-range cursors, the tolerance band, the part between the found
// edges, and the progress bar of a linearisation-table write. Everything
// drawn on it is drawn here.
#pragma once

#include "core/live_values.h"
#include "core/parameter_sets.h"
#include "core/sensor_identity.h"

#include <cstdint>

namespace kvor::ui {
class GraphWidget;
}

namespace kvor::views {

class BarGraph {
  public:
    explicit BarGraph(ui::GraphWidget& graph) : bar_(graph) {}

    // Heights 0 to 1 over the pixels of the line, without y ticks.
    void setUp(uint16_t pixelCount);
    // At start-up: cursor 1 at the set-point, 2 and 3 at the evaluation
    // range, all at height 1, and the green tolerance band below 0.25.
    void start(const core::ParameterBlock& p0);
    // After the pages were filled: the range cursors and the grey line.
    void showParameters(uint16_t pixelCount, const core::ParameterBlock& p0);
    // One measurement: the range cursors, cursor 1 at the evaluated position
    // (kept within the evaluation range and the line), and in red the part of
    // the line between the edges found.
    void drawMeasurement(const core::ParameterBlock& p0, int position, const core::LiveValues& live,
                         const core::SensorIdentity& identity);
    void moveCursor(int cursor, double x, double y);
    // Emptied over 1 .. xMax (the cursors stay).
    void clear(double xMax);
    // The table write's progress up to x: green, or grey once complete.
    void drawProgress(double x, bool complete);

  private:
    ui::GraphWidget& bar_;
};

} // namespace kvor::views
