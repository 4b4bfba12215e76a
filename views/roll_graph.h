// The roll graph: the last 100 measurements rolling across a strip chart of
// six traces (upper and lower tolerance limit, set-point, measured value and
// two analogue-output traces), with the automatic y range of the ZOOM toggle.
#pragma once

#include "protocol/session.h"
#include "views/forms.h"

#include <array>
#include <optional>

namespace kvor::views {

constexpr int kRollSamples = 100;
constexpr int kRollTraces = 6;

class RollGraph {
  public:
    RollGraph(protocol::Session& session, Ui::MainPanel& main);

    // The strip chart as the panel starts.
    void setUp();
    // Six traces and their colours (again after every resize of the panel).
    void applyTraceSettings();

    // One roll-graph update per measurement frame (after the bar graph), in
    // two halves: every frame goes into the history at once, and the strip
    // chart with its read-outs shows the newest at display rate.
    void addSample();
    void show();

    // The ZOOM toggle: the next drawing fits the y axis to the band.
    void setZoomed(bool zoomed) { zoomed_ = zoomed; }
    bool zoomed() const { return zoomed_; }

    // The last 100 samples of the six traces, interleaved sample by sample;
    // the newest sample is 594..599.
    const std::array<double, kRollSamples * kRollTraces>& RollHistory() const { return history_; }

  private:
    struct AnalogTraces {
        int a, b; // traces 6 and 5
    };
    struct Window {
        int lower, upper;
    };
    struct Sample {
        int upper, lower, teach;
        AnalogTraces analog;
    };
    // What the newest sample shows besides the traces.
    struct Shown {
        bool standard;          // the tolerance read-outs too (standard layout)
        uint32_t slope;         // um-Slope for the tolerance read-outs
        int upperTol, lowerTol; // in pixels
        bool outside;           // the value outside the tolerance band
        Window zoom;
        int pixels;
    };

    AnalogTraces analogOutTraces(uint16_t mode, int pixels) const;
    static Window zoomWindow(int teach, int upperTol, int lowerTol, int meas);
    void shiftHistory();
    void sampleV303();
    void sampleCL();
    void store(const Sample& sample, const Shown& shown);
    bool outside(int upperBand, int lowerBand) const;

    protocol::Session& s_;
    Ui::MainPanel& main_;
    std::array<double, kRollSamples * kRollTraces> history_{};
    std::optional<Shown> shown_;
    bool zoomed_ = false;
};

} // namespace kvor::views
