// SPDX-License-Identifier: GPL-3.0-or-later
// Moves the parameter blocks between the ParameterStore and the controls of
// the pages, the main panel and the connection dialog, and refreshes what the
// main panel derives from them.
#pragma once

#include "core/parameter_sets.h"
#include "protocol/session.h"
#include "views/bar_graph.h"
#include "views/forms.h"

#include <cstddef>
#include <variant>
#include <vector>

class QAbstractButton;
class QComboBox;
class QDoubleSpinBox;
class QSlider;
class QSpinBox;

namespace kvor::views {

class PanelBinding {
  public:
    PanelBinding(protocol::Session& session, BarGraph& bar, Forms& forms);

    // Pages -> standard blocks; refreshes the video-threshold,
    // trigger-threshold and tolerance band lines.
    void GetPanelValues();
    // Pages -> CL blocks; refreshes the video-threshold line only.
    void GetPanelValuesCL();
    // Corrects the standard blocks (limits) and shows them.
    void SetPanelValues();
    // Corrects the CL blocks and shows them.
    void SetPanelValuesCL();
    // The one pair for a layout.
    void readPages(core::Layout layout);
    void fillPages(core::Layout layout);

    // Values the user changed on the pages (and the evaluation range of the
    // main panel) that differ from what the pages were last filled with or
    // sent. Each such control is marked, and so is its page button, until
    // the pages are filled again (GET, identification, a file, the teach
    // read-back) or markSent. A value the program puts in is no edit.
    bool hasEdits() const;
    // The values shown went out (SEND, to any target): no edits.
    void markSent();
    // Follows the user's changes of the controls. Called once the views
    // that correct an input as it is changed are connected, so that the
    // corrected value counts.
    void watchEdits();

    // The analog-output indicators of the main panel (value, maximum,
    // minimum, reset button), and the dimming of both tolerance inputs.
    void showAnalogIndicators(bool visible);
    void setToleranceInputsDimmed(bool dimmed);

  private:
    // A control that holds one item.
    using Field = std::variant<QSpinBox*, QDoubleSpinBox*, QComboBox*, QSlider*, QAbstractButton*>;
    enum class Kind { Word, Slope, Offset };
    // One control bound to one item. A word of -1: the layout has no such item.
    struct Binding {
        Field field;
        int stdBlock, stdWord;
        int clBlock, clWord;
        Kind kind;
    };

    void pagesToBlocks(core::Layout layout);
    void blocksToPages(core::Layout layout);
    void refreshMainPanel(const core::ParameterBlock& p0, const core::ParameterBlock& p1);
    // What the controls show now counts as unedited.
    void forgetEdits();
    void userChanged(std::size_t index);
    void showEditMarks();

    protocol::Session& s_;
    BarGraph& bar_;
    Forms& forms_;
    std::vector<Binding> bindings_; // in the order in which the pages are read
    // Per binding: what it showed when last filled or sent, whether the user
    // changed it since, and the page button of its page (none on the main
    // panel). The connection dialog's baud rate is the link's setting and
    // is not watched.
    struct EditState {
        double unedited = 0;
        bool edited = false, watched = false;
        QAbstractButton* page = nullptr;
    };
    std::vector<EditState> edits_;
};

} // namespace kvor::views
