// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics of a series against an independent computation: the
// textbook formulas in long double, written out here, on a few fixed series
// (a constant one, one entirely outside its band, one of a single sample);
// what is not available stays so ("—", null, an empty field) instead of a
// division by zero; a series far from zero keeps its small spread.
#include "core/series_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kvor::core;

// The expected figures, computed the plain way.
struct Expected {
    long double mean = 0, sd = 0, slope = 0;
    bool sdAvailable = false, slopeAvailable = false;
};

Expected Textbook(const std::vector<double>& t, const std::vector<double>& x) {
    Expected e;
    const auto n = (long double)x.size();
    long double sx = 0, st = 0, stt = 0, stx = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        st += t[i];
        stt += (long double)t[i] * t[i];
        stx += (long double)t[i] * x[i];
    }
    e.mean = sx / n;
    long double squares = 0;
    for (const double v : x) squares += (v - e.mean) * (v - e.mean);
    if (x.size() >= 2 && squares > 0) {
        e.sd = std::sqrt(squares / (n - 1));
        e.sdAvailable = true;
    }
    const long double denominator = n * stt - st * st;
    if (x.size() >= 2 && denominator != 0) {
        e.slope = (n * stx - st * sx) / denominator;
        e.slopeAvailable = true;
    }
    return e;
}

std::vector<double> Seconds(std::size_t n, double step) {
    std::vector<double> t(n);
    for (std::size_t i = 0; i < n; ++i) t[i] = double(i) * step;
    return t;
}

TEST(SeriesStats, AgreeWithTheTextbookFormulas) {
    const struct {
        const char* what;
        std::vector<double> x;
        std::optional<Band> band;
        double inBand; // the expected share
    } cases[] = {
        {"spread inside its band", {500, 502, 499, 503, 501, 498, 504, 500}, Band{495, 510}, 1},
        {"drifting, partly outside",
         {500, 501, 503, 504, 506, 507, 509, 511},
         Band{498, 506},
         5.0 / 8},
        {"every sample outside the band", {520, 524, 522, 530}, Band{490, 510}, 0},
        {"no band", {10.5, 11.25, 9.75}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> t = Seconds(c.x.size(), 0.5);
        const Stats s = ComputeStats(t, c.x, c.band);
        const Expected e = Textbook(t, c.x);
        ASSERT_TRUE(e.sdAvailable && e.slopeAvailable);
        EXPECT_EQ(s.count, c.x.size());
        EXPECT_NEAR(*s.mean, double(e.mean), 1e-12);
        EXPECT_NEAR(*s.standardDeviation, double(e.sd), 1e-12);
        EXPECT_EQ(*s.minimum, *std::min_element(c.x.begin(), c.x.end()));
        EXPECT_EQ(*s.maximum, *std::max_element(c.x.begin(), c.x.end()));
        EXPECT_EQ(*s.range, *s.maximum - *s.minimum);
        EXPECT_NEAR(*s.slope, double(e.slope), 1e-12);
        if (c.band) {
            const long double u = c.band->upper, l = c.band->lower;
            EXPECT_DOUBLE_EQ(*s.inBand, c.inBand);
            EXPECT_NEAR(*s.cp, double((u - l) / (6 * e.sd)), 1e-12);
            EXPECT_NEAR(*s.cpk, double(std::min(u - e.mean, e.mean - l) / (3 * e.sd)), 1e-12);
        } else {
            EXPECT_FALSE(s.inBand || s.cp || s.cpk);
        }
    }
}

// Every sample above the band: Cpk is negative, the share 0.
TEST(SeriesStats, OutsideTheBandGivesNegativeCpk) {
    const Stats s = ComputeStats({0, 1, 2, 3}, {520, 524, 522, 530}, Band{490, 510});
    EXPECT_EQ(*s.inBand, 0);
    EXPECT_LT(*s.cpk, 0);
    // The limits themselves are inside.
    EXPECT_EQ(*ComputeStats({0, 1}, {490, 510}, Band{490, 510}).inBand, 1);
}

// One sample, a constant series, no sample: nothing divided by zero; what
// cannot be had is not available, and says so as "—", null or empty.
TEST(SeriesStats, DegenerateSeriesLeaveOutWhatTheyCannotGive) {
    const Band band{490, 510};
    const Stats one = ComputeStats({3.5}, {505}, band);
    EXPECT_EQ(one.count, 1u);
    EXPECT_EQ(*one.mean, 505);
    EXPECT_EQ(*one.range, 0);
    EXPECT_EQ(*one.inBand, 1);
    EXPECT_FALSE(one.standardDeviation || one.cp || one.cpk || one.slope);

    // The mean of many equal values is that value, however it rounds.
    const std::vector<double> same(1000, 0.1);
    const Stats constant = ComputeStats(Seconds(1000, 0.01), same, Band{0, 1});
    EXPECT_EQ(*constant.mean, 0.1);
    EXPECT_FALSE(constant.standardDeviation || constant.cp || constant.cpk);
    EXPECT_EQ(*constant.slope, 0);
    ASSERT_EQ(constant.histogram.counts.size(), 1u);
    EXPECT_EQ(constant.histogram.counts[0], 1000);

    // Samples all at one time have no drift.
    EXPECT_FALSE(ComputeStats({2, 2, 2}, {1, 2, 3}, std::nullopt).slope);

    const Stats none = ComputeStats({}, {}, band);
    EXPECT_EQ(none.count, 0u);
    EXPECT_FALSE(none.mean || none.minimum || none.inBand);
    EXPECT_TRUE(none.histogram.counts.empty());

    StatsReport report;
    report.band = Band{0, 1};
    report.stats = constant;
    const std::string text = StatsText(report);
    for (const char* line : {"std deviation:      —\n", "Cp:                 —\n",
                             "Cpk:                —\n", "in band:            100 %\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    const std::string json = StatsJson(report);
    EXPECT_NE(json.find("\"standardDeviation\":null,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"cp\":null,\"cpk\":null,"), std::string::npos) << json;
    const std::string csv = StatsCsv({report});
    EXPECT_NE(csv.find(",0.1,,0.1,0.1,0,0,1,,1,,,0,pixel/h\n"), std::string::npos) << csv;
}

// A million samples far from zero: the spread survives the large mean
// (a one-pass sum of squares would lose it).
TEST(SeriesStats, LargeOffsetKeepsTheSpread) {
    const std::size_t n = 1'000'000;
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = 1e9 + double(i % 2);
    const Stats s = ComputeStats(Seconds(n, 0.001), x, std::nullopt);
    EXPECT_DOUBLE_EQ(*s.mean, 1e9 + 0.5);
    EXPECT_NEAR(*s.standardDeviation, std::sqrt(0.25 * double(n) / double(n - 1)), 1e-9);
}

// A time range takes the samples whose time lies in it, limits included;
// the drift is per hour in seconds, per sample for sample numbers.
TEST(SeriesStats, TimeRangeAndDriftUnit) {
    const std::vector<double> t = Seconds(10, 1.0);
    std::vector<double> x;
    for (const double v : t) x.push_back(500 + 0.01 * v);
    const Stats part = ComputeStats(t, x, std::nullopt, 2, 5);
    EXPECT_EQ(part.count, 4u);
    EXPECT_EQ(*part.minimum, 500.02);
    EXPECT_EQ(*part.maximum, 500.05);
    StatsReport r;
    r.stats = part;
    EXPECT_NEAR(*Drift(r), 36.0, 1e-9); // 0.01 per second
    EXPECT_EQ(DriftUnit(r), "pixel/h");
    r.timeBase = TimeBase::SampleNumber;
    r.unit = "µm";
    EXPECT_NEAR(*Drift(r), 0.01, 1e-12);
    EXPECT_EQ(DriftUnit(r), "µm/sample");
    EXPECT_EQ(ComputeStats(t, x, std::nullopt, 20, 30).count, 0u);
}

// Integer values get a bin each while they span few values, otherwise bins
// of whole widths; every sample is in exactly one bin.
TEST(SeriesStats, HistogramBinsHoldEverySampleOnce) {
    const struct {
        std::vector<double> x;
        double from, width;
        std::size_t bins;
    } cases[] = {
        {{500, 501, 501, 503}, 499.5, 1, 4},
        {{0, 1000, 200, 999}, -0.5, 334, 3},
        {{0.5, 1.5, 2.5, 1.0}, 0.5, 2.0 / 3, 3},
    };
    for (const auto& c : cases) {
        const Stats s = ComputeStats(Seconds(c.x.size(), 1), c.x, std::nullopt);
        EXPECT_DOUBLE_EQ(s.histogram.from, c.from);
        EXPECT_DOUBLE_EQ(s.histogram.width, c.width);
        ASSERT_EQ(s.histogram.counts.size(), c.bins);
        long long total = 0;
        for (const long long k : s.histogram.counts) total += k;
        EXPECT_EQ(total, (long long)c.x.size());
        EXPECT_EQ(s.histogram.counts.back() >= 1, true); // the maximum is in the last bin
    }
    const Stats s = ComputeStats(Seconds(4, 1), {500, 501, 501, 503}, std::nullopt);
    EXPECT_EQ(s.histogram.counts, (std::vector<long long>{1, 2, 0, 1}));
}

} // namespace
