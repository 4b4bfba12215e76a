// Drawing what the sensor reports: the bar picture of the line with its
// read-outs, the video profile, the data graph with the band lines, and the
// rolling graph of the last 100 measurements.
#pragma once

#include <cstdint>

// Read-outs, tolerance colours and the bar graph from LiveValues; for edge
// and peak sensors (standard layout) and for CL sensors.
void PlotVIDEOBarGraphV303();
void PlotVIDEOBarGraphCL();

// The video profile and the video-threshold line in the video graph.
void PlotVIDEOCurve(const uint16_t* profile, const uint16_t* thresholdLine, const double* xScale);
// The video profile with the trigger-threshold, tolerance and teach lines in
// the data graph.
void PlotDATACurve(const uint16_t* profile, const double* xIndex);

// One roll-graph update per measurement frame (after the bar graph).
void PlotRAWGraphV303();
void PlotRAWGraphCL();

// The last 100 samples of the six roll-graph traces, interleaved sample by
// sample; the newest sample is 594..599. Lives for the whole run.
constexpr int kRollSamples = 100;
constexpr int kRollTraces = 6;
extern double RollHistory[kRollSamples * kRollTraces];

// Shows one of the three graphs that share a place on the main panel.
enum SharedGraph { GRAPH_ROLL, GRAPH_VIDEO, GRAPH_DATA };
void ShowSharedGraph(SharedGraph graph);
