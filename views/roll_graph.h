// SPDX-License-Identifier: GPL-3.0-or-later
// The roll graph: the last 100 measurements rolling across a strip chart of
// six traces (upper and lower tolerance limit, set-point, measured value and
// two analogue-output traces), with the automatic y range of the ZOOM toggle.
// Its legend names the traces; a click on an entry hides or shows that trace
// (its samples are still collected), and the LEGEND toggle shows or hides
// the whole legend.
#pragma once

#include "protocol/session.h"
#include "views/forms.h"
#include "views/live_display.h"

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
    // A sample of the data recorder: into the history like a measurement,
    // but the read-outs stay as the recorder's own drawing of the sample
    // left them.
    void addRecordedSample();

    // Which traces (1 .. 6) the chart draws, and whether it has a legend.
    void setTraceShown(int trace, bool shown);
    bool traceShown(int trace) const;
    void setLegendShown(bool shown);
    bool legendShown() const { return legendShown_; }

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
        Tolerance tolerance;    // the value against the tolerance band
        Window zoom;
        int pixels;
        bool readOuts = true; // the read-outs too (not for a recorder sample)
    };

    AnalogTraces analogOutTraces(uint16_t mode, int pixels) const;
    static Window zoomWindow(int teach, int upperTol, int lowerTol, int meas);
    void shiftHistory();
    void sampleV303();
    void sampleCL();
    void store(const Sample& sample, const Shown& shown);
    Tolerance tolerance(int upperBand, int lowerBand) const;
    void applyLegend();

    protocol::Session& s_;
    Ui::MainPanel& main_;
    std::array<double, kRollSamples * kRollTraces> history_{};
    std::optional<Shown> shown_;
    bool zoomed_ = false;
    std::array<bool, kRollTraces> traceShown_{true, true, true, true, true, true};
    bool legendShown_ = true;
};

} // namespace kvor::views
