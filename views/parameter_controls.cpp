// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/parameter_controls.h"

#include "ui/control_events.h"
#include "ui/widget_values.h"
#include "views/live_display.h"

#include <QComboBox>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <cstdint>

namespace kvor::views {

using namespace core;
using namespace ui;

// Answers the user's changes to single controls between two fills of the pages. A handler reads
// its control, corrects the value where a limit applies, writes it back and updates what depends
// on it, such as a read-out, a threshold line or a cursor of the bar picture. New values stay in
// the controls until PanelBinding reads the pages into the blocks, except for evaluation-range
// corrections, which go into both layouts at once. Calibration has a lock that a double-click
// toggles, and this function makes the widgets match the state it is given.
void ShowCalibrationLock(Ui::CalibPage& calib, bool locked) {
    calib.NUMslope->setEnabled(!locked);
    setShown(calib.WriteXFLASH, !locked);
    calib.WriteXFLASH->setEnabled(!locked);
}

// The connections carry no receiver object, so Qt does not cut them when this object goes; it has
// to live as long as the controls can send.
ParameterControls::ParameterControls(protocol::Session& session, BarGraph& bar,
                                     ProfileGraphs& profiles, PanelBinding& binding, Forms& forms)
    : s_(session), bar_(bar), profiles_(profiles), binding_(binding), forms_(forms) {
    const Ui::Para1Page& p1 = forms.para1.ui;
    const Ui::Para2Page& p2 = forms.para2.ui;
    const Ui::MainPanel& main = forms.main.ui;
    QObject::connect(p1.DROPhardware, &QComboBox::activated, [this](int) { hardwareModeChosen(); });
    QObject::connect(p1.DROPanaMode, &QComboBox::activated, [this](int) { analogModeChosen(); });
    QObject::connect(p1.NEDITToleranceUP, &QSpinBox::valueChanged,
                     [this](int) { upperToleranceEdited(); });
    QObject::connect(p1.NEDITToleranceLO, &QSpinBox::valueChanged,
                     [this](int) { lowerToleranceEdited(); });
    QObject::connect(p2.SLIDEVideoThreshold, &QSlider::valueChanged,
                     [this](int) { videoThresholdMoved(); });
    QObject::connect(p2.DROPpowermode, &QComboBox::activated, [this](int) { powerModeChosen(); });
    QObject::connect(p2.NUMTriggThreshold, &QSpinBox::valueChanged,
                     [this](int) { triggerThresholdEdited(); });
    QObject::connect(p2.NEDITTeach, &QSpinBox::valueChanged, [this](int) { teachValueEdited(); });
    QObject::connect(ControlEvents::of(forms.calib.ui.TEXTcalibrate),
                     &ControlEvents::rightDoubleClicked,
                     [this] { calibrationCaptionDoubleClicked(); });
    QObject::connect(main.NEDITEdgeLeft, &QSpinBox::valueChanged,
                     [this](int) { evaluationBeginEdited(); });
    QObject::connect(main.NEDITEdgeRight, &QSpinBox::valueChanged,
                     [this](int) { evaluationEndEdited(); });
}

// Sets flag and widgets together, so that the next right double-click on the caption unlocks.
void ParameterControls::showLockedCalibration() {
    calibrationLock = true;
    ShowCalibrationLock(forms_.calib.ui, true);
}

uint32_t ParameterControls::slopeOf(Layout layout) const {
    return Get32(s_.params.Block(layout, 1), word::UmSlope);
}

// An evaluation-range correction also goes into PARA0 of both layouts.
void ParameterControls::setEvalWord(int w, int value) {
    s_.params.std0.word[w] = uint16_t(value);
    s_.params.cl0.word[w] = uint16_t(value);
}

void ParameterControls::hardwareModeChosen() {
    const int mode = currentValue(forms_.para1.ui.DROPhardware);
    binding_.setToleranceInputsDimmed(mode == 1 || mode == 3);
}

void ParameterControls::analogModeChosen() {
    binding_.showAnalogIndicators(currentValue(forms_.para1.ui.DROPanaMode) > 0);
}

void ParameterControls::powerModeChosen() {
    forms_.para2.ui.SLIDEpower->setEnabled(currentValue(forms_.para2.ui.DROPpowermode) != 1);
}

// The tolerances work against the set-point held in the block of the layout
// in effect. A set-point at or beyond the end of the line leaves no room for
// an upper tolerance, and one of 0 none for a lower one: such corrections stop
// at 0 instead of going negative.
void ParameterControls::upperToleranceEdited() {
    QSpinBox* input = forms_.para1.ui.NEDITToleranceUP;
    const Layout layout = s_.layout();
    const int teach = s_.params.Block(layout, 0).word[word::TeachValue];
    const int pixels = s_.identity.pixelCount;
    int v = input->value();
    // Keeps the upper limit on the line: with 5000 pixels, a set-point of 4000 and an input of
    // 1500, the sum 5500 is too large and the input becomes 999, which puts the limit at 4999. An
    // input of 1000 passes, as a sum equal to the pixel count is allowed.
    if (teach + v > pixels) v = std::max(0, pixels - teach - 1);
    // A quiet write: it does not raise valueChanged and call this handler again.
    setValue(input, v);
    // The CL layout leaves the upper read-out as the last page fill set it.
    if (layout == Layout::Standard)
        setValue(forms_.main.ui.NUMTolUpMm, ToleranceMillimetres(slopeOf(layout), v));
}

void ParameterControls::lowerToleranceEdited() {
    QSpinBox* input = forms_.para1.ui.NEDITToleranceLO;
    const Layout layout = s_.layout();
    const int teach = s_.params.Block(layout, 0).word[word::TeachValue];
    int v = input->value();
    // With a set-point of 200 an input of 250 becomes 199, while 200 itself passes.
    if (v > teach) v = std::max(0, teach - 1);
    setValue(input, v);
    setValue(forms_.main.ui.NUMTolLoMm, ToleranceMillimetres(slopeOf(layout), v));
}

void ParameterControls::videoThresholdMoved() {
    const int v = forms_.para2.ui.SLIDEVideoThreshold->value();
    // The threshold line changes at once, the block word not until the pages are read.
    s_.params.lines.videoThreshold = VideoThresholdValue(s_.identity.videoFullScale, uint16_t(v));
    profiles_.show(GRAPH_VIDEO);
    profiles_.PlotVIDEOCurve();
}

void ParameterControls::triggerThresholdEdited() {
    s_.params.lines.triggerThreshold = uint16_t(forms_.para2.ui.NUMTriggThreshold->value());
    profiles_.show(GRAPH_DATA);
    profiles_.PlotDATACurve();
}

// The band lines follow the new set-point with the standard tolerances in
// both layouts; they show at the next drawing of the data graph.
void ParameterControls::teachValueEdited() {
    QSpinBox* input = forms_.para2.ui.NEDITTeach;
    const int pixels = s_.identity.pixelCount;
    int v = input->value();
    if (v > pixels) v = pixels - 1;
    // This check comes after the upper one and so catches its result too: a pixel count of 0 gives
    // -1 there, and v ends at 1. The cast to uint16_t below thus never meets a negative number.
    if (v < 1) v = 1;
    setValue(input, v);
    const uint16_t teach = uint16_t(v);
    const ParameterBlock& p0 = s_.params.std0;
    BandLines& lines = s_.params.lines;
    lines.teach = teach;
    lines.upperTolerance = UpperLimit(teach, p0.word[word::UpperTolerance], uint16_t(pixels));
    lines.lowerTolerance = LowerLimit(teach, p0.word[word::LowerTolerance]);
}

void ParameterControls::evaluationBeginEdited() {
    QSpinBox* input = forms_.main.ui.NEDITEdgeLeft;
    const int lowest = s_.identity.evaluationLow, highest = s_.identity.evaluationHigh;
    int v = input->value();
    if (v < lowest) {
        v = lowest;
        // Only a corrected value is written to the blocks here, not an input that was within the
        // range.
        setEvalWord(word::EvalBegin, v);
    }
    if (v > highest) {
        // One below the top leaves room for the end of the range: with a highest of 4000 an input
        // of 4500 becomes 3999, while 4000 itself passes. The max covers a highest of 0.
        v = std::max(0, highest - 1);
        setEvalWord(word::EvalBegin, v);
    }
    setValue(input, v);
    bar_.moveCursor(2, v, 1.0);
}

void ParameterControls::evaluationEndEdited() {
    QSpinBox* input = forms_.main.ui.NEDITEdgeRight;
    const int lowest = s_.identity.evaluationLow, highest = s_.identity.evaluationHigh;
    int v = input->value();
    if (v > highest) {
        v = highest;
        setEvalWord(word::EvalEnd, v);
    }
    if (v < lowest) {
        // Mirrors the begin with one above the lowest. The cap stops a lowest of 65535 from giving
        // 65536, which setEvalWord would store as 0.
        v = std::min(int(UINT16_MAX), lowest + 1);
        setEvalWord(word::EvalEnd, v);
    }
    setValue(input, v);
    bar_.moveCursor(3, v, 1.0);
}

void ParameterControls::calibrationCaptionDoubleClicked() {
    calibrationLock = !calibrationLock;
    ShowCalibrationLock(forms_.calib.ui, calibrationLock);
}

} // namespace kvor::views
