// SPDX-License-Identifier: GPL-3.0-or-later
// A quality engineer's statistics of a series of measured values, or of a
// time range of it: count, mean, standard deviation (n - 1), minimum,
// maximum, range, the share inside the tolerance band, the capability
// indices Cp = (upper - lower) / 6s and Cpk = min(upper - mean,
// mean - lower) / 3s, the drift (least-squares slope over time) and a
// histogram. What a series cannot give is "not available" (an empty
// optional; "—" in text, null in JSON, an empty CSV field): s, Cp and Cpk of
// one sample or of a constant series, the drift of a single point in time,
// everything of no sample, the band's numbers without a band.
//
// Mean and deviations are taken in two passes (the second corrects the
// mean's rounding), so a million samples of 500.0001 give s as exact as
// their spread allows; nothing is divided by zero.
#pragma once

#include "core/series_file.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kvor::core {

// The tolerance band, its limits inside.
struct Band {
    double lower = 0, upper = 0;
};

// Bin i counts the values in [from + i * width, from + (i + 1) * width); the
// last bin takes the maximum too.
struct Histogram {
    double from = 0, width = 1;
    std::vector<long long> counts;
};

struct Stats {
    std::size_t count = 0;
    std::optional<double> mean, standardDeviation, minimum, maximum, range;
    std::optional<double> inBand; // share of the samples inside the band, 0 to 1
    std::optional<double> cp, cpk;
    std::optional<double> slope; // value per unit of time (per second, or per sample)
    Histogram histogram;
};

constexpr double kWholeSeries = std::numeric_limits<double>::infinity();

// The statistics of the values whose time lies in [from, to]. A band with
// lower above upper is none. `bins` 0 chooses the histogram's bins: one per
// integer value for integers spanning fewer than ~log2(n) + 1 values,
// otherwise about log2(n) + 1 bins (at most 60), of whole widths for
// integers.
Stats ComputeStats(const std::vector<double>& time, const std::vector<double>& values,
                   std::optional<Band> band, double from = -kWholeSeries, double to = kWholeSeries,
                   int bins = 0);

// Statistics with what they are of, for text, JSON and CSV.
struct StatsReport {
    std::string label = "whole series"; // or "selection"
    std::string unit = "pixel";         // or "µm"
    TimeBase timeBase = TimeBase::Seconds;
    std::optional<double> from, to; // the range asked for; none: open
    std::optional<Band> band;
    std::optional<double> setPoint;
    Stats stats;
};

// A number for people: six significant digits, decimal point; "—" for none.
std::string StatsNumber(const std::optional<double>& value);
// The drift as the report gives it: per hour for seconds, per sample
// otherwise; and its unit ("pixel/h", "µm/sample").
std::optional<double> Drift(const StatsReport& report);
std::string DriftUnit(const StatsReport& report);

// "count: 1000\nmean: 505.123\n..." with the histogram's rows, UTF-8.
std::string StatsText(const StatsReport& report);
// One JSON object (no line end); `leading` members ("\"file\":\"x\",") go
// first.
std::string StatsJson(const StatsReport& report, const std::string& leading = "");
// A JSON string of UTF-8 text, quotes and control characters escaped.
std::string JsonQuoted(const std::string& text);
// A header line and one row per report.
std::string StatsCsv(const std::vector<StatsReport>& reports);

} // namespace kvor::core
