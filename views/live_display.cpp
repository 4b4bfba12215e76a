// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/live_display.h"

#include <QCoreApplication>

#include "ui/lamp_widget.h"
#include "ui/widget_values.h"

namespace kvor::views {

using namespace core;
using namespace ui;

namespace {
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kDarkGreen = 0x008000;
} // namespace

// Takes the tolerances as distances from the teach value, not the limits computed from them. Both
// are converted with the same slope.
void WriteToleranceReadOuts(Ui::MainPanel& main, uint32_t slope, int upper, int lower) {
    setValue(main.NUMTolUpMm, ToleranceMillimetres(slope, upper));
    setValue(main.NUMTolLoMm, ToleranceMillimetres(slope, lower));
}

// A value equal to a limit is still inside: with limits 490 and 520, both 490 and 520 are in
// tolerance, 489 is below and 521 above.
Tolerance ToleranceOf(int value, int upperLimit, int lowerLimit) {
    if (value > upperLimit) return Tolerance::Above;
    if (value < lowerLimit) return Tolerance::Below;
    return Tolerance::Inside;
}

// The colour tells only inside from outside; the text beside it says on which side the value lies.
void ColourValueReadOut(QDoubleSpinBox* readOut, QLabel* stateText, Tolerance state) {
    setBackground(readOut, state == Tolerance::Inside ? kDarkGreen : kRed);
    switch (state) {
    case Tolerance::Inside:
        stateText->setText(QCoreApplication::translate("LiveDisplay", "in tolerance"));
        break;
    case Tolerance::Above:
        stateText->setText(QCoreApplication::translate("LiveDisplay", "above tolerance"));
        break;
    case Tolerance::Below:
        stateText->setText(QCoreApplication::translate("LiveDisplay", "below tolerance"));
        break;
    }
}

// One state serves both read-outs, so the value and its millimetres cannot disagree in colour.
void ColourValueReadOuts(Ui::MainPanel& main, Tolerance state) {
    ColourValueReadOut(main.NUMValue, main.TEXTTolValue, state);
    ColourValueReadOut(main.NUMValueMm, main.TEXTTolValueMm, state);
}

LiveDisplay::LiveDisplay(protocol::Session& session, BarGraph& bar, Forms& forms)
    : s_(session), bar_(bar), main_(forms.main.ui), para2_(forms.para2.ui) {}

int LiveDisplay::midpoint() const {
    // Integer division drops the half: edges 101 and 104 give 102.
    return int((uint32_t(s_.live.leftEdge) + s_.live.rightEdge) / 2);
}

// Evaluated position for evaluation modes 2 and above.
int LiveDisplay::widthPosition() const {
    // With an edge of 0 there is no midpoint to show: edges 0 and 600 give position 1, not 300.
    return s_.live.leftEdge == 0 || s_.live.rightEdge == 0 ? 1 : midpoint();
}

// The analog-value read-out follows the analog output's mode.
void LiveDisplay::writeAnalogValue(uint16_t mode) {
    const LiveValues& live = s_.live;
    switch (mode) {
    case 1: setValue(main_.NUMAnalog, int(live.maxValue)); break;
    case 2: setValue(main_.NUMAnalog, int(live.minValue)); break;
    // Converted to int before subtracting, so the difference is a signed one.
    case 3: setValue(main_.NUMAnalog, int(live.maxValue) - int(live.minValue)); break;
    default: setValue(main_.NUMAnalog, int(live.measValue)); break;
    }
}

void LiveDisplay::writeCommonReadOuts(const ParameterBlock& p0) {
    const LiveValues& live = s_.live;
    setValue(main_.NUMLeftEdge, int(live.leftEdge));
    setValue(main_.NUMRightEdge, int(live.rightEdge));
    setValue(main_.NUMMax, int(live.maxValue));
    setValue(main_.NUMMin, int(live.minValue));
    writeAnalogValue(p0.word[word::AnalogOutMode]);
    // In the other power modes the slider is left as it is and not overwritten by the live value.
    if (p0.word[word::PowerMode] == 1) setValue(para2_.SLIDEpower, int(live.actualPower));
}

void LiveDisplay::drawBarAndLamps(const ParameterBlock& p0, int position) {
    bar_.drawMeasurement(p0, position, s_.live, s_.identity);
    const uint16_t out = s_.live.outputState;
    // States 1 and 2 light one lamp each and 3 lights both; with any other value both are off.
    setOn(main_.LEDOut1, out == 1 || out == 3);
    setOn(main_.LEDOut2, out == 2 || out == 3);
}

void LiveDisplay::PlotVIDEOBarGraphV303() {
    const ParameterBlock& p0 = s_.params.std0;
    const LiveValues& live = s_.live;
    setValue(main_.NUMValue, int(live.measValue));
    writeCommonReadOuts(p0);

    const bool edges = s_.identity.evaluationFamily == 1;
    int position;
    switch (p0.word[word::EvalMode]) {
    // Modes 0 and 1 follow a single edge only in evaluation family 1; otherwise they show the
    // midpoint without the check for zero edges that widthPosition() makes.
    case 0: position = edges ? live.leftEdge : midpoint(); break;
    case 1: position = edges ? live.rightEdge : midpoint(); break;
    default: position = widthPosition(); break;
    }

    const uint16_t hw = p0.word[word::HardwareMode];
    // In these two modes the live tolerance replaces both parameters, so the band is the same
    // width above and below the teach value.
    const bool fromSensor = hw == 1 || hw == 3;
    const int upperTol = fromSensor ? live.hwTolerance : p0.word[word::UpperTolerance];
    const int lowerTol = fromSensor ? live.hwTolerance : p0.word[word::LowerTolerance];
    const int teach = p0.word[word::TeachValue];
    // Teach value 500 with tolerances 20 and 10 gives 520 and 490. A teach value of 5 with a lower
    // tolerance of 10 gives -5, which is kept.
    const int upper = teach + upperTol, lower = teach - lowerTol; // not limited to the line

    setValue(main_.NUMValueMm, double(live.measValueUm) / 1000.0);
    WriteToleranceReadOuts(main_, Get32(s_.params.std1, word::UmSlope), upperTol, lowerTol);
    ColourValueReadOuts(main_, ToleranceOf(live.measValue, upper, lower));
    drawBarAndLamps(p0, position);
}

// Differs from the V303 variant in reading the cl blocks, in taking the tolerances from the
// parameters alone, and in keeping the limits on the line.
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
    // Limits the band to 1 up to the pixel count: with 1024 pixels, an upper limit of 1050 becomes
    // 1024, and a lower one of -5 becomes 1. Only the comparison uses the limited values; the
    // millimetre read-outs below take the tolerances as set.
    if (upper > s_.identity.pixelCount) upper = s_.identity.pixelCount;
    if (lower < 1) lower = 1;
    ColourValueReadOuts(main_, ToleranceOf(live.measValue, upper, lower));

    setValue(main_.NUMValue, int(live.measValue));
    setValue(main_.NUMValueMm, double(live.measValueUm) / 1000.0);
    WriteToleranceReadOuts(main_, Get32(s_.params.cl1, word::UmSlope), upperTol, lowerTol);
    drawBarAndLamps(p0, position);
}

// The entry point for a new set of live values: the evaluation family decides which parameter
// blocks and which rules for the limits apply. Either way the read-outs, bar and lamps are all
// written in one pass from s_.
void LiveDisplay::drawBar() {
    if (s_.identity.evaluationFamily == 3)
        PlotVIDEOBarGraphCL();
    else
        PlotVIDEOBarGraphV303();
}

} // namespace kvor::views
