// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/bar_graph.h"

#include "ui/graph_widget.h"

namespace kvor::views {

using namespace core;
using namespace ui;

namespace {

const QColor kRed(0xFF, 0x00, 0x00);
const QColor kGreen(0x00, 0xFF, 0x00);
const QColor kGrey(0xA0, 0xA0, 0xA0);

} // namespace

// The x axis counts pixels from 1. The y axis is only a share of the height and has no unit, which
// is why its ticks and labels are off.
void BarGraph::setUp(uint16_t pixelCount) {
    bar_.setAxisRange(GraphWidget::XAxis, 1, pixelCount);
    bar_.setAxisRange(GraphWidget::LeftYAxis, 0, 1);
    bar_.yAxis->setTicks(false);
    bar_.yAxis->setTickLabels(false);
}

// Old plots go first, so the band is the only rectangle left. With a set-point of 1000 and
// tolerances of 50 below and 80 above, it runs from 950 to 1080.
void BarGraph::start(const ParameterBlock& p0) {
    const double teach = p0.word[word::TeachValue];
    bar_.deleteAllPlots();
    bar_.setCursorPosition(1, teach, 1.0);
    bar_.setCursorPosition(2, p0.word[word::EvalBegin], 1.0);
    bar_.setCursorPosition(3, p0.word[word::EvalEnd], 1.0);
    bar_.plotRectangle(teach - p0.word[word::LowerTolerance], 0.0,
                       teach + p0.word[word::UpperTolerance], 0.25, kGreen, kGreen);
}

// Nothing is deleted here: the grey rectangle is added to what is already plotted and stays until
// the plots are next deleted.
void BarGraph::showParameters(uint16_t pixelCount, const ParameterBlock& p0) {
    bar_.setAxisRange(GraphWidget::XAxis, 1, pixelCount);
    bar_.setCursorPosition(2, p0.word[word::EvalBegin], 0.75);
    bar_.setCursorPosition(3, p0.word[word::EvalEnd], 0.75);
    bar_.plotRectangle(0, 0, pixelCount, 1.0, kGrey, kGrey);
}

void BarGraph::drawMeasurement(const ParameterBlock& p0, int position, const LiveValues& live,
                               const SensorIdentity& identity) {
    const uint16_t pixels = identity.pixelCount;
    bar_.setAxisRange(GraphWidget::XAxis, 1, pixels);
    bar_.setCursorPosition(2, p0.word[word::EvalBegin], 0.75);
    bar_.setCursorPosition(3, p0.word[word::EvalEnd], 0.75);
    bar_.deleteAllPlots();
    // The order of the limits matters: first the evaluation range, then the line, which has the
    // last word. With a range of 0 to 2000, a position of -5 becomes 0 and then 1, and 2500
    // becomes 2000.
    if (position < identity.evaluationLow) position = identity.evaluationLow;
    if (position > identity.evaluationHigh) position = identity.evaluationHigh;
    if (position == 0) position = 1;
    if (position > pixels) position = pixels;
    bar_.setCursorPosition(1, position, 0.75);
    // A single edge does not say which side to fill, so the two side levels decide. A lower than B
    // fills from the edge up to the end of the evaluation range; otherwise, equal levels included,
    // from pixel 1 up to the edge. Without an edge nothing red is drawn.
    if (live.edgeCount == 1) {
        if (live.sideLevelA < live.sideLevelB)
            bar_.plotRectangle(live.leftEdge, 0.25, identity.evaluationHigh, 1.0, kRed, kRed);
        else
            bar_.plotRectangle(1, 0.25, live.leftEdge, 1.0, kRed, kRed);
    } else if (live.edgeCount >= 2) {
        bar_.plotRectangle(live.leftEdge, 0.25, live.rightEdge, 1.0, kRed, kRed);
    }
}

void BarGraph::moveCursor(int cursor, double x, double y) { bar_.setCursorPosition(cursor, x, y); }

void BarGraph::clear(double xMax) {
    bar_.setAxisRange(GraphWidget::XAxis, 1, xMax);
    bar_.deleteAllPlots();
}

// Each call lays a new rectangle from 1 to x over the earlier ones, so a growing x looks like one
// bar filling up, and the last grey one covers the green.
void BarGraph::drawProgress(double x, bool complete) {
    const QColor& colour = complete ? kGrey : kGreen;
    bar_.plotRectangle(1, 0, x, 1, colour, colour);
}

} // namespace kvor::views
