// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/stats_command.h"

#include "core/series_file.h"
#include "core/series_stats.h"

#include <string>

namespace kvor::cli {

namespace {

using namespace core;

// "recorder file, 0.01 s per sample" and the like.
std::string KindText(const Series& s) {
    std::string text = SeriesKindName(s.kind);
    // Only recorder files have a column layout and an increment to report. A layout without a case
    // here adds no text.
    if (s.kind == SeriesKind::RecorderFile) {
        switch (s.columns) {
        case RecorderColumns::AllFive: text += " (RS-232 mode 0 or 1)"; break;
        case RecorderColumns::EdgesOnly: text += " (RS-232 mode 2)"; break;
        case RecorderColumns::Micrometre: text += " (mode 3 header)"; break;
        }
        // An increment of zero or below is left out.
        if (s.increment > 0) text += ", " + StatsNumber(s.increment) + " s per sample";
    }
    if (s.timeBase == TimeBase::SampleNumber) text += ", no times: sample numbers";
    return text;
}

} // namespace

// Both refusals come before anything is written to `out`, so a script gets either a report or an
// empty output with the reason on `err`.
int RunStats(const Invocation& inv, std::FILE* out, std::FILE* err) {
    const SeriesResult read = ReadSeriesFile(inv.operand);
    if (!read.ok()) {
        std::fprintf(err, "kvor-mx-reruz stats: %s: %s\n", inv.operand.c_str(),
                     SeriesErrorText(read).c_str());
        return kFile;
    }
    const Series& s = read.series;
    if (inv.verbosity >= 1)
        for (const std::string& note : s.notes)
            std::fprintf(err, "kvor-mx-reruz stats: %s: %s\n", inv.operand.c_str(), note.c_str());
    // Checked before ComputeStats is given the micrometre column.
    if (inv.micrometres && !s.hasMicrometres()) {
        std::fprintf(err, "kvor-mx-reruz stats: %s: the file holds no micrometres (--unit um)\n",
                     inv.operand.c_str());
        return kFile;
    }

    StatsReport r;
    r.unit = inv.micrometres ? "µm" : "pixel";
    r.timeBase = s.timeBase;
    r.from = inv.from;
    r.to = inv.to;
    // The file's band is in pixel; the options' in the unit asked for.
    const std::optional<double> upper = inv.upper         ? inv.upper
                                        : inv.micrometres ? std::nullopt
                                                          : s.upper;
    // An option wins over the file's limit, each side on its own: with only a lower option in
    // pixel, the band can pair it with the file's upper limit.
    const std::optional<double> lower = inv.lower         ? inv.lower
                                        : inv.micrometres ? std::nullopt
                                                          : s.lower;
    // One limit alone, or a lower limit above the upper, sets no band; equal limits do.
    if (upper && lower && *lower <= *upper) r.band = Band{*lower, *upper};
    // Like the file's band, its set point is in pixel and has no place in a micrometre report.
    if (!inv.micrometres) r.setPoint = s.setPoint;
    // The band must be settled by now, as it is an input here. A missing --from or --to end
    // becomes minus or plus kWholeSeries, so that side leaves nothing out.
    r.stats = ComputeStats(s.time, inv.micrometres ? s.micrometres : s.pixels, r.band,
                           inv.from.value_or(-kWholeSeries), inv.to.value_or(kWholeSeries));

    std::string text;
    switch (inv.format) {
    case Format::Json: {
        std::string notes;
        // The comma goes before each note but the first: two notes give "a","b", and none gives an
        // empty array.
        for (const std::string& note : s.notes)
            notes += (notes.empty() ? "" : ",") + JsonQuoted(note);
        // The second argument is a run of JSON members, not a whole object; its trailing comma
        // lets further members follow.
        text = StatsJson(r, "\"file\":" + JsonQuoted(inv.operand) +
                                ",\"kind\":" + JsonQuoted(SeriesKindName(s.kind)) +
                                ",\"samples\":" + std::to_string(s.size()) + ",\"notes\":[" +
                                notes + "],") +
               "\n";
        break;
    }
    case Format::Csv: text = StatsCsv({r}); break;
    default: {
        const auto line = [](const char* name, const std::string& value) {
            std::string l = name;
            // Pads the label to 20 columns so that the values line up. A longer label would be
            // cut, losing its end.
            l.resize(20, ' ');
            return l + value + "\n";
        };
        text = line("file:", inv.operand) + line("kind:", KindText(s));
        std::string samples = std::to_string(s.size());
        // front() and back() need at least one element; an empty series shows its count alone.
        if (!s.time.empty()) {
            const char* unit = s.timeBase == TimeBase::Seconds ? " s" : "";
            samples += ", " + StatsNumber(s.time.front()) + unit + " to " +
                       StatsNumber(s.time.back()) + unit;
        }
        text += line("samples in file:", samples);
        if (s.kind == SeriesKind::RecorderFile) text += line("recorded:", s.date + " " + s.clock);
        text += StatsText(r);
        break;
    }
    }
    std::fwrite(text.data(), 1, text.size(), out);
    // Output is buffered, so a full disk or a closed pipe may show only when it is flushed.
    // Without this check the command could report success for lost output.
    if (std::fflush(out) != 0) {
        std::fprintf(err, "kvor-mx-reruz stats: cannot write to standard output\n");
        return kFile;
    }
    return kDone;
}

} // namespace kvor::cli
