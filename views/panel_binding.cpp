#include "views/panel_binding.h"

#include "ui/ui.h"

#include <cstdint>
#include <iterator>

namespace kvor::views {

using namespace core;
using namespace ui;

namespace {

enum class Kind { Word, Slope, Offset };

// One control bound to one item. A word of -1: the layout has no such item.
struct Binding {
    int panel, control;
    int stdBlock, stdWord;
    int clBlock, clWord;
    Kind kind;
};

// In the order in which the pages are read.
constexpr Binding kBindings[] = {
    {PANEL, MAIN_NEDITEdgeLeft, 0, word::EvalBegin, 0, word::EvalBegin, Kind::Word},
    {PANEL, MAIN_NEDITEdgeRight, 0, word::EvalEnd, 0, word::EvalEnd, Kind::Word},
    {PARA1, PARA1_DROPanaMode, 0, word::AnalogOutMode, 0, word::AnalogOutMode, Kind::Word},
    {PARA1, PARA1_DROPzoomMode, 1, word::AnalogZoomMode, 0, word::ClAnalogZoomMode, Kind::Word},
    {PARA1, PARA1_DROPpolarity, 0, word::Polarity, 0, word::Polarity, Kind::Word},
    {PARA1, PARA1_DROPevalmode, 0, word::EvalMode, 0, word::EvalMode, Kind::Word},
    {PARA1, PARA1_NEDITToleranceUP, 0, word::UpperTolerance, 0, word::UpperTolerance, Kind::Word},
    {PARA1, PARA1_NEDITToleranceLO, 0, word::LowerTolerance, 0, word::LowerTolerance, Kind::Word},
    {PARA1, PARA1_DROPhardware, 0, word::HardwareMode, 0, -1, Kind::Word},
    {PARA1, PARA1_DROPaverage, 0, word::Average, 0, word::Average, Kind::Word},
    {PARA2, PARA2_DROPtrigmode, 0, word::TriggerMode, 0, word::TriggerMode, Kind::Word},
    {PARA2, PARA2_SLIDEpower, 0, word::Power, 0, word::Power, Kind::Word},
    {PARA2, PARA2_SLIDEVideoThreshold, 0, word::VideoThreshold, 0, word::ClVideoThreshold,
     Kind::Word},
    {PARA2, PARA2_DROPpowermode, 0, word::PowerMode, 0, word::PowerMode, Kind::Word},
    {PARA2, PARA2_NEDITTeach, 0, word::TeachValue, 0, word::TeachValue, Kind::Word},
    {PARA2, PARA2_NUMTriggThreshold, 1, word::TriggerThreshold, 1, -1, Kind::Word},
    {RECORDER, REC_DROPrs232mode, 1, word::Rs232Mode, 1, word::Rs232Mode, Kind::Word},
    {POPUP, POPUP_DROPBaudRate, 1, word::Rs232Baudrate, 1, word::Rs232Baudrate, Kind::Word},
    {CALIB, CALIB_BINSWopmode, 0, word::CcdOpMode, 0, -1, Kind::Word},
    {CALIB, CALIB_NUMoffset, 1, word::UmOffset, 1, word::UmOffset, Kind::Offset},
    {CALIB, CALIB_NUMslope, 1, word::UmSlope, 1, word::UmSlope, Kind::Slope},
};

constexpr int kAverageValues[] = {1, 2, 4, 8, 16, 32, 64, 128, 256};

} // namespace

void ShowAnalogIndicators(bool visible) {
    for (int c : {MAIN_NUMAnalog, MAIN_NUMMax, MAIN_NUMMin, MAIN_ButtonReset})
        SetCtrlVisible(PANEL, c, visible);
}

void SetToleranceInputsDimmed(bool dimmed) {
    SetCtrlDimmed(PARA1, PARA1_NEDITToleranceUP, dimmed);
    SetCtrlDimmed(PARA1, PARA1_NEDITToleranceLO, dimmed);
}

void InitParameterControls() {
    for (int i = 0; i < int(std::size(kAverageValues)); ++i)
        SetListItemValue(PARA1, PARA1_DROPaverage, i, kAverageValues[i]);
}

PanelBinding::PanelBinding(protocol::Session& session, BarGraph& bar) : s_(session), bar_(bar) {}

void PanelBinding::pagesToBlocks(Layout layout) {
    const bool cl = layout == Layout::CL;
    for (const Binding& b : kBindings) {
        const int w = cl ? b.clWord : b.stdWord;
        if (w < 0) continue;
        ParameterBlock& block = s_.params.Block(layout, cl ? b.clBlock : b.stdBlock);
        switch (b.kind) {
        case Kind::Word: block.word[w] = uint16_t(GetCtrlInt(b.panel, b.control)); break;
        case Kind::Offset: Set32(block, w, uint32_t(GetCtrlInt(b.panel, b.control))); break;
        case Kind::Slope:
            Set32(block, w, SlopeFromDisplay(GetCtrlDouble(b.panel, b.control)));
            break;
        }
    }
}

void PanelBinding::blocksToPages(Layout layout) {
    const bool cl = layout == Layout::CL;
    for (const Binding& b : kBindings) {
        const int w = cl ? b.clWord : b.stdWord;
        if (w < 0) continue;
        const ParameterBlock& block = s_.params.Block(layout, cl ? b.clBlock : b.stdBlock);
        switch (b.kind) {
        case Kind::Word: SetCtrlVal(b.panel, b.control, int(block.word[w])); break;
        case Kind::Offset: SetCtrlVal(b.panel, b.control, int(int32_t(Get32(block, w)))); break;
        case Kind::Slope: SetCtrlVal(b.panel, b.control, SlopeToDisplay(Get32(block, w))); break;
        }
    }
}

// What every page fill refreshes on the main panel from PARA0/PARA1 of one
// layout: tolerance read-outs, the bar graph and the analog-output group.
void PanelBinding::refreshMainPanel(const ParameterBlock& p0, const ParameterBlock& p1) {
    const uint32_t slope = Get32(p1, word::UmSlope);
    SetCtrlVal(PANEL, MAIN_NUMTolUpMm, ToleranceMillimetres(slope, p0.word[word::UpperTolerance]));
    SetCtrlVal(PANEL, MAIN_NUMTolLoMm, ToleranceMillimetres(slope, p0.word[word::LowerTolerance]));
    bar_.showParameters(s_.identity.pixelCount, p0);
    SetCtrlDimmed(PARA2, PARA2_SLIDEpower, p0.word[word::PowerMode] == 1);
    ShowAnalogIndicators(p0.word[word::AnalogOutMode] != 0);
}

void PanelBinding::GetPanelValues() {
    pagesToBlocks(Layout::Standard);
    ParameterStore& params = s_.params;
    const ParameterBlock& p0 = params.std0;
    const uint16_t teach = p0.word[word::TeachValue];
    params.lines.videoThreshold =
        VideoThresholdValue(s_.identity.videoFullScale, p0.word[word::VideoThreshold]);
    params.lines.triggerThreshold = params.std1.word[word::TriggerThreshold];
    params.lines.lowerTolerance = LowerLimit(teach, p0.word[word::LowerTolerance]);
    params.lines.upperTolerance =
        UpperLimit(teach, p0.word[word::UpperTolerance], s_.identity.pixelCount);
}

void PanelBinding::GetPanelValuesCL() {
    pagesToBlocks(Layout::CL);
    s_.params.lines.videoThreshold =
        VideoThresholdValue(s_.identity.videoFullScale, s_.params.cl0.word[word::ClVideoThreshold]);
}

void PanelBinding::SetPanelValues() {
    ParameterStore& params = s_.params;
    const uint16_t pixels = s_.identity.pixelCount;
    ApplyLimits(params, Layout::Standard, pixels);
    blocksToPages(Layout::Standard);
    const ParameterBlock& p0 = params.std0;
    const uint16_t teach = p0.word[word::TeachValue];
    params.lines.videoThreshold =
        VideoThresholdValue(s_.identity.videoFullScale, p0.word[word::VideoThreshold]);
    params.lines.upperTolerance = UpperLimit(teach, p0.word[word::UpperTolerance], pixels);
    params.lines.lowerTolerance = LowerLimit(teach, p0.word[word::LowerTolerance]);
    params.lines.triggerThreshold = params.std1.word[word::TriggerThreshold];
    params.lines.teach = teach;
    refreshMainPanel(p0, params.std1);
    const uint16_t hw = p0.word[word::HardwareMode];
    SetToleranceInputsDimmed(hw == 1 || hw == 3);
}

void PanelBinding::SetPanelValuesCL() {
    ParameterStore& params = s_.params;
    ApplyLimits(params, Layout::CL, s_.identity.pixelCount);
    blocksToPages(Layout::CL);
    params.lines.videoThreshold =
        VideoThresholdValue(s_.identity.videoFullScale, params.cl0.word[word::ClVideoThreshold]);
    refreshMainPanel(params.cl0, params.cl1);
    SetToleranceInputsDimmed(false);
}

void PanelBinding::readPages(Layout layout) {
    if (layout == Layout::CL)
        GetPanelValuesCL();
    else
        GetPanelValues();
}

void PanelBinding::fillPages(Layout layout) {
    if (layout == Layout::CL)
        SetPanelValuesCL();
    else
        SetPanelValues();
}

} // namespace kvor::views
