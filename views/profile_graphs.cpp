// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/profile_graphs.h"

#include <QCoreApplication>

#include "ui/graph_widget.h"
#include "ui/widget_values.h"

namespace kvor::views {

using namespace core;
using namespace ui;

namespace {

// Draws the session's video profile in two graphs and decides which of three graphs is visible in
// the shared place. Each plot function clears its graph and draws the samples and lines anew from
// the session, so a moved threshold shows only after another plot call. The axis ranges are set
// apart from the drawing, first by setUp and later by the setters. Showing a graph does not plot
// it.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kDarkGreen = 0x008000;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kBlack = 0x000000;
constexpr int kThick = 2;

// Axis titles, in the words of the CSV export's columns. The video graph
// draws the profile over its place on the line; the data graph over the
// profile's 256 sample indices, with the trigger threshold (an intensity)
// and the teach and tolerance lines (pixel positions) as heights.
constexpr const char* kVideoXTitle = QT_TRANSLATE_NOOP("Graphs", "pixel");
constexpr const char* kVideoYTitle = QT_TRANSLATE_NOOP("Graphs", "intensity");
constexpr const char* kDataXTitle = QT_TRANSLATE_NOOP("Graphs", "sample index");
constexpr const char* kDataYTitle = QT_TRANSLATE_NOOP("Graphs", "intensity / pixel");

// The colours carry no alpha byte; a QColor made from a QRgb ignores alpha, so they come out
// opaque.
QColor Rgb(uint32_t rgb) { return QColor(QRgb(rgb)); }

void PlotSamples(GraphWidget* g, const double* x, const VideoProfile& profile) {
    double y[kVideoSamples];
    for (int i = 0; i < kVideoSamples; ++i) y[i] = profile[size_t(i)];
    g->plotXY(x, y, kVideoSamples, Rgb(kRed), GraphWidget::Solid, kThick);
}

// A band line: one height along the whole line.
void PlotLine(GraphWidget* g, const double* x, uint16_t value, uint32_t colour,
              GraphWidget::LineStyle style, int thickness) {
    // plotXY wants a height for each x, so a level line is an array with the same value
    // throughout. The caller's x must hold at least kLineLength entries.
    double y[kLineLength];
    for (double& v : y) v = value;
    g->plotXY(x, y, kLineLength, Rgb(colour), style, thickness);
}

} // namespace

ProfileGraphs::ProfileGraphs(protocol::Session& session, Ui::MainPanel& main)
    : s_(session), main_(main) {
    // QT_TRANSLATE_NOOP only marks the titles for translation and leaves the text as it is. The
    // lookup happens here and must name the same "Graphs" context, or no translation is found.
    main.GRAPHVideo->setAxisTitle(GraphWidget::XAxis,
                                  QCoreApplication::translate("Graphs", kVideoXTitle));
    main.GRAPHVideo->setAxisTitle(GraphWidget::LeftYAxis,
                                  QCoreApplication::translate("Graphs", kVideoYTitle));
    main.GRAPHData->setAxisTitle(GraphWidget::XAxis,
                                 QCoreApplication::translate("Graphs", kDataXTitle));
    main.GRAPHData->setAxisTitle(GraphWidget::LeftYAxis,
                                 QCoreApplication::translate("Graphs", kDataYTitle));
}

void ProfileGraphs::show(SharedGraph graph) {
    shown_ = graph;
    // The graphs that do not match are hidden in the same pass, so a switch needs no separate call
    // to hide the old one.
    for (SharedGraph g : {GRAPH_ROLL, GRAPH_VIDEO, GRAPH_DATA}) setShown(widget(g), g == graph);
    // The roll graph's legend toggle goes with it.
    setShown(main_.TOGGButtonLegend, graph == GRAPH_ROLL);
}

GraphWidget* ProfileGraphs::widget(SharedGraph graph) const {
    switch (graph) {
    case GRAPH_VIDEO: return main_.GRAPHVideo;
    case GRAPH_DATA: return main_.GRAPHData;
    case GRAPH_ROLL: break;
    }
    // GRAPH_ROLL breaks out of the switch to reach this return.
    return main_.GRAPHRaw;
}

void ProfileGraphs::setUp() {
    GraphWidget* video = main_.GRAPHVideo;
    video->setAxisRange(GraphWidget::XAxis, 1, s_.identity.pixelCount);
    video->setAxisRange(GraphWidget::LeftYAxis, 1, s_.identity.videoFullScale);
    video->setVisible(false);
    GraphWidget* data = main_.GRAPHData;
    data->setAxisRange(GraphWidget::XAxis, 1, 256);
    // The height goes up to the pixel count because the tolerance and teach lines are positions;
    // the profile and the trigger threshold are intensities drawn on that same scale.
    data->setAxisRange(GraphWidget::LeftYAxis, 0, s_.identity.pixelCount);
    data->setVisible(false);
}

// Changes the horizontal axes only; the height of the video graph is changed through
// setVideoYRange.
void ProfileGraphs::setAxes(uint16_t pixelCount) {
    setVideoXRange(pixelCount);
    main_.GRAPHData->setAxisRange(GraphWidget::XAxis, 1, 256);
}

void ProfileGraphs::setVideoXRange(uint16_t pixelCount) {
    main_.GRAPHVideo->setAxisRange(GraphWidget::XAxis, 1, pixelCount);
}

void ProfileGraphs::setVideoYRange(uint16_t fullScale) {
    main_.GRAPHVideo->setAxisRange(GraphWidget::LeftYAxis, 1, fullScale);
}

void ProfileGraphs::PlotVIDEOCurve() {
    GraphWidget* g = main_.GRAPHVideo;
    double x[kVideoSamples];
    // The place of sample i follows from the session's videoXStep, so the step must fit the sensor
    // before this is called.
    for (int i = 0; i < kVideoSamples; ++i) x[i] = VideoXScale(s_.videoXStep, i);
    // Without this each redraw would add another profile and threshold on top of the old ones.
    g->deleteAllPlots();
    PlotSamples(g, x, s_.videoProfile);
    PlotLine(g, x, s_.params.lines.videoThreshold, kDarkGreen, GraphWidget::Solid, kThick);
}

void ProfileGraphs::PlotDATACurve() {
    GraphWidget* g = main_.GRAPHData;
    double x[kVideoSamples];
    // The same samples as in the video graph, but placed by index, so videoXStep has no influence
    // here.
    for (int i = 0; i < kVideoSamples; ++i) x[i] = DataXIndex(i);
    const BandLines& lines = s_.params.lines;
    g->deleteAllPlots();
    PlotSamples(g, x, s_.videoProfile);
    PlotLine(g, x, lines.triggerThreshold, kGrey, GraphWidget::Solid, kThick);
    PlotLine(g, x, lines.upperTolerance, kDarkGreen, GraphWidget::Solid, kThick);
    PlotLine(g, x, lines.lowerTolerance, kDarkGreen, GraphWidget::Solid, kThick);
    PlotLine(g, x, lines.teach, kBlack, GraphWidget::Dashed, 1);
}

} // namespace kvor::views
