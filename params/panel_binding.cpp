/*
 * Copies parameter values between the controls and the two parameter blocks of a layout, driven by
 * one table that gives each control its block and word in either layout. Both directions walk that
 * table, so a new row is read and shown without further code. Reading fills the blocks first and
 * then refills graph lines from them. Showing corrects the blocks first, then fills controls and
 * lines, then the main panel. The blocks, the sensor identity and the lines are shared state,
 * which the controls' edit handlers use too.
 */
#include "panel_binding.h"

#include "parameter_sets.h"
#include "sensor_identity.h"
#include "ui.h"
#include "graph_widget.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

// How an item is stored and converted: Word takes one 16-bit word, Offset a signed 32-bit number,
// Slope an unsigned 32-bit number that the control shows divided by 1024.
enum class Kind { Word, Slope, Offset };

// One control bound to one item. A word of -1: the layout has no such item.
struct Binding {
    int panel, control;
    int stdBlock, stdWord;
    // The word is tested before the block is looked up, so the block number beside a -1 has no
    // effect.
    int clBlock, clWord;
    Kind kind;
};

// In the order in which the pages are read.
const Binding kBindings[] = {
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

// Indexed by list position: the item at position 3 carries the value 8, and that value, not the
// position, is what the block's word holds.
const int kAverageValues[] = {1, 2, 4, 8, 16, 32, 64, 128, 256};

// No alpha byte is needed, since QColor built from a QRgb ignores it and is opaque.
constexpr uint32_t kGrey = 0xA0A0A0;

// Items the layout lacks are skipped, so their controls are not read and no word is written for
// them.
void PagesToBlocks(Layout layout) {
    const bool cl = layout == Layout::CL;
    for (const Binding& b : kBindings) {
        const int w = cl ? b.clWord : b.stdWord;
        if (w < 0) continue;
        ParameterBlock& block = Block(layout, cl ? b.clBlock : b.stdBlock);
        switch (b.kind) {
        // Keeps the low 16 bits only: 65537 would be stored as 1.
        case Kind::Word: block.word[w] = uint16_t(GetCtrlInt(b.panel, b.control)); break;
        // A negative offset survives as its two's complement: -1 is stored as 0xFFFFFFFF.
        case Kind::Offset: Set32(block, w, uint32_t(GetCtrlInt(b.panel, b.control))); break;
        case Kind::Slope:
            Set32(block, w, SlopeFromDisplay(GetCtrlDouble(b.panel, b.control)));
            break;
        }
    }
}

// A control without an item in this layout keeps what it showed before.
void BlocksToPages(Layout layout) {
    const bool cl = layout == Layout::CL;
    for (const Binding& b : kBindings) {
        const int w = cl ? b.clWord : b.stdWord;
        if (w < 0) continue;
        const ParameterBlock& block = Block(layout, cl ? b.clBlock : b.stdBlock);
        switch (b.kind) {
        case Kind::Word: SetCtrlVal(b.panel, b.control, int(block.word[w])); break;
        // The step through int32_t brings the sign back, so 0xFFFFFFFF shows as -1.
        case Kind::Offset: SetCtrlVal(b.panel, b.control, int(int32_t(Get32(block, w)))); break;
        case Kind::Slope: SetCtrlVal(b.panel, b.control, SlopeToDisplay(Get32(block, w))); break;
        }
    }
}

// What every page fill refreshes on the main panel from PARA0/PARA1 of one
// layout: tolerance read-outs, the bar graph and the analog-output group.
void RefreshMainPanel(const ParameterBlock& p0, const ParameterBlock& p1) {
    // Both blocks must belong to the same layout, because the slope from p1 scales the tolerances
    // from p0.
    const uint32_t slope = Get32(p1, word::UmSlope);
    const uint16_t pixels = identity.pixelCount;
    SetCtrlVal(PANEL, MAIN_NUMTolUpMm, ToleranceMillimetres(slope, p0.word[word::UpperTolerance]));
    SetCtrlVal(PANEL, MAIN_NUMTolLoMm, ToleranceMillimetres(slope, p0.word[word::LowerTolerance]));
    if (GraphWidget* bar = Graph(PANEL, MAIN_GRAPHBar)) {
        bar->setAxisRange(GraphWidget::XAxis, 1, pixels);
        // Cursors 2 and 3 mark the evaluation range; the edge handlers move the same two while the
        // user edits.
        bar->setCursorPosition(2, p0.word[word::EvalBegin], 0.75);
        bar->setCursorPosition(3, p0.word[word::EvalEnd], 0.75);
        bar->plotRectangle(0, 0, pixels, 1.0, QColor(QRgb(kGrey)), QColor(QRgb(kGrey)));
    }
    // Same rule as in CC_DROPpowermode: power mode 1 dims the slider. The two must stay in step.
    SetCtrlDimmed(PARA2, PARA2_SLIDEpower, p0.word[word::PowerMode] == 1);
    ShowAnalogIndicators(p0.word[word::AnalogOutMode] != 0);
}

} // namespace

void ShowAnalogIndicators(bool visible) {
    for (int c : {MAIN_NUMAnalog, MAIN_NUMMax, MAIN_NUMMin, MAIN_ButtonReset})
        SetCtrlVisible(PANEL, c, visible);
}

void SetToleranceInputsDimmed(bool dimmed) {
    SetCtrlDimmed(PARA1, PARA1_NEDITToleranceUP, dimmed);
    SetCtrlDimmed(PARA1, PARA1_NEDITToleranceLO, dimmed);
}

double SlopeToDisplay(unsigned int umSlope) { return double(umSlope) / 1024.0; }

// Fractions are cut off, not rounded: 1.5 gives 1536, and 0.0015 gives 1.536 and so 1. A value
// that came unchanged from SlopeToDisplay returns exactly, as a double holds any 32-bit number
// divided by 1024.
unsigned int SlopeFromDisplay(double shown) {
    const double v = std::trunc(shown * 1024.0);
    // Written as a negation so that NaN ends up as 0 too, along with zero and negative input.
    if (!(v > 0)) return 0;
    // Capped before the cast, because converting a double beyond the range of uint32_t is
    // undefined.
    return v >= 4294967295.0 ? 4294967295u : uint32_t(v);
}

void InitParameterControls() {
    for (int i = 0; i < int(std::size(kAverageValues)); ++i)
        SetListItemValue(PARA1, PARA1_DROPaverage, i, kAverageValues[i]);
}

// The blocks come first, since the lines are computed from the words just stored. The values are
// taken without ApplyLimits, and TeachLine is not refilled.
void GetPanelValues() {
    PagesToBlocks(Layout::Standard);
    const ParameterBlock& p0 = params.std0;
    const uint16_t teach = p0.word[word::TeachValue];
    FillLine(VideoThresholdLine,
             VideoThresholdValue(identity.videoFullScale, p0.word[word::VideoThreshold]));
    FillLine(TriggerThresholdLine, params.std1.word[word::TriggerThreshold]);
    FillLine(LowerToleranceLine, LowerLimit(teach, p0.word[word::LowerTolerance]));
    FillLine(UpperToleranceLine,
             UpperLimit(teach, p0.word[word::UpperTolerance], identity.pixelCount));
}

void GetPanelValuesCL() {
    PagesToBlocks(Layout::CL);
    FillLine(VideoThresholdLine,
             VideoThresholdValue(identity.videoFullScale, params.cl0.word[word::ClVideoThreshold]));
}

// The limits go first, so that controls, lines and read-outs all show the corrected words.
void SetPanelValues() {
    ApplyLimits(Layout::Standard, identity.pixelCount);
    BlocksToPages(Layout::Standard);
    const ParameterBlock& p0 = params.std0;
    const uint16_t teach = p0.word[word::TeachValue];
    FillLine(VideoThresholdLine,
             VideoThresholdValue(identity.videoFullScale, p0.word[word::VideoThreshold]));
    FillLine(UpperToleranceLine,
             UpperLimit(teach, p0.word[word::UpperTolerance], identity.pixelCount));
    FillLine(LowerToleranceLine, LowerLimit(teach, p0.word[word::LowerTolerance]));
    FillLine(TriggerThresholdLine, params.std1.word[word::TriggerThreshold]);
    FillLine(TeachLine, teach);
    RefreshMainPanel(p0, params.std1);
    // The same modes as in CC_DROPhardware, applied here to the stored word.
    const uint16_t hw = p0.word[word::HardwareMode];
    SetToleranceInputsDimmed(hw == 1 || hw == 3);
}

void SetPanelValuesCL() {
    ApplyLimits(Layout::CL, identity.pixelCount);
    BlocksToPages(Layout::CL);
    FillLine(VideoThresholdLine,
             VideoThresholdValue(identity.videoFullScale, params.cl0.word[word::ClVideoThreshold]));
    RefreshMainPanel(params.cl0, params.cl1);
    // This layout has no hardware-mode item, so any dimming left by a fill from the standard
    // blocks is lifted.
    SetToleranceInputsDimmed(false);
}
