// SPDX-License-Identifier: GPL-3.0-or-later
// The video graph (the intensity profile along the line with the video
// threshold) and the data graph (the profile with the trigger-threshold,
// tolerance and teach lines). They share their place on the main panel with
// the roll graph; one of the three is shown at a time, and which one is this
// view's to say.
#pragma once

#include "protocol/session.h"
#include "views/forms.h"

namespace kvor::views {

enum SharedGraph { GRAPH_ROLL, GRAPH_VIDEO, GRAPH_DATA };

class ProfileGraphs {
  public:
    ProfileGraphs(protocol::Session& session, Ui::MainPanel& main);

    // The axes as the panel starts; both graphs hidden.
    void setUp();
    // After the identification: the video graph over 1 .. pixelCount, the
    // data graph over its 256 samples.
    void setAxes(uint16_t pixelCount);
    void setVideoXRange(uint16_t pixelCount);
    void setVideoYRange(uint16_t fullScale);
    void PlotVIDEOCurve();
    void PlotDATACurve();

    // The graph in the shared place, and its widget.
    void show(SharedGraph graph);
    SharedGraph shown() const { return shown_; }
    ui::GraphWidget* widget(SharedGraph graph) const;

  private:
    protocol::Session& s_;
    Ui::MainPanel& main_;
    SharedGraph shown_ = GRAPH_ROLL;
};

} // namespace kvor::views
