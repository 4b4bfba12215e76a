// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/panel_binding.h"

#include "ui/edit_mark.h"
#include "ui/widget_values.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>

#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

namespace kvor::views {

using namespace core;
using namespace ui;

namespace {

// Copies parameters between the page controls and the blocks in the session, driven by a single
// table that names, for each control, its block and word in either layout. Reading writes the
// controls into the blocks and then derives limit lines for the graphs from them. Filling first
// corrects the blocks, then writes them to the controls and refreshes the main panel. A second
// list, parallel to the table, remembers what each control showed at the last fill or send;
// comparing with it tells whether the user has edited a value. Edits are followed only after
// watchEdits has run.
constexpr int kAverageValues[] = {1, 2, 4, 8, 16, 32, 64, 128, 256};

// Brings the value of any bound control to a double, so that one comparison and one transfer serve
// them all. A double holds each 32-bit integer exactly, so nothing is lost on the way.
struct ValueOf {
    double operator()(QSpinBox* w) const { return w->value(); }
    double operator()(QDoubleSpinBox* w) const { return w->value(); }
    // The item's value, not its position: with kAverageValues the fourth average item gives 8, not
    // 3.
    double operator()(QComboBox* w) const { return currentValue(w); }
    double operator()(QSlider* w) const { return w->value(); }
    double operator()(QAbstractButton* w) const { return w->isChecked() ? 1 : 0; }
};

// The reverse of ValueOf. It writes through the quiet setters of ui, so filling a page does not
// count as an edit by the user.
struct Show {
    double value;
    void operator()(QSpinBox* w) const { setValue(w, int(value)); }
    void operator()(QDoubleSpinBox* w) const { setValue(w, value); }
    void operator()(QComboBox* w) const { setCurrentValue(w, int(value)); }
    void operator()(QSlider* w) const { setValue(w, int(value)); }
    void operator()(QAbstractButton* w) const { setChecked(w, value != 0); }
};

struct WidgetOf {
    template <class W> QWidget* operator()(W* w) const { return w; }
};

} // namespace

PanelBinding::PanelBinding(protocol::Session& session, BarGraph& bar, Forms& forms)
    : s_(session), bar_(bar), forms_(forms) {
    const Ui::MainPanel& main = forms.main.ui;
    const Ui::Para1Page& p1 = forms.para1.ui;
    const Ui::Para2Page& p2 = forms.para2.ui;
    const Ui::CalibPage& calib = forms.calib.ui;
    // The columns are the control, block and word for the standard layout, block and word for CL,
    // and the kind of conversion. The block can differ too: the analogue zoom mode is in block 1
    // of the standard layout but in block 0 of CL. Beside a word of -1 the block number is not
    // used.
    bindings_ = {
        {main.NEDITEdgeLeft, 0, word::EvalBegin, 0, word::EvalBegin, Kind::Word},
        {main.NEDITEdgeRight, 0, word::EvalEnd, 0, word::EvalEnd, Kind::Word},
        {p1.DROPanaMode, 0, word::AnalogOutMode, 0, word::AnalogOutMode, Kind::Word},
        {p1.DROPzoomMode, 1, word::AnalogZoomMode, 0, word::ClAnalogZoomMode, Kind::Word},
        {p1.DROPpolarity, 0, word::Polarity, 0, word::Polarity, Kind::Word},
        {p1.DROPevalmode, 0, word::EvalMode, 0, word::EvalMode, Kind::Word},
        {p1.NEDITToleranceUP, 0, word::UpperTolerance, 0, word::UpperTolerance, Kind::Word},
        {p1.NEDITToleranceLO, 0, word::LowerTolerance, 0, word::LowerTolerance, Kind::Word},
        {p1.DROPhardware, 0, word::HardwareMode, 0, -1, Kind::Word},
        {p1.DROPaverage, 0, word::Average, 0, word::Average, Kind::Word},
        {p2.DROPtrigmode, 0, word::TriggerMode, 0, word::TriggerMode, Kind::Word},
        {p2.SLIDEpower, 0, word::Power, 0, word::Power, Kind::Word},
        {p2.SLIDEVideoThreshold, 0, word::VideoThreshold, 0, word::ClVideoThreshold, Kind::Word},
        {p2.DROPpowermode, 0, word::PowerMode, 0, word::PowerMode, Kind::Word},
        {p2.NEDITTeach, 0, word::TeachValue, 0, word::TeachValue, Kind::Word},
        {p2.NUMTriggThreshold, 1, word::TriggerThreshold, 1, -1, Kind::Word},
        {forms.recorder.ui.DROPrs232mode, 1, word::Rs232Mode, 1, word::Rs232Mode, Kind::Word},
        {forms.dialog.ui.DROPBaudRate, 1, word::Rs232Baudrate, 1, word::Rs232Baudrate, Kind::Word},
        {calib.BINSWopmode, 0, word::CcdOpMode, 0, -1, Kind::Word},
        {calib.NUMoffset, 1, word::UmOffset, 1, word::UmOffset, Kind::Offset},
        {calib.NUMslope, 1, word::UmSlope, 1, word::UmSlope, Kind::Slope},
    };
    // The average drop-down's items stand for these values, not positions.
    for (int i = 0; i < int(std::size(kAverageValues)); ++i)
        setItemValue(p1.DROPaverage, i, kAverageValues[i]);
    // edits_[i] belongs to bindings_[i], so the two must stay the same length; forgetEdits writes
    // through that index and needs the resize first. It also needs the item values set above, as
    // its snapshot is read from the controls.
    edits_.resize(bindings_.size());
    forgetEdits();
}

// Qt calls the slots of a signal in the order of their connection. A view that corrects an input
// and was connected earlier has therefore done so by the time userChanged reads the control.
void PanelBinding::watchEdits() {
    const std::pair<QWidget*, QAbstractButton*> pages[] = {
        {&forms_.para1, forms_.main.ui.TOGGBTN_Para1},
        {&forms_.para2, forms_.main.ui.TOGGBTN_Para2},
        {&forms_.recorder, forms_.main.ui.TOGGBTN_Recorder},
        {&forms_.calib, forms_.main.ui.TOGGBTN_Calib}};
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        EditState& e = edits_[i];
        // A repeated call must not connect a control twice.
        if (e.watched) continue;
        QWidget* control = std::visit(WidgetOf{}, bindings_[i].field);
        if (forms_.dialog.isAncestorOf(control)) continue;
        e.watched = true;
        for (auto [page, button] : pages)
            if (page->isAncestorOf(control)) e.page = button;
        // The changes a user makes: the quiet setters of the program make none.
        const auto changed = [this, i] { userChanged(i); };
        std::visit(
            [&](auto* w) {
                using W = std::remove_pointer_t<decltype(w)>;
                // activated comes only from the user's choice in the drop-down. toggled and
                // valueChanged also follow changes made by the program, which is why blocksToPages
                // has to use the quiet setters.
                if constexpr (std::is_same_v<W, QComboBox>)
                    QObject::connect(w, &QComboBox::activated, changed);
                else if constexpr (std::is_same_v<W, QAbstractButton>)
                    QObject::connect(w, &QAbstractButton::toggled, changed);
                else
                    QObject::connect(w, &W::valueChanged, changed);
            },
            bindings_[i].field);
    }
}

bool PanelBinding::hasEdits() const {
    for (const EditState& e : edits_)
        if (e.edited) return true;
    return false;
}

void PanelBinding::markSent() { forgetEdits(); }

void PanelBinding::forgetEdits() {
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        // Taken from the control and not from the block, so a value that the control limits or
        // rounds when it is filled does not later look like an edit.
        edits_[i].unedited = std::visit(ValueOf{}, bindings_[i].field);
        edits_[i].edited = false;
    }
    showEditMarks();
}

void PanelBinding::userChanged(std::size_t i) {
    // Going back to the old value undoes the edit: from 10 to 12 sets the flag, back to 10 clears
    // it. The comparison can be exact because both sides are read from the same control.
    edits_[i].edited = std::visit(ValueOf{}, bindings_[i].field) != edits_[i].unedited;
    showEditMarks();
}

void PanelBinding::showEditMarks() {
    QAbstractButton* const pages[] = {forms_.main.ui.TOGGBTN_Para1, forms_.main.ui.TOGGBTN_Para2,
                                      forms_.main.ui.TOGGBTN_Recorder,
                                      forms_.main.ui.TOGGBTN_Calib};
    // Worked out afresh from the flags of the whole list, since a page button stays marked until
    // the last edited control of its page is back at its old value.
    for (QAbstractButton* page : pages) {
        bool edited = false;
        for (const EditState& e : edits_) edited = edited || (e.page == page && e.edited);
        setPageMark(page, edited);
    }
    for (std::size_t i = 0; i < bindings_.size(); ++i)
        if (edits_[i].watched)
            setEditMark(std::visit(WidgetOf{}, bindings_[i].field), edits_[i].edited);
}

void PanelBinding::showAnalogIndicators(bool visible) {
    const Ui::MainPanel& main = forms_.main.ui;
    for (QWidget* w : {static_cast<QWidget*>(main.NUMAnalog), static_cast<QWidget*>(main.NUMMax),
                       static_cast<QWidget*>(main.NUMMin), static_cast<QWidget*>(main.ButtonReset)})
        setShown(w, visible);
}

void PanelBinding::setToleranceInputsDimmed(bool dimmed) {
    forms_.para1.ui.NEDITToleranceUP->setEnabled(!dimmed);
    forms_.para1.ui.NEDITToleranceLO->setEnabled(!dimmed);
}

void PanelBinding::pagesToBlocks(Layout layout) {
    const bool cl = layout == Layout::CL;
    for (const Binding& b : bindings_) {
        const int w = cl ? b.clWord : b.stdWord;
        // The layout lacks this item: the control is passed over and no block word changes.
        if (w < 0) continue;
        ParameterBlock& block = s_.params.Block(layout, cl ? b.clBlock : b.stdBlock);
        const double shown = std::visit(ValueOf{}, b.field);
        switch (b.kind) {
        case Kind::Word: block.word[w] = uint16_t(int(shown)); break;
        // An offset of -5 is stored as 0xFFFFFFFB and comes back as -5 through int32_t in
        // blocksToPages. The step through int is needed because converting a negative double
        // straight to an unsigned type is undefined.
        case Kind::Offset: Set32(block, w, uint32_t(int(shown))); break;
        case Kind::Slope: Set32(block, w, SlopeFromDisplay(shown)); break;
        }
    }
}

void PanelBinding::blocksToPages(Layout layout) {
    const bool cl = layout == Layout::CL;
    for (const Binding& b : bindings_) {
        const int w = cl ? b.clWord : b.stdWord;
        if (w < 0) continue;
        const ParameterBlock& block = s_.params.Block(layout, cl ? b.clBlock : b.stdBlock);
        double value = 0;
        switch (b.kind) {
        case Kind::Word: value = block.word[w]; break;
        case Kind::Offset: value = int32_t(Get32(block, w)); break;
        case Kind::Slope: value = SlopeToDisplay(Get32(block, w)); break;
        }
        std::visit(Show{value}, b.field);
    }
    // The pages show the blocks: nothing edited.
    forgetEdits();
}

// What every page fill refreshes on the main panel from PARA0/PARA1 of one
// layout: tolerance read-outs, the bar graph and the analog-output group.
void PanelBinding::refreshMainPanel(const ParameterBlock& p0, const ParameterBlock& p1) {
    const uint32_t slope = Get32(p1, word::UmSlope);
    Ui::MainPanel& main = forms_.main.ui;
    setValue(main.NUMTolUpMm, ToleranceMillimetres(slope, p0.word[word::UpperTolerance]));
    setValue(main.NUMTolLoMm, ToleranceMillimetres(slope, p0.word[word::LowerTolerance]));
    bar_.showParameters(s_.identity.pixelCount, p0);
    forms_.para2.ui.SLIDEpower->setEnabled(p0.word[word::PowerMode] != 1);
    showAnalogIndicators(p0.word[word::AnalogOutMode] != 0);
}

// The blocks are filled first because the lines are derived from them. The teach line is not
// touched here; SetPanelValues and ParameterControls::teachValueEdited set it.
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
    // Has to come first: pages, lines and main panel then show the corrected values and agree with
    // the blocks.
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
    setToleranceInputsDimmed(hw == 1 || hw == 3);
}

void PanelBinding::SetPanelValuesCL() {
    ParameterStore& params = s_.params;
    ApplyLimits(params, Layout::CL, s_.identity.pixelCount);
    blocksToPages(Layout::CL);
    params.lines.videoThreshold =
        VideoThresholdValue(s_.identity.videoFullScale, params.cl0.word[word::ClVideoThreshold]);
    refreshMainPanel(params.cl0, params.cl1);
    // CL has no hardware-mode word, so a dimming left by a standard sensor is lifted here.
    setToleranceInputsDimmed(false);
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
