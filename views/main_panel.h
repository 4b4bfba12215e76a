// The main panel's own behaviour: the four page buttons that act as one
// radio group, and its close and resize events.
#pragma once

#include "protocol/session.h"
#include "views/paths.h"
#include "views/roll_graph.h"

namespace kvor::views {

class MainPanel {
  public:
    MainPanel(protocol::Session& session, Paths& paths, RollGraph& roll);

    void registerHandlers();

    // Close: the settings file is written, a running loop stops, the port
    // closes and the event loop ends. Resize: the roll graph's traces.
    int CC_PANEL(int panel, int control, int event);
    int CC_TOGGBTN_Para1(int panel, int control, int event);
    int CC_TOGGBTN_Para2(int panel, int control, int event);
    int CC_TOGGBTN_Recorder(int panel, int control, int event);
    int CC_TOGGBTN_Calib(int panel, int control, int event);

  private:
    protocol::Session& s_;
    Paths& paths_;
    RollGraph& roll_;
};

} // namespace kvor::views
