// Moves the parameter blocks between the ParameterStore and the controls of
// the pages, the main panel and the connection dialog, and refreshes what the
// main panel derives from them.
#pragma once

#include "core/parameter_sets.h"
#include "protocol/session.h"
#include "views/bar_graph.h"

namespace kvor::views {

class PanelBinding {
  public:
    PanelBinding(protocol::Session& session, BarGraph& bar);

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

  private:
    void pagesToBlocks(core::Layout layout);
    void blocksToPages(core::Layout layout);
    void refreshMainPanel(const core::ParameterBlock& p0, const core::ParameterBlock& p1);

    protocol::Session& s_;
    BarGraph& bar_;
};

// The analog-output indicators of the main panel (value, maximum, minimum,
// reset button) and the dimming of both tolerance inputs.
void ShowAnalogIndicators(bool visible);
void SetToleranceInputsDimmed(bool dimmed);

// Item values of the drop-downs whose values are not their positions.
void InitParameterControls();

} // namespace kvor::views
