// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/series_stats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kvor::core {

namespace {

// Caps the automatic bin count, and is the widest span of whole numbers that gets one bin per
// number. A count the caller asks for is not capped by it.
constexpr int kMaxBins = 60;

// Expects at least one value, with `lo` and `hi` the smallest and largest of them. `bins` of 0 or
// less means an automatic count.
void MakeHistogram(const std::vector<double>& x, double lo, double hi, bool integral, int bins,
                   Histogram& h) {
    const auto n = double(x.size());
    // Sturges' rule: 100 values give ceil(6.64) + 1 = 8 bins.
    int k = bins > 0 ? bins : std::clamp(int(std::ceil(std::log2(n))) + 1, 1, kMaxBins);
    // A constant series has no span to divide, so it gets one bin of width 1 around the value: 5
    // lies in 4.5 to 5.5.
    if (lo == hi) {
        h.from = lo - 0.5;
        h.width = 1;
        k = 1;
    } else if (integral) {
        // Whole widths, each integer in the middle of its bin.
        const double span = hi - lo + 1;
        // Values 1 to 10 have a span of 10 and by default get ten bins of width 1 from 0.5. With 4
        // bins asked for, the width is ceil(2.5) = 3 and 4 bins result; with 20 asked for, the
        // width is 1 and only 10 result, so the request is an upper bound here.
        h.width = bins <= 0 && span <= kMaxBins ? 1.0 : std::ceil(span / k);
        h.from = lo - 0.5;
        k = int(std::ceil(span / h.width));
    } else {
        h.from = lo;
        h.width = (hi - lo) / k;
        if (!(h.width > 0)) { // values a few bits apart: one bin
            h.width = hi - lo;
            k = 1;
        }
    }
    h.counts.assign(std::size_t(k), 0);
    for (const double v : x) {
        // The largest value falls on the upper edge of the last bin and is pulled back into it:
        // for 0 to 10 in 5 bins of width 2, the value 10 gives 5 and goes to bin 4. The comparison
        // is made in double, before the conversion to int, so no out-of-range value is converted.
        const double at = std::floor((v - h.from) / h.width);
        const int i = at < 0 ? 0 : at >= k ? k - 1 : int(at);
        ++h.counts[std::size_t(i)];
    }
}

// Without a precision, std::to_chars writes the fewest digits that read back as the same double,
// with a decimal point in any locale.
std::string Shortest(double v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// An absent value is null in JSON but an empty field in CSV, so it cannot be taken for 0.
std::string Json(const std::optional<double>& v) { return v ? Shortest(*v) : "null"; }
std::string Csv(const std::optional<double>& v) { return v ? Shortest(*v) : ""; }

} // namespace

std::string JsonQuoted(const std::string& text) {
    std::string out = "\"";
    // Read as unsigned so that UTF-8 bytes from 0x80 up are not taken for control characters; they
    // are copied unchanged.
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

namespace {

std::string TimeText(const StatsReport& r, double t) {
    return StatsNumber(t) + (r.timeBase == TimeBase::Seconds ? " s" : "");
}

// "whole series", "from 1.5 s to 3 s", "samples from 10", ...
std::string RangeText(const StatsReport& r) {
    if (!r.from && !r.to) return r.label;
    // The word "samples" stands in for the missing unit when limits are sample numbers; with
    // seconds, TimeText adds "s" to each limit instead.
    std::string text = r.label + ", " + (r.timeBase == TimeBase::Seconds ? "" : "samples ");
    if (r.from) text += "from " + TimeText(r, *r.from);
    if (r.from && r.to) text += " ";
    if (r.to) text += "to " + TimeText(r, *r.to);
    return text;
}

} // namespace

// Selects the samples, then makes separate passes for sum and extremes, for the mean's correction,
// for the deviation and for the trend. Figures that cannot be computed stay unset.
Stats ComputeStats(const std::vector<double>& time, const std::vector<double>& values,
                   std::optional<Band> band, double from, double to, int bins) {
    Stats s;
    // Limits in reverse order count as no band, so the share in band, Cp and Cpk stay unset. Equal
    // limits are kept.
    if (band && band->lower > band->upper) band.reset();
    // If the vectors differ in length, the surplus of the longer one is ignored.
    const std::size_t n = std::min(time.size(), values.size());
    // The whole series is used as it is; a range is copied out.
    std::vector<double> tRange, xRange;
    const bool all = from == -kWholeSeries && to == kWholeSeries && time.size() == values.size();
    if (!all) {
        std::size_t inside = 0;
        // A first pass counts the matches so that both copies are reserved at their exact size.
        // Both ends of the range belong to it.
        for (std::size_t i = 0; i < n; ++i) inside += time[i] >= from && time[i] <= to;
        tRange.reserve(inside);
        xRange.reserve(inside);
        for (std::size_t i = 0; i < n; ++i)
            if (time[i] >= from && time[i] <= to) {
                tRange.push_back(time[i]);
                xRange.push_back(values[i]);
            }
    }
    // References, so the whole series is not copied; what follows works the same for either
    // source.
    const std::vector<double>& t = all ? time : tRange;
    const std::vector<double>& x = all ? values : xRange;
    s.count = x.size();
    if (x.empty()) return s;

    const double count = double(x.size());
    double sum = 0, lo = x[0], hi = x[0];
    bool integral = true;
    long long inside = 0;
    for (const double v : x) {
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        // Decides whether the histogram uses whole-number bins. Below 1e15 a double still holds
        // halves exactly, which the bin edges need.
        integral = integral && v == std::floor(v) && std::fabs(v) < 1e15;
        if (band && v >= band->lower && v <= band->upper) ++inside;
    }
    double mean = sum / count;
    if (lo == hi) {
        mean = lo; // no rounding can make a constant series vary
    } else {
        // The deviations from an exact mean add up to 0, so what remains here is the rounding
        // error of the first sum, and its share per value corrects the mean. The clamp keeps the
        // mean between the extremes.
        double correction = 0;
        for (const double v : x) correction += v - mean;
        mean = std::clamp(mean + correction / count, lo, hi);
    }
    s.mean = mean;
    s.minimum = lo;
    s.maximum = hi;
    s.range = hi - lo;
    if (band) s.inBand = double(inside) / count;

    if (x.size() >= 2 && lo != hi) {
        double squares = 0;
        for (const double v : x) squares += (v - mean) * (v - mean);
        // Divides by count - 1, the sample standard deviation: 2 and 4 give sqrt(2 / 1) = 1.414.
        const double sd = std::sqrt(squares / (count - 1));
        // Squares of tiny differences can underflow to 0; the test keeps Cp and Cpk from dividing
        // by it.
        if (sd > 0 && std::isfinite(sd)) {
            s.standardDeviation = sd;
            if (band) {
                s.cp = (band->upper - band->lower) / (6 * sd);
                // The limit nearer to the mean decides. For a band of 8 to 14, mean 10 and
                // deviation 1, Cp is 6 / 6 = 1 and Cpk is min(4, 2) / 3 = 0.667. A mean outside
                // the band makes Cpk negative.
                s.cpk = std::min(band->upper - mean, mean - band->lower) / (3 * sd);
            }
        }
    }

    // Least squares over time: slope = sum (t - t_mean)(x - mean) / sum (t - t_mean)^2.
    if (x.size() >= 2) {
        double tSum = 0;
        for (const double v : t) tSum += v;
        const double tMean = tSum / count;
        double stt = 0, stx = 0;
        // Times 0, 1, 2 with values 1, 3, 5 give stt = 2 and stx = 4, a slope of 2 per unit of
        // time.
        for (std::size_t i = 0; i < x.size(); ++i) {
            stt += (t[i] - tMean) * (t[i] - tMean);
            stx += (t[i] - tMean) * (x[i] - mean);
        }
        // If all times are equal, stt is 0 and there is no slope. A constant series does get one,
        // namely 0.
        if (stt > 0 && std::isfinite(stx / stt)) s.slope = stx / stt;
    }
    MakeHistogram(x, lo, hi, integral, bins, s.histogram);
    return s;
}

// Six significant digits for reading, not for reuse: 1234567 is shown as 1.23457e+06. The JSON and
// CSV output use Shortest instead.
std::string StatsNumber(const std::optional<double>& value) {
    if (!value) return "—";
    char buf[64];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, *value, std::chars_format::general, 6);
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string("?");
    return text == "-0" ? "0" : text;
}

std::optional<double> Drift(const StatsReport& r) {
    if (!r.stats.slope) return std::nullopt;
    // The slope is per second and is shown per hour: 0.001 becomes 3.6. For sample numbers it is
    // already per sample. DriftUnit makes the same distinction and must stay in step.
    return r.timeBase == TimeBase::Seconds ? *r.stats.slope * 3600 : *r.stats.slope;
}

std::string DriftUnit(const StatsReport& r) {
    return r.unit + (r.timeBase == TimeBase::Seconds ? "/h" : "/sample");
}

std::string StatsText(const StatsReport& r) {
    const Stats& s = r.stats;
    const std::string unit = " " + r.unit;
    const auto line = [](const char* name, const std::string& value) {
        std::string l = name;
        // Pads the name to column 20; a longer name would still keep one blank before its value.
        l.resize(std::max<std::size_t>(l.size() + 1, 20), ' ');
        return l + value + "\n";
    };
    // The dash for an absent value gets no unit.
    const auto withUnit = [&](const std::optional<double>& v) {
        return StatsNumber(v) + (v ? unit : "");
    };
    std::string text;
    text += line("range of time:", RangeText(r));
    text += line("count:", std::to_string(s.count));
    text += line("mean:", withUnit(s.mean));
    text += line("std deviation:", withUnit(s.standardDeviation));
    text += line("minimum:", withUnit(s.minimum));
    text += line("maximum:", withUnit(s.maximum));
    text += line("range:", withUnit(s.range));
    text += line("band:",
                 r.band ? StatsNumber(r.band->lower) + " to " + StatsNumber(r.band->upper) + unit
                        : "—");
    text += line("set-point:", withUnit(r.setPoint));
    // The share is rounded to two decimals of a percent: 0.98764 becomes 9876 / 100 = 98.76 %.
    text +=
        line("in band:", s.inBand ? StatsNumber(std::round(*s.inBand * 10000) / 100) + " %" : "—");
    text += line("Cp:", StatsNumber(s.cp));
    text += line("Cpk:", StatsNumber(s.cpk));
    const std::optional<double> drift = Drift(r);
    text += line("drift:", StatsNumber(drift) + (drift ? " " + DriftUnit(r) : ""));
    if (!s.histogram.counts.empty()) {
        text += "histogram (" + r.unit + "):\n";
        const long long most =
            *std::max_element(s.histogram.counts.begin(), s.histogram.counts.end());
        for (std::size_t i = 0; i < s.histogram.counts.size(); ++i) {
            const double a = s.histogram.from + double(i) * s.histogram.width;
            std::string bin = "  " + StatsNumber(a) + " to " + StatsNumber(a + s.histogram.width);
            bin.resize(std::max<std::size_t>(bin.size() + 1, 26), ' ');
            std::string count = std::to_string(s.histogram.counts[i]);
            count.insert(0, count.size() < 9 ? 9 - count.size() : 0, ' ');
            // The fullest bin gets 40 signs and the others their proportion, rounded down: with
            // 100 as the most, 50 gives 20 signs and 1 gives none, which is why the count is
            // printed as well.
            const auto bars = std::size_t(most > 0 ? s.histogram.counts[i] * 40 / most : 0);
            text += bin + count + " " + std::string(bars, '#') + "\n";
        }
    }
    return text;
}

// `leading` goes in unchanged right after the opening brace, so it must be empty or hold complete
// members followed by a comma.
std::string StatsJson(const StatsReport& r, const std::string& leading) {
    const Stats& s = r.stats;
    std::string j = "{" + leading;
    j += "\"label\":" + JsonQuoted(r.label) + ",\"unit\":" + JsonQuoted(r.unit);
    j += ",\"time\":\"";
    j += r.timeBase == TimeBase::Seconds ? "seconds" : "sample number";
    j += "\",\"from\":" + Json(r.from) + ",\"to\":" + Json(r.to);
    j += ",\"lower\":" + Json(r.band ? std::optional(r.band->lower) : std::nullopt);
    j += ",\"upper\":" + Json(r.band ? std::optional(r.band->upper) : std::nullopt);
    j += ",\"setPoint\":" + Json(r.setPoint);
    j += ",\"count\":" + std::to_string(s.count);
    j += ",\"mean\":" + Json(s.mean) + ",\"standardDeviation\":" + Json(s.standardDeviation);
    j += ",\"minimum\":" + Json(s.minimum) + ",\"maximum\":" + Json(s.maximum);
    j += ",\"range\":" + Json(s.range) + ",\"inBand\":" + Json(s.inBand);
    j += ",\"cp\":" + Json(s.cp) + ",\"cpk\":" + Json(s.cpk);
    // The key itself names the unit of the drift, so a reader has to look for either one depending
    // on the time base.
    j += std::string(",\"") +
         (r.timeBase == TimeBase::Seconds ? "driftPerHour" : "driftPerSample") +
         "\":" + Json(Drift(r));
    j += ",\"histogram\":{\"from\":" + Shortest(s.histogram.from) +
         ",\"width\":" + Shortest(s.histogram.width) + ",\"counts\":[";
    for (std::size_t i = 0; i < s.histogram.counts.size(); ++i)
        j += (i ? "," : "") + std::to_string(s.histogram.counts[i]);
    return j + "]}}";
}

// One line per report. The fields below must keep the order of this header line, ending with the
// drift and its unit.
std::string StatsCsv(const std::vector<StatsReport>& reports) {
    std::string text = "selection,from,to,unit,count,mean,standardDeviation,minimum,maximum,"
                       "range,lower,upper,setPoint,inBand,cp,cpk,drift,driftUnit\n";
    for (const StatsReport& r : reports) {
        const Stats& s = r.stats;
        text += r.label + "," + Csv(r.from) + "," + Csv(r.to) + "," + r.unit + "," +
                std::to_string(s.count) + "," + Csv(s.mean) + "," + Csv(s.standardDeviation) + "," +
                Csv(s.minimum) + "," + Csv(s.maximum) + "," + Csv(s.range) + "," +
                Csv(r.band ? std::optional(r.band->lower) : std::nullopt) + "," +
                Csv(r.band ? std::optional(r.band->upper) : std::nullopt) + "," + Csv(r.setPoint) +
                "," + Csv(s.inBand) + "," + Csv(s.cp) + "," + Csv(s.cpk) + "," + Csv(Drift(r)) +
                "," + DriftUnit(r) + "\n";
    }
    return text;
}

} // namespace kvor::core
