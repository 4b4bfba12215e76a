// The parameter controls' handlers: immediate feedback while the user edits
// the pages and the evaluation range — corrections of inputs that would put a
// limit outside the pixel range, the dependent read-outs, band lines, cursors,
// dimming and visibility, and the redraw of the video or data graph when a
// threshold moves. No handler talks to the sensor. Right-click help comes
// through the help table's right-click hook, not through these handlers.
#pragma once

#include "protocol/session.h"
#include "views/bar_graph.h"
#include "views/profile_graphs.h"

namespace kvor::views {

class ParameterControls {
  public:
    ParameterControls(protocol::Session& session, BarGraph& bar, ProfileGraphs& profiles);

    // Registers every handler below for its control.
    void registerHandlers();
    // The Calib page in the locked look (the lock starts set).
    void showLockedCalibration();

    // Set while the calibration inputs are locked: the slope input dimmed,
    // the X-FLASH write button hidden and dimmed.
    bool calibrationLock = true;

    // Para1 page.
    int CC_DROPhardware(int panel, int control, int event);
    int CC_DROPanaMode(int panel, int control, int event);
    int CC_NEDITToleranceUP(int panel, int control, int event);
    int CC_NEDITToleranceLO(int panel, int control, int event);
    // Para2 page.
    int CC_SLIDEVideoThreshold(int panel, int control, int event);
    int CC_DROPpowermode(int panel, int control, int event);
    int CC_NUMTriggThreshold(int panel, int control, int event);
    int CC_NEDITTeach(int panel, int control, int event);
    // Calib page.
    int CC_TEXTcalibrate(int panel, int control, int event);
    // Main panel: the evaluation range.
    int CC_NEDITEdgeLeft(int panel, int control, int event);
    int CC_NEDITEdgeRight(int panel, int control, int event);

  private:
    uint32_t slopeOf(core::Layout layout) const;
    void setEvalWord(int word, int value);

    protocol::Session& s_;
    BarGraph& bar_;
    ProfileGraphs& profiles_;
};

// The calibration controls locked (slope input dimmed, X-FLASH write button
// hidden and dimmed) or in the unlocked look.
void ShowCalibrationLock(bool locked);

} // namespace kvor::views
