/*
 * Keeps a rolling history of recent measurements and redraws it as a six-trace strip chart. On
 * each call an entry point reads the tolerances and teach value, builds the band and zoom window,
 * shifts the history by one sample, limits the ranges to the line, colours the read-outs and
 * stores the new sample. RollHistory is the state both sensor layouts share, and each call
 * advances it by exactly one sample, so an extra call per frame would distort the time axis.
 */
#include "graphs.h"

#include "graph_widget.h"
#include "live_values.h"
#include "parameter_sets.h"
#include "sensor_identity.h"
#include "ui.h"

#include <cstring>

// Starts zeroed, so samples not yet measured plot as 0. Trace t of sample s sits at 6 * s + t:
// trace 4 of sample 98 is element 592.
double RollHistory[kRollSamples * kRollTraces];

namespace {

// Indexed by a trace's place within a sample, so the order must match the writes in StoreAndPlot:
// green for the band, black for teach, red for the measured and analog values.
constexpr uint32_t kTraceColours[kRollTraces] = {0x008000, 0x008000, 0x000000,
                                                 0xFF0000, 0xFF0000, 0xFF0000};

struct AnalogTraces {
    int a, b; // traces 6 and 5
};

AnalogTraces AnalogOutTraces(uint16_t mode, int pixels) {
    const int meas = int16_t(live.measValue), max = int16_t(live.maxValue);
    const int min = int16_t(live.minValue);
    switch (mode) {
    case 0: return {meas, meas};
    case 1: return {max, meas};
    // A minimum equal to the last index is drawn as 1 instead: with 1000 pixels, 999 becomes 1.
    case 2: return {meas, live.minValue == pixels - 1 ? 1 : min};
    case 3: return {max, min};
    default: return {1, int16_t(pixels - 1)};
    }
}

struct Window {
    int lower, upper;
};

// The automatic y range: twice the tolerance around the teach value (or
// 40 pixels for small tolerances), widened to take in a value outside it.
Window ZoomWindow(int teach, int upperTol, int lowerTol, int meas) {
    // The two sides are worked out separately, and margin is reused, so the lower check must
    // finish before the upper branch overwrites it. With teach 500, lower tolerance 50 and a value
    // of 380, the lower end starts at 400 and moves to 280. With upper tolerance 10 and a value of
    // 600, the upper end goes from 540 to 660.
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

void ShiftHistory() {
    // Source and destination overlap, which memmove allows and memcpy does not. The oldest sample
    // drops out and the last slot is cleared for the new one.
    std::memmove(RollHistory, RollHistory + kRollTraces,
                 sizeof(double) * kRollTraces * (kRollSamples - 1));
    for (int t = 0; t < kRollTraces; ++t) RollHistory[kRollTraces * (kRollSamples - 1) + t] = 0;
}

struct Sample {
    int upper, lower, teach;
    AnalogTraces analog;
};

void StoreAndPlot(const Sample& s, Window zoom, int pixels) {
    // Overwrites the last slot, so ShiftHistory must have run first or the previous sample would
    // be lost. Storing happens before the widget check, so the history advances even when nothing
    // can be drawn.
    double* newest = RollHistory + kRollTraces * (kRollSamples - 1);
    newest[0] = s.upper;
    newest[1] = s.lower;
    newest[2] = s.teach;
    newest[3] = live.measValue;
    newest[4] = s.analog.b;
    newest[5] = s.analog.a;

    GraphWidget* roll = Graph(PANEL, MAIN_GRAPHRaw);
    if (!roll) return;
    roll->setStripChart(kRollTraces, kRollSamples + 1);
    roll->setStripReversed(true);
    if (GetCtrlInt(PANEL, MAIN_TOGGButtonZoom))
        roll->setAxisRange(GraphWidget::LeftYAxis, zoom.lower, zoom.upper);
    else
        roll->setAxisRange(GraphWidget::LeftYAxis, 0, pixels);
    // The widget numbers its traces from 1, the colour table from 0.
    for (int t = 0; t < kRollTraces; ++t) roll->setTraceColor(t + 1, QColor(QRgb(kTraceColours[t])));
    roll->plotStrip(RollHistory, kRollSamples);
}

// Changes its arguments in place, cutting upper ends to pixels - 1 and lower ends to 1. With 1000
// pixels, an upper band of 1020 becomes 999.
void Limit(int& upperBand, int& lowerBand, Window& zoom, int pixels) {
    if (upperBand > pixels - 1) upperBand = pixels - 1;
    if (lowerBand < 1) lowerBand = 1;
    if (zoom.upper > pixels - 1) zoom.upper = pixels - 1;
    if (zoom.lower < 1) zoom.lower = 1;
}

bool Outside(int upperBand, int lowerBand) {
    return live.measValue > upperBand || live.measValue < lowerBand;
}

uint32_t ToleranceColour(bool outside) { return outside ? 0xFF0000 : 0x008000; }

} // namespace

void PlotRAWGraphV303() {
    const ParameterBlock& p0 = params.std0;
    const int pixels = identity.pixelCount;
    const AnalogTraces analog = AnalogOutTraces(p0.word[word::AnalogOutMode], pixels);
    const uint16_t hw = p0.word[word::HardwareMode];
    const bool fromSensor = hw == 1 || hw == 3;
    const int upperTol = fromSensor ? live.hwTolerance : p0.word[word::UpperTolerance];
    const int lowerTol = fromSensor ? live.hwTolerance : p0.word[word::LowerTolerance];
    const uint32_t slope = Get32(params.std1, word::UmSlope);
    SetCtrlVal(PANEL, MAIN_NUMTolUpMm, ToleranceMillimetres(slope, upperTol));
    SetCtrlVal(PANEL, MAIN_NUMTolLoMm, ToleranceMillimetres(slope, lowerTol));
    const int teach = p0.word[word::TeachValue];
    int upperBand = int16_t(teach + upperTol), lowerBand = int16_t(teach - lowerTol);
    // The zoom window is built from the raw tolerances and only then limited, so cutting the band
    // does not narrow the zoom.
    Window zoom = ZoomWindow(teach, upperTol, lowerTol, live.measValue);
    ShiftHistory();
    Limit(upperBand, lowerBand, zoom, pixels);
    // Uses the limited band, so after the bar graph has run this colour replaces the one it chose.
    const uint32_t colour = ToleranceColour(Outside(upperBand, lowerBand));
    SetCtrlBgColor(PANEL, MAIN_NUMValue, colour);
    SetCtrlBgColor(PANEL, MAIN_NUMValueMm, colour);
    StoreAndPlot({upperBand, lowerBand, int16_t(teach), analog}, zoom, pixels);
}

void PlotRAWGraphCL() {
    const ParameterBlock& p0 = params.cl0;
    const int pixels = identity.pixelCount;
    const AnalogTraces analog = AnalogOutTraces(p0.word[word::AnalogOutMode], pixels);
    const int upperTol = p0.word[word::UpperTolerance], lowerTol = p0.word[word::LowerTolerance];
    const int teach = p0.word[word::TeachValue];
    ShiftHistory();
    int upperBand = int16_t(teach + upperTol), lowerBand = int16_t(teach - lowerTol);
    if (upperBand > pixels) upperBand = pixels;
    Window zoom = ZoomWindow(teach, upperTol, lowerTol, live.measValue);
    Limit(upperBand, lowerBand, zoom, pixels);
    // Only the millimetre read-out is coloured here; the other value box keeps its colour from the
    // bar graph.
    SetCtrlBgColor(PANEL, MAIN_NUMValueMm, ToleranceColour(Outside(upperBand, lowerBand)));
    StoreAndPlot({upperBand, lowerBand, int16_t(teach), analog}, zoom, pixels);
}
