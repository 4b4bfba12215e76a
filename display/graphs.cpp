/*
 * Turns the latest live values into the main panel's picture of the sensor line: numbers,
 * tolerance colours, a shaded bar and plotted curves. The two bar entry points read different
 * parameter layouts and differ in how they choose the position and limit the tolerance band, then
 * meet in the same helpers. Both take live, identity and params as they stand, so these must be up
 * to date before a call. The curve functions draw arrays handed in by the caller, and the data
 * graph adds shared line arrays to them.
 */
#include "graphs.h"

#include "graph_widget.h"
#include "live_values.h"
#include "parameter_sets.h"
#include "sensor_identity.h"
#include "ui.h"

namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kDarkGreen = 0x008000;
constexpr int kThick = 2;

QColor Rgb(uint32_t rgb) { return QColor(QRgb(rgb)); }

// The sum is taken in unsigned 32-bit arithmetic and the halving drops the fraction: edges 101 and
// 104 give 205 / 2 = 102.
int Midpoint() { return int((uint32_t(live.leftEdge) + live.rightEdge) / 2); }

// Evaluated position for evaluation modes 2 and above.
int WidthPosition() { return live.leftEdge == 0 || live.rightEdge == 0 ? 1 : Midpoint(); }

// The analog-value read-out follows the analog output's mode.
void WriteAnalogValue(uint16_t mode) {
    switch (mode) {
    case 1: SetCtrlVal(PANEL, MAIN_NUMAnalog, int(live.maxValue)); break;
    case 2: SetCtrlVal(PANEL, MAIN_NUMAnalog, int(live.minValue)); break;
    // Each operand becomes a signed int before the subtraction, so a maximum below the minimum
    // gives a negative difference.
    case 3: SetCtrlVal(PANEL, MAIN_NUMAnalog, int(live.maxValue) - int(live.minValue)); break;
    default: SetCtrlVal(PANEL, MAIN_NUMAnalog, int(live.measValue)); break;
    }
}

void WriteToleranceReadOuts(uint32_t slope, int upper, int lower) {
    SetCtrlVal(PANEL, MAIN_NUMTolUpMm, ToleranceMillimetres(slope, upper));
    SetCtrlVal(PANEL, MAIN_NUMTolLoMm, ToleranceMillimetres(slope, lower));
}

void ColourValueReadOuts(bool outOfTolerance) {
    const uint32_t colour = outOfTolerance ? kRed : kDarkGreen;
    SetCtrlBgColor(PANEL, MAIN_NUMValue, colour);
    SetCtrlBgColor(PANEL, MAIN_NUMValueMm, colour);
}

// Cursors, the evaluated position and the shaded part of the line between
// the found edges, for the evaluation range of the parameter block p0.
void DrawBar(const ParameterBlock& p0, int position) {
    GraphWidget* bar = Graph(PANEL, MAIN_GRAPHBar);
    // Without a widget the drawing is skipped, but the output LEDs below are still updated.
    if (bar) {
        const uint16_t pixels = identity.pixelCount;
        bar->setAxisRange(GraphWidget::XAxis, 1, pixels);
        bar->setCursorPosition(2, p0.word[word::EvalBegin], 0.75);
        bar->setCursorPosition(3, p0.word[word::EvalEnd], 0.75);
        // Clearing first removes the previous frame's rectangle, so a frame without edges leaves
        // the bar unshaded.
        bar->deleteAllPlots();
        // The order matters because later limits win. With evaluationLow at 0, a position of 0
        // becomes 1, and an evaluationHigh beyond the pixel count still ends at the last pixel.
        if (position < identity.evaluationLow) position = identity.evaluationLow;
        if (position > identity.evaluationHigh) position = identity.evaluationHigh;
        if (position == 0) position = 1;
        if (position > pixels) position = pixels;
        bar->setCursorPosition(1, position, 0.75);
        const QColor red = Rgb(kRed);
        // A single edge divides the line in two and the level comparison picks the part to shade:
        // from the edge to evaluationHigh when A is below B, otherwise from pixel 1 to the edge.
        if (live.edgeCount == 1) {
            if (live.sideLevelA < live.sideLevelB)
                bar->plotRectangle(live.leftEdge, 0.25, identity.evaluationHigh, 1.0, red, red);
            else
                bar->plotRectangle(1, 0.25, live.leftEdge, 1.0, red, red);
        } else if (live.edgeCount >= 2) {
            bar->plotRectangle(live.leftEdge, 0.25, live.rightEdge, 1.0, red, red);
        }
    }
    // outputState works as two bits: 1 lights the first LED, 2 the second, 3 both, and other
    // values neither.
    SetCtrlVal(PANEL, MAIN_LEDOut1, live.outputState == 1 || live.outputState == 3 ? 1 : 0);
    SetCtrlVal(PANEL, MAIN_LEDOut2, live.outputState == 2 || live.outputState == 3 ? 1 : 0);
}

void WriteCommonReadOuts(const ParameterBlock& p0) {
    SetCtrlVal(PANEL, MAIN_NUMLeftEdge, int(live.leftEdge));
    SetCtrlVal(PANEL, MAIN_NUMRightEdge, int(live.rightEdge));
    SetCtrlVal(PANEL, MAIN_NUMMax, int(live.maxValue));
    SetCtrlVal(PANEL, MAIN_NUMMin, int(live.minValue));
    WriteAnalogValue(p0.word[word::AnalogOutMode]);
    // In other power modes the slider is left as it is.
    if (p0.word[word::PowerMode] == 1) SetCtrlVal(PARA2, PARA2_SLIDEpower, int(live.actualPower));
}

// Both x and y16 must hold at least kVideoSamples elements, since no length is passed. The samples
// are widened to double because plotXY is given both axes in that type.
void PlotCurve(GraphWidget* g, const double* x, const uint16_t* y16, uint32_t colour,
               GraphWidget::LineStyle style, int thickness) {
    double y[kVideoSamples];
    for (int i = 0; i < kVideoSamples; ++i) y[i] = y16[i];
    g->plotXY(x, y, kVideoSamples, Rgb(colour), style, thickness);
}

} // namespace

void PlotVIDEOBarGraphV303() {
    const ParameterBlock& p0 = params.std0;
    SetCtrlVal(PANEL, MAIN_NUMValue, int(live.measValue));
    WriteCommonReadOuts(p0);

    int position;
    switch (p0.word[word::EvalMode]) {
    // Modes 0 and 1 follow the left or right edge only for family 1; other families use the
    // midpoint between the edges.
    case 0: position = identity.evaluationFamily == 1 ? live.leftEdge : Midpoint(); break;
    case 1: position = identity.evaluationFamily == 1 ? live.rightEdge : Midpoint(); break;
    default: position = WidthPosition(); break;
    }

    const uint16_t hw = p0.word[word::HardwareMode];
    // In hardware modes 1 and 3 the tolerance reported in the live values replaces both stored
    // ones, making the band symmetric: teach 500 with hwTolerance 20 gives 480 to 520.
    const bool fromSensor = hw == 1 || hw == 3;
    const int upperTol = fromSensor ? live.hwTolerance : p0.word[word::UpperTolerance];
    const int lowerTol = fromSensor ? live.hwTolerance : p0.word[word::LowerTolerance];
    const int teach = p0.word[word::TeachValue];
    const int upper = teach + upperTol, lower = teach - lowerTol; // not limited to the line

    SetCtrlVal(PANEL, MAIN_NUMValueMm, double(live.measValueUm) / 1000.0);
    // The slope comes from the second parameter block, unlike the tolerances.
    WriteToleranceReadOuts(Get32(params.std1, word::UmSlope), upperTol, lowerTol);
    // The limits themselves count as inside: with a band of 480 to 520, 520 is green and 521 red.
    ColourValueReadOuts(live.measValue > upper || live.measValue < lower);
    DrawBar(p0, position);
}

void PlotVIDEOBarGraphCL() {
    const ParameterBlock& p0 = params.cl0;
    WriteCommonReadOuts(p0);

    // The test is reversed from the standard layout: here family 2 takes the midpoint and other
    // families take the edge.
    const bool peak = identity.evaluationFamily == 2;
    int position;
    switch (p0.word[word::EvalMode]) {
    case 0: position = peak ? Midpoint() : live.leftEdge; break;
    case 1: position = peak ? Midpoint() : live.rightEdge; break;
    default: position = WidthPosition(); break;
    }

    const int upperTol = p0.word[word::UpperTolerance], lowerTol = p0.word[word::LowerTolerance];
    const int teach = p0.word[word::TeachValue];
    int upper = int16_t(teach + upperTol), lower = int16_t(teach - lowerTol);
    // Here the band is held to 1..pixelCount before the colour is chosen: teach 20 with a lower
    // tolerance of 50 gives -30, which becomes 1.
    if (upper > identity.pixelCount) upper = identity.pixelCount;
    if (lower < 1) lower = 1;
    ColourValueReadOuts(live.measValue > upper || live.measValue < lower);

    SetCtrlVal(PANEL, MAIN_NUMValue, int(live.measValue));
    SetCtrlVal(PANEL, MAIN_NUMValueMm, double(live.measValueUm) / 1000.0);
    WriteToleranceReadOuts(Get32(params.cl1, word::UmSlope), upperTol, lowerTol);
    DrawBar(p0, position);
}

void PlotVIDEOCurve(const uint16_t* profile, const uint16_t* thresholdLine, const double* xScale) {
    GraphWidget* g = Graph(PANEL, MAIN_GRAPHVideo);
    if (!g) return;
    g->deleteAllPlots();
    PlotCurve(g, xScale, profile, kRed, GraphWidget::Solid, kThick);
    PlotCurve(g, xScale, thresholdLine, kDarkGreen, GraphWidget::Solid, kThick);
}

void PlotDATACurve(const uint16_t* profile, const double* xIndex) {
    GraphWidget* g = Graph(PANEL, MAIN_GRAPHData);
    if (!g) return;
    g->deleteAllPlots();
    PlotCurve(g, xIndex, profile, kRed, GraphWidget::Solid, kThick);
    // The trigger, tolerance and teach arrays are shared and read as they stand, so they must be
    // filled before this call.
    PlotCurve(g, xIndex, TriggerThresholdLine, 0x808080, GraphWidget::Solid, kThick);
    PlotCurve(g, xIndex, UpperToleranceLine, kDarkGreen, GraphWidget::Solid, kThick);
    PlotCurve(g, xIndex, LowerToleranceLine, kDarkGreen, GraphWidget::Solid, kThick);
    PlotCurve(g, xIndex, TeachLine, 0x000000, GraphWidget::Dashed, 1);
}

// Comparing each control with the same value shows one graph and hides the other two, so they
// cannot overlap.
void ShowSharedGraph(SharedGraph graph) {
    SetCtrlVisible(PANEL, MAIN_GRAPHRaw, graph == GRAPH_ROLL);
    SetCtrlVisible(PANEL, MAIN_GRAPHVideo, graph == GRAPH_VIDEO);
    SetCtrlVisible(PANEL, MAIN_GRAPHData, graph == GRAPH_DATA);
}
