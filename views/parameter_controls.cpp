#include "views/parameter_controls.h"

#include "ui/ui.h"
#include "views/panel_binding.h"

#include <algorithm>
#include <cstdint>

namespace kvor::views {

using namespace core;
using namespace ui;

void ShowCalibrationLock(bool locked) {
    SetCtrlDimmed(CALIB, CALIB_NUMslope, locked);
    SetCtrlVisible(CALIB, CALIB_WriteXFLASH, !locked);
    SetCtrlDimmed(CALIB, CALIB_WriteXFLASH, locked);
}

ParameterControls::ParameterControls(protocol::Session& session, BarGraph& bar,
                                     ProfileGraphs& profiles)
    : s_(session), bar_(bar), profiles_(profiles) {}

void ParameterControls::showLockedCalibration() {
    calibrationLock = true;
    ShowCalibrationLock(true);
}

uint32_t ParameterControls::slopeOf(Layout layout) const {
    return Get32(s_.params.Block(layout, 1), word::UmSlope);
}

// An evaluation-range correction also goes into PARA0 of both layouts.
void ParameterControls::setEvalWord(int w, int value) {
    s_.params.std0.word[w] = uint16_t(value);
    s_.params.cl0.word[w] = uint16_t(value);
}

int ParameterControls::CC_DROPhardware(int panel, int control, int event) {
    if (event == EVENT_COMMIT) {
        const int mode = GetCtrlInt(panel, control);
        SetToleranceInputsDimmed(mode == 1 || mode == 3);
    }
    return 0;
}

int ParameterControls::CC_DROPanaMode(int panel, int control, int event) {
    if (event == EVENT_COMMIT) ShowAnalogIndicators(GetCtrlInt(panel, control) > 0);
    return 0;
}

int ParameterControls::CC_DROPpowermode(int panel, int control, int event) {
    if (event == EVENT_COMMIT)
        SetCtrlDimmed(PARA2, PARA2_SLIDEpower, GetCtrlInt(panel, control) == 1);
    return 0;
}

// The tolerances work against the set-point held in the block of the layout
// in effect. A set-point at or beyond the end of the line leaves no room for
// an upper tolerance, and one of 0 none for a lower one: such corrections stop
// at 0 instead of going negative.
int ParameterControls::CC_NEDITToleranceUP(int panel, int control, int event) {
    if (event != EVENT_VAL_CHANGED) return 0;
    const Layout layout = s_.layout();
    const int teach = s_.params.Block(layout, 0).word[word::TeachValue];
    const int pixels = s_.identity.pixelCount;
    int v = GetCtrlInt(panel, control);
    if (teach + v > pixels) v = std::max(0, pixels - teach - 1);
    SetCtrlVal(panel, control, v);
    // The CL layout leaves the upper read-out as the last page fill set it.
    if (layout == Layout::Standard)
        SetCtrlVal(PANEL, MAIN_NUMTolUpMm, ToleranceMillimetres(slopeOf(layout), v));
    return 0;
}

int ParameterControls::CC_NEDITToleranceLO(int panel, int control, int event) {
    if (event != EVENT_VAL_CHANGED) return 0;
    const Layout layout = s_.layout();
    const int teach = s_.params.Block(layout, 0).word[word::TeachValue];
    int v = GetCtrlInt(panel, control);
    if (v > teach) v = std::max(0, teach - 1);
    SetCtrlVal(panel, control, v);
    SetCtrlVal(PANEL, MAIN_NUMTolLoMm, ToleranceMillimetres(slopeOf(layout), v));
    return 0;
}

int ParameterControls::CC_SLIDEVideoThreshold(int panel, int control, int event) {
    if (event != EVENT_VAL_CHANGED) return 0;
    const int v = GetCtrlInt(panel, control);
    s_.params.lines.videoThreshold = VideoThresholdValue(s_.identity.videoFullScale, uint16_t(v));
    ShowSharedGraph(GRAPH_VIDEO);
    profiles_.PlotVIDEOCurve();
    return 0;
}

int ParameterControls::CC_NUMTriggThreshold(int panel, int control, int event) {
    if (event != EVENT_VAL_CHANGED) return 0;
    s_.params.lines.triggerThreshold = uint16_t(GetCtrlInt(panel, control));
    ShowSharedGraph(GRAPH_DATA);
    profiles_.PlotDATACurve();
    return 0;
}

// The band lines follow the new set-point with the standard tolerances in
// both layouts; they show at the next drawing of the data graph.
int ParameterControls::CC_NEDITTeach(int panel, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    const int pixels = s_.identity.pixelCount;
    int v = GetCtrlInt(panel, control);
    if (v > pixels) v = pixels - 1;
    if (v < 1) v = 1;
    SetCtrlVal(panel, control, v);
    const uint16_t teach = uint16_t(v);
    const ParameterBlock& p0 = s_.params.std0;
    BandLines& lines = s_.params.lines;
    lines.teach = teach;
    lines.upperTolerance = UpperLimit(teach, p0.word[word::UpperTolerance], uint16_t(pixels));
    lines.lowerTolerance = LowerLimit(teach, p0.word[word::LowerTolerance]);
    return 0;
}

int ParameterControls::CC_NEDITEdgeLeft(int panel, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    const int lowest = s_.identity.evaluationLow, highest = s_.identity.evaluationHigh;
    int v = GetCtrlInt(panel, control);
    if (v < lowest) {
        v = lowest;
        setEvalWord(word::EvalBegin, v);
    }
    if (v > highest) {
        v = std::max(0, highest - 1);
        setEvalWord(word::EvalBegin, v);
    }
    SetCtrlVal(panel, control, v);
    bar_.moveCursor(2, v, 1.0);
    return 0;
}

int ParameterControls::CC_NEDITEdgeRight(int panel, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    const int lowest = s_.identity.evaluationLow, highest = s_.identity.evaluationHigh;
    int v = GetCtrlInt(panel, control);
    if (v > highest) {
        v = highest;
        setEvalWord(word::EvalEnd, v);
    }
    if (v < lowest) {
        v = std::min(int(UINT16_MAX), lowest + 1);
        setEvalWord(word::EvalEnd, v);
    }
    SetCtrlVal(panel, control, v);
    bar_.moveCursor(3, v, 1.0);
    return 0;
}

int ParameterControls::CC_TEXTcalibrate(int, int, int event) {
    if (event == EVENT_RIGHT_DOUBLE_CLICK) {
        calibrationLock = !calibrationLock;
        ShowCalibrationLock(calibrationLock);
    }
    return 0;
}

void ParameterControls::registerHandlers() {
    using Handler = int (ParameterControls::*)(int, int, int);
    const struct {
        PanelId panel;
        int control;
        Handler handler;
    } handlers[] = {
        {PARA1, PARA1_NEDITToleranceLO, &ParameterControls::CC_NEDITToleranceLO},
        {PARA1, PARA1_DROPhardware, &ParameterControls::CC_DROPhardware},
        {PARA1, PARA1_DROPanaMode, &ParameterControls::CC_DROPanaMode},
        {PARA1, PARA1_NEDITToleranceUP, &ParameterControls::CC_NEDITToleranceUP},
        {PARA2, PARA2_SLIDEVideoThreshold, &ParameterControls::CC_SLIDEVideoThreshold},
        {PARA2, PARA2_DROPpowermode, &ParameterControls::CC_DROPpowermode},
        {PARA2, PARA2_NUMTriggThreshold, &ParameterControls::CC_NUMTriggThreshold},
        {PARA2, PARA2_NEDITTeach, &ParameterControls::CC_NEDITTeach},
        {CALIB, CALIB_TEXTcalibrate, &ParameterControls::CC_TEXTcalibrate},
        {PANEL, MAIN_NEDITEdgeLeft, &ParameterControls::CC_NEDITEdgeLeft},
        {PANEL, MAIN_NEDITEdgeRight, &ParameterControls::CC_NEDITEdgeRight},
    };
    for (const auto& h : handlers) SetCtrlHandler(h.panel, h.control, this, h.handler);
}

} // namespace kvor::views
