#include "gui.h"

#include "graph_widget.h"
#include "graphs.h"
#include "live_values.h"
#include "panel_binding.h"
#include "parameter_sets.h"
#include "sensor_identity.h"
#include "ui.h"

#include <algorithm>
#include <cstdint>

bool calibrationLock = true;

namespace {

uint32_t SlopeOf(Layout layout) {
    return Get32(Block(layout, 1), word::UmSlope);
}

void ShowCalibrationLock(bool locked) {
    SetCtrlDimmed(CALIB, CALIB_NUMslope, locked);
    SetCtrlVisible(CALIB, CALIB_WriteXFLASH, !locked);
    SetCtrlDimmed(CALIB, CALIB_WriteXFLASH, locked);
}

// An evaluation-range correction also goes into PARA0 of both layouts.
void SetEvalWord(int w, int value) {
    params.std0.word[w] = uint16_t(value);
    params.cl0.word[w] = uint16_t(value);
}

void MoveBarCursor(int cursor, int x) {
    if (GraphWidget* bar = Graph(PANEL, MAIN_GRAPHBar)) bar->setCursorPosition(cursor, x, 1.0);
}

} // namespace

void GuiSetDefaults() {
    calibrationLock = true;
    ShowCalibrationLock(true);
}

// The controls below have nothing to do besides their right-click help, which
// the help table's hook shows before any handler runs; their handlers exist so
// that every parameter control has one, and ignore every event.
int CC_DROPevalmode(int, int, int) {
    return 0;
}
int CC_DROPpolarity(int, int, int) {
    return 0;
}
int CC_DROPaverage(int, int, int) {
    return 0;
}
int CC_DROPzoomMode(int, int, int) {
    return 0;
}
int CC_DROPtrigmode(int, int, int) {
    return 0;
}
int CC_SLIDEpower(int, int, int) {
    return 0;
}
int CC_BINSWopmode(int, int, int) {
    return 0;
}

int CC_DROPhardware(int panel, int control, int event) {
    if (event == EVENT_COMMIT) {
        const int mode = GetCtrlInt(panel, control);
        SetToleranceInputsDimmed(mode == 1 || mode == 3);
    }
    return 0;
}

int CC_DROPanaMode(int panel, int control, int event) {
    if (event == EVENT_COMMIT) {
        ShowAnalogIndicators(GetCtrlInt(panel, control) > 0);
    }
    return 0;
}

int CC_DROPpowermode(int panel, int control, int event) {
    if (event == EVENT_COMMIT)
        SetCtrlDimmed(PARA2, PARA2_SLIDEpower, GetCtrlInt(panel, control) == 1);
    return 0;
}

// The tolerances work against the set-point held in the block of the layout
// in effect. A set-point at or beyond the end of the line leaves no room for
// an upper tolerance, and one of 0 none for a lower one: such corrections stop
// at 0 instead of going negative.
int CC_NEDITToleranceUP(int panel, int control, int event) {
    if (event != EVENT_VAL_CHANGED) return 0;
    const Layout layout = LayoutInEffect();
    const int teach = Block(layout, 0).word[word::TeachValue];
    const int pixels = identity.pixelCount;
    int v = GetCtrlInt(panel, control);
    if (teach + v > pixels) v = std::max(0, pixels - teach - 1);
    SetCtrlVal(panel, control, v);
    // The CL layout leaves the upper read-out as the last page fill set it.
    if (layout == Layout::Standard)
        SetCtrlVal(PANEL, MAIN_NUMTolUpMm, ToleranceMillimetres(SlopeOf(layout), v));
    return 0;
}

int CC_NEDITToleranceLO(int panel, int control, int event) {
    if (event != EVENT_VAL_CHANGED) return 0;
    const Layout layout = LayoutInEffect();
    const int teach = Block(layout, 0).word[word::TeachValue];
    int v = GetCtrlInt(panel, control);
    if (v > teach) v = std::max(0, teach - 1);
    SetCtrlVal(panel, control, v);
    SetCtrlVal(PANEL, MAIN_NUMTolLoMm, ToleranceMillimetres(SlopeOf(layout), v));
    return 0;
}

int CC_SLIDEVideoThreshold(int panel, int control, int event) {
    if (event != EVENT_VAL_CHANGED) return 0;
    const int v = GetCtrlInt(panel, control);
    FillLine(VideoThresholdLine, VideoThresholdValue(identity.videoFullScale, uint16_t(v)));
    ShowSharedGraph(GRAPH_VIDEO);
    PlotVIDEOCurve(VideoProfile, VideoThresholdLine, VideoXScale);
    return 0;
}

int CC_NUMTriggThreshold(int panel, int control, int event) {
    if (event != EVENT_VAL_CHANGED) return 0;
    FillLine(TriggerThresholdLine, uint16_t(GetCtrlInt(panel, control)));
    ShowSharedGraph(GRAPH_DATA);
    PlotDATACurve(VideoProfile, DataXIndex);
    return 0;
}

// The band lines follow the new set-point with the standard tolerances in
// both layouts; they show at the next drawing of the data graph.
int CC_NEDITTeach(int panel, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    const int pixels = identity.pixelCount;
    int v = GetCtrlInt(panel, control);
    if (v > pixels) v = pixels - 1;
    if (v < 1) v = 1;
    SetCtrlVal(panel, control, v);
    const uint16_t teach = uint16_t(v);
    const ParameterBlock& p0 = params.std0;
    FillLine(TeachLine, teach);
    FillLine(UpperToleranceLine,
             UpperLimit(teach, p0.word[word::UpperTolerance], identity.pixelCount));
    FillLine(LowerToleranceLine, LowerLimit(teach, p0.word[word::LowerTolerance]));
    return 0;
}

int CC_NEDITEdgeLeft(int panel, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    const int lowest = identity.evaluationLow, highest = identity.evaluationHigh;
    int v = GetCtrlInt(panel, control);
    if (v < lowest) {
        v = lowest;
        SetEvalWord(word::EvalBegin, v);
    }
    if (v > highest) {
        v = std::max(0, highest - 1);
        SetEvalWord(word::EvalBegin, v);
    }
    SetCtrlVal(panel, control, v);
    MoveBarCursor(2, v);
    return 0;
}

int CC_NEDITEdgeRight(int panel, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    const int lowest = identity.evaluationLow, highest = identity.evaluationHigh;
    int v = GetCtrlInt(panel, control);
    if (v > highest) {
        v = highest;
        SetEvalWord(word::EvalEnd, v);
    }
    if (v < lowest) {
        v = std::min(int(UINT16_MAX), lowest + 1);
        SetEvalWord(word::EvalEnd, v);
    }
    SetCtrlVal(panel, control, v);
    MoveBarCursor(3, v);
    return 0;
}

int CC_TEXTcalibrate(int, int, int event) {
    if (event == EVENT_RIGHT_DOUBLE_CLICK) {
        calibrationLock = !calibrationLock;
        ShowCalibrationLock(calibrationLock);
    }
    return 0;
}

void RegisterParameterControlHandlers() {
    const struct {
        PanelId panel;
        int control;
        CtrlHandler handler;
    } handlers[] = {
        {PARA1, PARA1_DROPevalmode, CC_DROPevalmode},
        {PARA1, PARA1_NEDITToleranceLO, CC_NEDITToleranceLO},
        {PARA1, PARA1_DROPhardware, CC_DROPhardware},
        {PARA1, PARA1_DROPpolarity, CC_DROPpolarity},
        {PARA1, PARA1_DROPaverage, CC_DROPaverage},
        {PARA1, PARA1_DROPzoomMode, CC_DROPzoomMode},
        {PARA1, PARA1_DROPanaMode, CC_DROPanaMode},
        {PARA1, PARA1_NEDITToleranceUP, CC_NEDITToleranceUP},
        {PARA2, PARA2_SLIDEpower, CC_SLIDEpower},
        {PARA2, PARA2_SLIDEVideoThreshold, CC_SLIDEVideoThreshold},
        {PARA2, PARA2_DROPpowermode, CC_DROPpowermode},
        {PARA2, PARA2_NUMTriggThreshold, CC_NUMTriggThreshold},
        {PARA2, PARA2_NEDITTeach, CC_NEDITTeach},
        {PARA2, PARA2_DROPtrigmode, CC_DROPtrigmode},
        {CALIB, CALIB_BINSWopmode, CC_BINSWopmode},
        {CALIB, CALIB_TEXTcalibrate, CC_TEXTcalibrate},
        {PANEL, MAIN_NEDITEdgeLeft, CC_NEDITEdgeLeft},
        {PANEL, MAIN_NEDITEdgeRight, CC_NEDITEdgeRight},
    };
    for (const auto& h : handlers)
        SetCtrlHandler(h.panel, h.control, h.handler);
}
