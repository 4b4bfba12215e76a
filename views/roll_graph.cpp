// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/roll_graph.h"

#include "ui/graph_widget.h"
#include "ui/widget_values.h"
#include "views/live_display.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include <algorithm>

namespace kvor::views {

using namespace core;
using namespace ui;

namespace {

// Turns each measurement into six trace values, rolls them through a history of 100 samples and
// draws the strip chart from it. A sampler chosen by the sensor's family reads the session's live
// values and parameter block, works out the band and the zoom window, shifts the history and
// stores the result. show() draws from that stored state, so samples that arrive between two
// drawings still reach the chart. The flags for hidden traces and the legend are kept here and
// passed on to the widget.
constexpr uint32_t kTraceColours[kRollTraces] = {0x008000, 0x008000, 0x000000,
                                                 0xFF0000, 0xFF0000, 0xFF0000};
// The legend's names, in the words of the CSV export's columns.
constexpr const char* kTraceNames[kRollTraces] = {
    QT_TRANSLATE_NOOP("Graphs", "upper limit"), QT_TRANSLATE_NOOP("Graphs", "lower limit"),
    QT_TRANSLATE_NOOP("Graphs", "set-point"),   QT_TRANSLATE_NOOP("Graphs", "value"),
    QT_TRANSLATE_NOOP("Graphs", "analog 1"),    QT_TRANSLATE_NOOP("Graphs", "analog 2")};
// The traces are positions on the line, counted in pixels, whatever the
// sensor's micrometre scale; the newest sample is drawn at the left edge.
constexpr const char* kXTitle = QT_TRANSLATE_NOOP("Graphs", "samples, newest at the left");
constexpr const char* kYTitle = QT_TRANSLATE_NOOP("Graphs", "pixel");

// Each value is clipped on one side only. With 5000 pixels an upper limit of 5020 becomes 4999 and
// a lower limit of -3 becomes 1, while an upper value below 1 passes unchanged.
void Limit(int& upperBand, int& lowerBand, int& zoomUpper, int& zoomLower, int pixels) {
    if (upperBand > pixels - 1) upperBand = pixels - 1;
    if (lowerBand < 1) lowerBand = 1;
    if (zoomUpper > pixels - 1) zoomUpper = pixels - 1;
    if (zoomLower < 1) zoomLower = 1;
}

} // namespace

RollGraph::RollGraph(protocol::Session& session, Ui::MainPanel& main)
    : s_(session), main_(main), zoomed_(main.TOGGButtonZoom->isChecked()),
      legendShown_(main.TOGGButtonLegend->isChecked()) {
    // The lambdas hold this object without a context object, so the connections last as long as
    // the widgets do: the widgets have to go first, as the destructor of Views arranges.
    QObject::connect(main.TOGGButtonZoom, &QAbstractButton::toggled,
                     [this](bool on) { setZoomed(on); });
    QObject::connect(main.TOGGButtonLegend, &QAbstractButton::toggled,
                     [this](bool on) { setLegendShown(on); });
    QObject::connect(main.GRAPHRaw, &GraphWidget::legendEntryClicked,
                     [this](int trace) { setTraceShown(trace, !traceShown(trace)); });
    main.GRAPHRaw->setAxisTitle(GraphWidget::XAxis, QCoreApplication::translate("Graphs", kXTitle));
    main.GRAPHRaw->setAxisTitle(GraphWidget::LeftYAxis,
                                QCoreApplication::translate("Graphs", kYTitle));
    applyLegend();
}

void RollGraph::setUp() {
    GraphWidget* roll = main_.GRAPHRaw;
    roll->setStripChart(kRollTraces, kRollSamples + 1);
    roll->setStripReversed(true);
    roll->setAxisRange(GraphWidget::LeftYAxis, 0, s_.identity.pixelCount);
    applyLegend();
}

void RollGraph::applyTraceSettings() {
    GraphWidget* roll = main_.GRAPHRaw;
    // Hands the chart its own present width back, so only the trace count is set anew.
    roll->setStripChart(kRollTraces, roll->pointsPerScreen());
    for (int t = 0; t < kRollTraces; ++t)
        roll->setTraceColor(t + 1, QColor(QRgb(kTraceColours[t])));
    applyLegend();
}

void RollGraph::applyLegend() {
    GraphWidget* roll = main_.GRAPHRaw;
    for (int t = 0; t < kRollTraces; ++t) {
        // The widget counts traces from 1, the arrays from 0. The table holds source texts, so the
        // language installed at the time of this call decides the names.
        roll->setTraceName(t + 1, QCoreApplication::translate("Graphs", kTraceNames[t]));
        roll->setTraceShown(t + 1, traceShown_[size_t(t)]);
    }
    roll->setLegendShown(legendShown_);
}

void RollGraph::setTraceShown(int trace, bool shown) {
    if (trace < 1 || trace > kRollTraces) return;
    // Kept here as well, so that applyLegend() can set the same choice again later.
    traceShown_[size_t(trace - 1)] = shown;
    main_.GRAPHRaw->setTraceShown(trace, shown);
}

bool RollGraph::traceShown(int trace) const {
    // A number outside 1 to 6 counts as shown; the range tests come first and keep it from
    // indexing the array.
    return trace < 1 || trace > kRollTraces || traceShown_[size_t(trace - 1)];
}

void RollGraph::setLegendShown(bool shown) {
    legendShown_ = shown;
    main_.GRAPHRaw->setLegendShown(shown);
}

RollGraph::AnalogTraces RollGraph::analogOutTraces(uint16_t mode, int pixels) const {
    const LiveValues& live = s_.live;
    const int meas = int16_t(live.measValue), max = int16_t(live.maxValue);
    const int min = int16_t(live.minValue);
    switch (mode) {
    case 0: return {meas, meas};
    case 1: return {max, meas};
    // A minimum at the last pixel is drawn at 1: with 5000 pixels, 4999 gives 1 but 4998 stays
    // 4998.
    case 2: return {meas, live.minValue == pixels - 1 ? 1 : min};
    case 3: return {max, min};
    // Modes other than 0 to 3 give two constant lines, at 1 and at the last pixel.
    default: return {1, int16_t(pixels - 1)};
    }
}

// The automatic y range: twice the tolerance around the teach value (or
// 40 pixels for small tolerances), widened to take in a value outside it.
RollGraph::Window RollGraph::zoomWindow(int teach, int upperTol, int lowerTol, int meas) {
    Window w;
    int margin;
    // The two sides are worked out separately. With teach 2000, lower tolerance 10 and upper
    // tolerance 50, the window is 1960 to 2100; a value of 1900 then moves the lower end to 1840,
    // and one of 2150 the upper end to 2250. The result may lie outside the sensor until Limit()
    // clips it.
    if (lowerTol >= 40) {
        w.lower = teach - 2 * lowerTol;
        margin = 100;
    } else {
        w.lower = teach - 40;
        margin = 60;
    }
    if (meas < w.lower) w.lower = meas - margin;
    if (upperTol >= 40) {
        w.upper = teach + 2 * upperTol;
        margin = 100;
    } else {
        w.upper = teach + 40;
        margin = 60;
    }
    if (meas > w.upper) w.upper = meas + margin;
    return w;
}

void RollGraph::shiftHistory() {
    // Drops the oldest six values and moves the rest one sample down. The ranges overlap, which
    // std::copy allows because the destination starts before the source.
    std::copy(history_.begin() + kRollTraces, history_.end(), history_.begin());
    std::fill(history_.end() - kRollTraces, history_.end(), 0.0);
}

Tolerance RollGraph::tolerance(int upperBand, int lowerBand) const {
    return ToleranceOf(s_.live.measValue, upperBand, lowerBand);
}

void RollGraph::store(const Sample& s, const Shown& shown) {
    // Index 594, the start of the last sample. shiftHistory() must have run before, or the
    // previous sample is overwritten. The six slots follow the order of the colour and name
    // tables.
    double* newest = history_.data() + kRollTraces * (kRollSamples - 1);
    newest[0] = s.upper;
    newest[1] = s.lower;
    newest[2] = s.teach;
    newest[3] = s_.live.measValue;
    newest[4] = s.analog.b;
    newest[5] = s.analog.a;
    shown_ = shown;
}

void RollGraph::show() {
    // Nothing to draw until a first sample has been stored.
    if (!shown_) return;
    const Shown& s = *shown_;
    if (s.readOuts && s.standard) {
        WriteToleranceReadOuts(main_, s.slope, s.upperTol, s.lowerTol);
        ColourValueReadOuts(main_, s.tolerance);
    } else if (s.readOuts) {
        ColourValueReadOut(main_.NUMValueMm, main_.TEXTTolValueMm, s.tolerance);
    }
    GraphWidget* roll = main_.GRAPHRaw;
    roll->setStripChart(kRollTraces, kRollSamples + 1);
    roll->setStripReversed(true);
    // The toggle is read at drawing time, but the window is the newest sample's, so older samples
    // may fall outside it.
    if (zoomed_)
        roll->setAxisRange(GraphWidget::LeftYAxis, s.zoom.lower, s.zoom.upper);
    else
        roll->setAxisRange(GraphWidget::LeftYAxis, 0, s.pixels);
    for (int t = 0; t < kRollTraces; ++t)
        roll->setTraceColor(t + 1, QColor(QRgb(kTraceColours[t])));
    // The chart shows the history and nothing else: a screen holds one point
    // more than the history, which would otherwise keep a stale sample.
    roll->clearStrip();
    roll->plotStrip(history_.data(), kRollSamples);
}

void RollGraph::sampleV303() {
    const ParameterBlock& p0 = s_.params.std0;
    const int pixels = s_.identity.pixelCount;
    const AnalogTraces analog = analogOutTraces(p0.word[word::AnalogOutMode], pixels);
    const uint16_t hw = p0.word[word::HardwareMode];
    const bool fromSensor = hw == 1 || hw == 3;
    // In hardware modes 1 and 3 one live tolerance serves both sides, in place of the two from the
    // parameter block.
    const int upperTol = fromSensor ? s_.live.hwTolerance : p0.word[word::UpperTolerance];
    const int lowerTol = fromSensor ? s_.live.hwTolerance : p0.word[word::LowerTolerance];
    const int teach = p0.word[word::TeachValue];
    int upperBand = int16_t(teach + upperTol), lowerBand = int16_t(teach - lowerTol);
    Window zoom = zoomWindow(teach, upperTol, lowerTol, s_.live.measValue);
    shiftHistory();
    // Has to come before store(): the traces and the tolerance verdict both use the clipped band.
    Limit(upperBand, lowerBand, zoom.upper, zoom.lower, pixels);
    store({upperBand, lowerBand, int16_t(teach), analog},
          {true, Get32(s_.params.std1, word::UmSlope), upperTol, lowerTol,
           tolerance(upperBand, lowerBand), zoom, pixels});
}

void RollGraph::sampleCL() {
    const ParameterBlock& p0 = s_.params.cl0;
    const int pixels = s_.identity.pixelCount;
    const AnalogTraces analog = analogOutTraces(p0.word[word::AnalogOutMode], pixels);
    // Here the tolerances come from the parameter block whatever the hardware mode.
    const int upperTol = p0.word[word::UpperTolerance], lowerTol = p0.word[word::LowerTolerance];
    const int teach = p0.word[word::TeachValue];
    shiftHistory();
    int upperBand = int16_t(teach + upperTol), lowerBand = int16_t(teach - lowerTol);
    if (upperBand > pixels) upperBand = pixels;
    Window zoom = zoomWindow(teach, upperTol, lowerTol, s_.live.measValue);
    Limit(upperBand, lowerBand, zoom.upper, zoom.lower, pixels);
    store({upperBand, lowerBand, int16_t(teach), analog},
          {false, 0, upperTol, lowerTol, tolerance(upperBand, lowerBand), zoom, pixels});
}

void RollGraph::addSample() {
    if (s_.identity.evaluationFamily == 3)
        sampleCL();
    else
        sampleV303();
}

void RollGraph::addRecordedSample() {
    addSample();
    // Both samplers end in store(), so shown_ is set here. The next measurement stores a new
    // Shown, whose flag is true again.
    shown_->readOuts = false;
}

} // namespace kvor::views
