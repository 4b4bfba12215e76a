#include "views/bar_graph.h"

#include "ui/graph_widget.h"
#include "ui/ui.h"

namespace kvor::views {

using namespace core;
using namespace ui;

namespace {

const QColor kRed(0xFF, 0x00, 0x00);
const QColor kGreen(0x00, 0xFF, 0x00);
const QColor kGrey(0xA0, 0xA0, 0xA0);

GraphWidget* Bar() { return Graph(PANEL, MAIN_GRAPHBar); }

} // namespace

void BarGraph::setUp(uint16_t pixelCount) {
    if (GraphWidget* bar = Bar()) {
        bar->setAxisRange(GraphWidget::XAxis, 1, pixelCount);
        bar->setAxisRange(GraphWidget::LeftYAxis, 0, 1);
        bar->yAxis->setTicks(false);
        bar->yAxis->setTickLabels(false);
    }
}

void BarGraph::start(const ParameterBlock& p0) {
    GraphWidget* bar = Bar();
    if (!bar) return;
    const double teach = p0.word[word::TeachValue];
    bar->deleteAllPlots();
    bar->setCursorPosition(1, teach, 1.0);
    bar->setCursorPosition(2, p0.word[word::EvalBegin], 1.0);
    bar->setCursorPosition(3, p0.word[word::EvalEnd], 1.0);
    bar->plotRectangle(teach - p0.word[word::LowerTolerance], 0.0,
                       teach + p0.word[word::UpperTolerance], 0.25, kGreen, kGreen);
}

void BarGraph::showParameters(uint16_t pixelCount, const ParameterBlock& p0) {
    GraphWidget* bar = Bar();
    if (!bar) return;
    bar->setAxisRange(GraphWidget::XAxis, 1, pixelCount);
    bar->setCursorPosition(2, p0.word[word::EvalBegin], 0.75);
    bar->setCursorPosition(3, p0.word[word::EvalEnd], 0.75);
    bar->plotRectangle(0, 0, pixelCount, 1.0, kGrey, kGrey);
}

void BarGraph::drawMeasurement(const ParameterBlock& p0, int position, const LiveValues& live,
                               const SensorIdentity& identity) {
    GraphWidget* bar = Bar();
    if (!bar) return;
    const uint16_t pixels = identity.pixelCount;
    bar->setAxisRange(GraphWidget::XAxis, 1, pixels);
    bar->setCursorPosition(2, p0.word[word::EvalBegin], 0.75);
    bar->setCursorPosition(3, p0.word[word::EvalEnd], 0.75);
    bar->deleteAllPlots();
    if (position < identity.evaluationLow) position = identity.evaluationLow;
    if (position > identity.evaluationHigh) position = identity.evaluationHigh;
    if (position == 0) position = 1;
    if (position > pixels) position = pixels;
    bar->setCursorPosition(1, position, 0.75);
    if (live.edgeCount == 1) {
        if (live.sideLevelA < live.sideLevelB)
            bar->plotRectangle(live.leftEdge, 0.25, identity.evaluationHigh, 1.0, kRed, kRed);
        else
            bar->plotRectangle(1, 0.25, live.leftEdge, 1.0, kRed, kRed);
    } else if (live.edgeCount >= 2) {
        bar->plotRectangle(live.leftEdge, 0.25, live.rightEdge, 1.0, kRed, kRed);
    }
}

void BarGraph::moveCursor(int cursor, double x, double y) {
    if (GraphWidget* bar = Bar()) bar->setCursorPosition(cursor, x, y);
}

void BarGraph::clear(double xMax) {
    if (GraphWidget* bar = Bar()) {
        bar->setAxisRange(GraphWidget::XAxis, 1, xMax);
        bar->deleteAllPlots();
    }
}

void BarGraph::drawProgress(double x, bool complete) {
    if (GraphWidget* bar = Bar()) {
        const QColor& colour = complete ? kGrey : kGreen;
        bar->plotRectangle(1, 0, x, 1, colour, colour);
    }
}

} // namespace kvor::views
