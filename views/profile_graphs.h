// The video graph (the intensity profile along the line with the video
// threshold) and the data graph (the profile with the trigger-threshold,
// tolerance and teach lines). They share their place on the main panel with
// the roll graph; one of the three is shown at a time.
#pragma once

#include "protocol/session.h"

namespace kvor::views {

enum SharedGraph { GRAPH_ROLL, GRAPH_VIDEO, GRAPH_DATA };
void ShowSharedGraph(SharedGraph graph);

class ProfileGraphs {
  public:
    explicit ProfileGraphs(protocol::Session& session);

    // The axes as the panel starts; both graphs hidden.
    void setUp();
    // After the identification: the video graph over 1 .. pixelCount, the
    // data graph over its 256 samples.
    void setAxes(uint16_t pixelCount);
    void setVideoXRange(uint16_t pixelCount);
    void setVideoYRange(uint16_t fullScale);

    void PlotVIDEOCurve();
    void PlotDATACurve();

  private:
    protocol::Session& s_;
};

} // namespace kvor::views
