// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter controls' slots: immediate feedback while the user edits
// the pages and the evaluation range — corrections of inputs that would put a
// limit outside the pixel range, the dependent read-outs, band lines, cursors,
// dimming and visibility, and the redraw of the video or data graph when a
// threshold moves. No slot talks to the sensor. Right-click help is the help
// view's.
#pragma once

#include "protocol/session.h"
#include "views/bar_graph.h"
#include "views/forms.h"
#include "views/panel_binding.h"
#include "views/profile_graphs.h"

namespace kvor::views {

class ParameterControls {
  public:
    ParameterControls(protocol::Session& session, BarGraph& bar, ProfileGraphs& profiles,
                      PanelBinding& binding, Forms& forms);

    // The Calib page in the locked look (the lock starts set).
    void showLockedCalibration();

    // Set while the calibration inputs are locked: the slope input dimmed,
    // the X-FLASH write button hidden and dimmed.
    bool calibrationLock = true;

    // Para1 page.
    void hardwareModeChosen();
    void analogModeChosen();
    void upperToleranceEdited();
    void lowerToleranceEdited();
    // Para2 page.
    void videoThresholdMoved();
    void powerModeChosen();
    void triggerThresholdEdited();
    void teachValueEdited();
    // Calib page: a right double click on its caption.
    void calibrationCaptionDoubleClicked();
    // Main panel: the evaluation range.
    void evaluationBeginEdited();
    void evaluationEndEdited();

  private:
    uint32_t slopeOf(core::Layout layout) const;
    void setEvalWord(int word, int value);

    protocol::Session& s_;
    BarGraph& bar_;
    ProfileGraphs& profiles_;
    PanelBinding& binding_;
    Forms& forms_;
};

// The calibration controls locked (slope input dimmed, X-FLASH write button
// hidden and dimmed) or in the unlocked look.
void ShowCalibrationLock(Ui::CalibPage& calib, bool locked);

} // namespace kvor::views
