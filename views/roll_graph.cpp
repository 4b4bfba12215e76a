#include "views/roll_graph.h"

#include "ui/graph_widget.h"
#include "ui/widget_values.h"
#include "views/live_display.h"

#include <QAbstractButton>

#include <algorithm>

namespace kvor::views {

using namespace core;
using namespace ui;

namespace {

constexpr uint32_t kTraceColours[kRollTraces] = {0x008000, 0x008000, 0x000000,
                                                 0xFF0000, 0xFF0000, 0xFF0000};

void Limit(int& upperBand, int& lowerBand, int& zoomUpper, int& zoomLower, int pixels) {
    if (upperBand > pixels - 1) upperBand = pixels - 1;
    if (lowerBand < 1) lowerBand = 1;
    if (zoomUpper > pixels - 1) zoomUpper = pixels - 1;
    if (zoomLower < 1) zoomLower = 1;
}

uint32_t ToleranceColour(bool outside) { return outside ? 0xFF0000 : 0x008000; }

} // namespace

RollGraph::RollGraph(protocol::Session& session, Ui::MainPanel& main)
    : s_(session), main_(main), zoomed_(main.TOGGButtonZoom->isChecked()) {
    QObject::connect(main.TOGGButtonZoom, &QAbstractButton::toggled,
                     [this](bool on) { setZoomed(on); });
}

void RollGraph::setUp() {
    GraphWidget* roll = main_.GRAPHRaw;
    roll->setStripChart(kRollTraces, kRollSamples + 1);
    roll->setStripReversed(true);
    roll->setAxisRange(GraphWidget::LeftYAxis, 0, s_.identity.pixelCount);
}

void RollGraph::applyTraceSettings() {
    GraphWidget* roll = main_.GRAPHRaw;
    roll->setStripChart(kRollTraces, roll->pointsPerScreen());
    for (int t = 0; t < kRollTraces; ++t)
        roll->setTraceColor(t + 1, QColor(QRgb(kTraceColours[t])));
}

RollGraph::AnalogTraces RollGraph::analogOutTraces(uint16_t mode, int pixels) const {
    const LiveValues& live = s_.live;
    const int meas = int16_t(live.measValue), max = int16_t(live.maxValue);
    const int min = int16_t(live.minValue);
    switch (mode) {
    case 0: return {meas, meas};
    case 1: return {max, meas};
    case 2: return {meas, live.minValue == pixels - 1 ? 1 : min};
    case 3: return {max, min};
    default: return {1, int16_t(pixels - 1)};
    }
}

// The automatic y range: twice the tolerance around the teach value (or
// 40 pixels for small tolerances), widened to take in a value outside it.
RollGraph::Window RollGraph::zoomWindow(int teach, int upperTol, int lowerTol, int meas) {
    Window w;
    int margin;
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
    std::copy(history_.begin() + kRollTraces, history_.end(), history_.begin());
    std::fill(history_.end() - kRollTraces, history_.end(), 0.0);
}

bool RollGraph::outside(int upperBand, int lowerBand) const {
    return s_.live.measValue > upperBand || s_.live.measValue < lowerBand;
}

void RollGraph::store(const Sample& s, const Shown& shown) {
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
    if (!shown_) return;
    const Shown& s = *shown_;
    if (s.standard) {
        WriteToleranceReadOuts(main_, s.slope, s.upperTol, s.lowerTol);
        ColourValueReadOuts(main_, s.outside);
    } else {
        setBackground(main_.NUMValueMm, ToleranceColour(s.outside));
    }
    GraphWidget* roll = main_.GRAPHRaw;
    roll->setStripChart(kRollTraces, kRollSamples + 1);
    roll->setStripReversed(true);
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
    const int upperTol = fromSensor ? s_.live.hwTolerance : p0.word[word::UpperTolerance];
    const int lowerTol = fromSensor ? s_.live.hwTolerance : p0.word[word::LowerTolerance];
    const int teach = p0.word[word::TeachValue];
    int upperBand = int16_t(teach + upperTol), lowerBand = int16_t(teach - lowerTol);
    Window zoom = zoomWindow(teach, upperTol, lowerTol, s_.live.measValue);
    shiftHistory();
    Limit(upperBand, lowerBand, zoom.upper, zoom.lower, pixels);
    store({upperBand, lowerBand, int16_t(teach), analog},
          {true, Get32(s_.params.std1, word::UmSlope), upperTol, lowerTol,
           outside(upperBand, lowerBand), zoom, pixels});
}

void RollGraph::sampleCL() {
    const ParameterBlock& p0 = s_.params.cl0;
    const int pixels = s_.identity.pixelCount;
    const AnalogTraces analog = analogOutTraces(p0.word[word::AnalogOutMode], pixels);
    const int upperTol = p0.word[word::UpperTolerance], lowerTol = p0.word[word::LowerTolerance];
    const int teach = p0.word[word::TeachValue];
    shiftHistory();
    int upperBand = int16_t(teach + upperTol), lowerBand = int16_t(teach - lowerTol);
    if (upperBand > pixels) upperBand = pixels;
    Window zoom = zoomWindow(teach, upperTol, lowerTol, s_.live.measValue);
    Limit(upperBand, lowerBand, zoom.upper, zoom.lower, pixels);
    store({upperBand, lowerBand, int16_t(teach), analog},
          {false, 0, upperTol, lowerTol, outside(upperBand, lowerBand), zoom, pixels});
}

void RollGraph::addSample() {
    if (s_.identity.evaluationFamily == 3)
        sampleCL();
    else
        sampleV303();
}

} // namespace kvor::views
