// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a series file (recorder file, measure CSV, roll graph CSV),
// and the statistics of what was read. The first byte chooses whether the
// bytes also go through a file on disk.
//
// Properties:
// - a series read has at least one sample, a time for each, micrometres for
//   none or for each, every number finite; a refusal has its text;
// - the file read from disk gives what its bytes parse to;
// - the series written again in its kind's plain form (shortest numbers)
//   reads back the same times and values;
// - its statistics count every sample; the mean lies between minimum and
//   maximum, s is positive where there is one, the share in the band is a
//   share, and the histogram's bins hold every sample once.
#include "core/series_file.h"
#include "core/series_stats.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_temp_file.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

using namespace kvor::core;
using kvor::fuzz::FuzzInput;
using kvor::fuzz::Require;

const kvor::fuzz::TempFile kFile("kvor-fuzz-series.dat");

std::string Shortest(double v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

bool Finite(const std::vector<double>& v) {
    for (const double x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

// The series in the plain form of its kind.
std::string Plain(const Series& s) {
    std::string text;
    if (s.kind == SeriesKind::RecorderFile) {
        text = "Date:\t" + s.date + "\r\nTime:\t" + s.clock + "\r\nTime-Increment[s]:\t" +
               Shortest(s.increment) + "\r\nNumber of Samples:\t" +
               std::to_string(s.declaredSamples) + "\r\nOffset-Value [\xB5m]:\t" +
               std::to_string(s.offsetUm) + "\r\nSlope-Value [\xB5m/pixel]:\t" +
               Shortest(s.slopeUm) + "\r\nM-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[\xB5m]\r\n";
        for (std::size_t i = 0; i < s.size(); ++i)
            text += Shortest(s.pixels[i]) + "\t0\t0\t0\t" +
                    Shortest(s.hasMicrometres() ? s.micrometres[i] : 0) + "\r\n";
        return text;
    }
    text = "seconds,measValue,measValueUm\n";
    for (std::size_t i = 0; i < s.size(); ++i)
        text += Shortest(s.time[i]) + "," + Shortest(s.pixels[i]) + "," +
                Shortest(s.hasMicrometres() ? s.micrometres[i] : 0) + "\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const bool throughFile = in.flag();
    const std::string bytes = in.text(in.remaining());

    const SeriesResult r = ParseSeries(bytes);
    if (throughFile) {
        const SeriesResult f = ReadSeriesFile(kFile.write(bytes));
        Require(f.error == r.error && f.line == r.line && f.series.pixels == r.series.pixels &&
                    f.series.time == r.series.time,
                "the file on disk reads as its bytes parse");
    }
    if (!r.ok()) {
        Require(!SeriesErrorText(r).empty(), "a refusal says why");
        return 0;
    }
    const Series& s = r.series;
    Require(s.size() >= 1 && s.time.size() == s.size(), "samples, each with its time");
    Require(s.micrometres.empty() || s.micrometres.size() == s.size(),
            "micrometres for none or for each sample");
    Require(Finite(s.time) && Finite(s.pixels) && Finite(s.micrometres), "finite numbers");

    // The plain form of a recorder file has the times k * increment and the
    // sample numbers; a roll graph CSV is written as a measure CSV.
    if (s.kind != SeriesKind::RollCsv && std::isfinite(s.increment)) {
        const SeriesResult again = ParseSeries(Plain(s));
        Require(again.ok() && again.series.pixels == s.pixels && again.series.time == s.time &&
                    (!s.hasMicrometres() || again.series.micrometres == s.micrometres),
                "the series written plainly reads back the same");
    }

    const double a = s.pixels.front(), b = s.pixels.back();
    const Band band{std::min(a, b), std::max(a, b)};
    const Stats st = ComputeStats(s.time, s.pixels, band);
    Require(st.count == s.size(), "every sample counted");
    Require(*st.minimum <= *st.mean && *st.mean <= *st.maximum, "the mean between the extremes");
    Require(!st.standardDeviation || *st.standardDeviation > 0, "s is positive where there is one");
    Require(*st.inBand >= 0 && *st.inBand <= 1, "the share in the band is a share");
    long long binned = 0;
    for (const long long k : st.histogram.counts) binned += k;
    Require(binned == (long long)st.count, "the histogram holds every sample once");
    StatsReport report;
    report.stats = st;
    Require(!StatsText(report).empty() && StatsJson(report).back() == '}', "the report renders");
    return 0;
}
