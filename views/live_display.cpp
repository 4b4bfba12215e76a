#include "views/live_display.h"

#include "ui/ui.h"

namespace kvor::views {

using namespace core;
using namespace ui;

namespace {
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kDarkGreen = 0x008000;
} // namespace

void WriteToleranceReadOuts(uint32_t slope, int upper, int lower) {
    SetCtrlVal(PANEL, MAIN_NUMTolUpMm, ToleranceMillimetres(slope, upper));
    SetCtrlVal(PANEL, MAIN_NUMTolLoMm, ToleranceMillimetres(slope, lower));
}

void ColourValueReadOuts(bool outOfTolerance) {
    const uint32_t colour = outOfTolerance ? kRed : kDarkGreen;
    SetCtrlBgColor(PANEL, MAIN_NUMValue, colour);
    SetCtrlBgColor(PANEL, MAIN_NUMValueMm, colour);
}

LiveDisplay::LiveDisplay(protocol::Session& session, BarGraph& bar) : s_(session), bar_(bar) {}

int LiveDisplay::midpoint() const {
    return int((uint32_t(s_.live.leftEdge) + s_.live.rightEdge) / 2);
}

// Evaluated position for evaluation modes 2 and above.
int LiveDisplay::widthPosition() const {
    return s_.live.leftEdge == 0 || s_.live.rightEdge == 0 ? 1 : midpoint();
}

// The analog-value read-out follows the analog output's mode.
void LiveDisplay::writeAnalogValue(uint16_t mode) {
    const LiveValues& live = s_.live;
    switch (mode) {
    case 1: SetCtrlVal(PANEL, MAIN_NUMAnalog, int(live.maxValue)); break;
    case 2: SetCtrlVal(PANEL, MAIN_NUMAnalog, int(live.minValue)); break;
    case 3: SetCtrlVal(PANEL, MAIN_NUMAnalog, int(live.maxValue) - int(live.minValue)); break;
    default: SetCtrlVal(PANEL, MAIN_NUMAnalog, int(live.measValue)); break;
    }
}

void LiveDisplay::writeCommonReadOuts(const ParameterBlock& p0) {
    const LiveValues& live = s_.live;
    SetCtrlVal(PANEL, MAIN_NUMLeftEdge, int(live.leftEdge));
    SetCtrlVal(PANEL, MAIN_NUMRightEdge, int(live.rightEdge));
    SetCtrlVal(PANEL, MAIN_NUMMax, int(live.maxValue));
    SetCtrlVal(PANEL, MAIN_NUMMin, int(live.minValue));
    writeAnalogValue(p0.word[word::AnalogOutMode]);
    if (p0.word[word::PowerMode] == 1) SetCtrlVal(PARA2, PARA2_SLIDEpower, int(live.actualPower));
}

void LiveDisplay::drawBarAndLamps(const ParameterBlock& p0, int position) {
    bar_.drawMeasurement(p0, position, s_.live, s_.identity);
    const uint16_t out = s_.live.outputState;
    SetCtrlVal(PANEL, MAIN_LEDOut1, out == 1 || out == 3 ? 1 : 0);
    SetCtrlVal(PANEL, MAIN_LEDOut2, out == 2 || out == 3 ? 1 : 0);
}

void LiveDisplay::PlotVIDEOBarGraphV303() {
    const ParameterBlock& p0 = s_.params.std0;
    const LiveValues& live = s_.live;
    SetCtrlVal(PANEL, MAIN_NUMValue, int(live.measValue));
    writeCommonReadOuts(p0);

    const bool edges = s_.identity.evaluationFamily == 1;
    int position;
    switch (p0.word[word::EvalMode]) {
    case 0: position = edges ? live.leftEdge : midpoint(); break;
    case 1: position = edges ? live.rightEdge : midpoint(); break;
    default: position = widthPosition(); break;
    }

    const uint16_t hw = p0.word[word::HardwareMode];
    const bool fromSensor = hw == 1 || hw == 3;
    const int upperTol = fromSensor ? live.hwTolerance : p0.word[word::UpperTolerance];
    const int lowerTol = fromSensor ? live.hwTolerance : p0.word[word::LowerTolerance];
    const int teach = p0.word[word::TeachValue];
    const int upper = teach + upperTol, lower = teach - lowerTol; // not limited to the line

    SetCtrlVal(PANEL, MAIN_NUMValueMm, double(live.measValueUm) / 1000.0);
    WriteToleranceReadOuts(Get32(s_.params.std1, word::UmSlope), upperTol, lowerTol);
    ColourValueReadOuts(live.measValue > upper || live.measValue < lower);
    drawBarAndLamps(p0, position);
}

void LiveDisplay::PlotVIDEOBarGraphCL() {
    const ParameterBlock& p0 = s_.params.cl0;
    const LiveValues& live = s_.live;
    writeCommonReadOuts(p0);

    const bool peak = s_.identity.evaluationFamily == 2;
    int position;
    switch (p0.word[word::EvalMode]) {
    case 0: position = peak ? midpoint() : live.leftEdge; break;
    case 1: position = peak ? midpoint() : live.rightEdge; break;
    default: position = widthPosition(); break;
    }

    const int upperTol = p0.word[word::UpperTolerance], lowerTol = p0.word[word::LowerTolerance];
    const int teach = p0.word[word::TeachValue];
    int upper = int16_t(teach + upperTol), lower = int16_t(teach - lowerTol);
    if (upper > s_.identity.pixelCount) upper = s_.identity.pixelCount;
    if (lower < 1) lower = 1;
    ColourValueReadOuts(live.measValue > upper || live.measValue < lower);

    SetCtrlVal(PANEL, MAIN_NUMValue, int(live.measValue));
    SetCtrlVal(PANEL, MAIN_NUMValueMm, double(live.measValueUm) / 1000.0);
    WriteToleranceReadOuts(Get32(s_.params.cl1, word::UmSlope), upperTol, lowerTol);
    drawBarAndLamps(p0, position);
}

void LiveDisplay::drawBar() {
    if (s_.identity.evaluationFamily == 3)
        PlotVIDEOBarGraphCL();
    else
        PlotVIDEOBarGraphV303();
}

} // namespace kvor::views
