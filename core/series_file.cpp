// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/series_file.h"

#include "core/cp1252.h"
#include "core/regular_file.h"
#include "core/tr_noop.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace kvor::core {

namespace {

// The lines of a text, with or without their line end (CR LF, LF or CR).
class Lines {
  public:
    // Only a view is kept, so the text must outlive this object. The lines handed out view the
    // same text and stay valid after the object itself is gone.
    explicit Lines(std::string_view text) : text_(text) {}

    // The next line; false at the end. `ended` says whether a line end
    // followed it (a cut last line has none).
    bool next(std::string_view& line, bool& ended) {
        // A text that ends with a line end yields no extra empty line: after "a\n" the position
        // equals the size, and the second call returns false.
        if (pos_ >= text_.size()) return false;
        const std::size_t end = text_.find_first_of("\r\n", pos_);
        ++number_;
        if (end == std::string_view::npos) {
            line = text_.substr(pos_);
            pos_ = text_.size();
            ended = false;
            return true;
        }
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        // CR LF is skipped as one line end. Taken as two, it would yield an empty line after each
        // real one and put the line numbers in the error texts out of step.
        if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        ended = true;
        return true;
    }
    // Number of the line last returned, from 1; 0 before the first call of next.
    long long number() const { return number_; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    long long number_ = 0;
};

// Strips spaces and tabs only; line ends are already gone when a line comes from Lines.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool Blank(std::string_view s) { return Trim(s).empty(); }

// A line's ASCII letters only: "µ" is one byte in a single-byte file and two
// in UTF-8, so the labels are compared without it.
std::string Skeleton(std::string_view s) {
    // Tabs inside the line survive, so a column header still has to match tab for tab. "M-VAL[µm]"
    // becomes "M-VAL[m]" whether the sign took one byte or two.
    std::string out;
    for (const char c : Trim(s))
        if (static_cast<unsigned char>(c) < 0x80) out += c;
    return out;
}

// substr cuts at the end of a short text, so a text shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// A finite decimal number, the whole text; a decimal comma is taken too.
bool Number(std::string_view s, double& value) {
    // Tries an integer, then a floating-point number, then the same with commas turned into
    // points. On failure `value` is left as it was.
    s = Trim(s);
    if (s.empty()) return false;
    // std::from_chars takes a leading minus but no plus, hence the plus is removed by hand.
    if (s.front() == '+') s.remove_prefix(1);
    // Most numbers of a series are integers, which read several times faster.
    long long whole = 0;
    // The end pointer must reach the end of the text: for "12.5" the integer read stops at the
    // point, so the floating-point read below takes over. An integer too large for long long falls
    // through the same way.
    if (auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), whole);
        ec == std::errc() && end == s.data() + s.size()) {
        value = double(whole);
        return true;
    }
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // std::from_chars also reads "inf" and "nan"; the isfinite test turns them away.
    if (ec == std::errc() && end == s.data() + s.size() && std::isfinite(v)) {
        value = v;
        return true;
    }
    // Without a comma there is nothing left to try. This also ends the recursion after one step,
    // since the copy holds no comma: "12,5" becomes "12.5" and reads as 12.5, while "1,2,3"
    // becomes "1.2.3" and fails.
    if (s.find(',') == std::string_view::npos || s.size() > 64) return false;
    std::string dotted(s);
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    return Number(dotted, value);
}

// A number of a sample line: no sensor value or time comes near 10^12, and
// below that every sum the statistics take stays exact enough and finite.
constexpr double kLargestSampleNumber = 1e12;

// The limit itself is accepted. Unlike with Number, `value` may have been written although the
// result is false.
bool SampleNumber(std::string_view s, double& value) {
    return Number(s, value) && std::fabs(value) <= kLargestSampleNumber;
}

// Splits at any of `separators`; runs of blanks count as one separator when
// `separators` is blank.
void Fields(std::string_view line, std::string_view separators, bool merge,
            std::vector<std::string_view>& out) {
    // With `merge`, blanks at either end give no field: " 1 \t 2 " has two. Without it each
    // separator counts: "a,,b" has three fields, the middle one empty, and an empty line has one
    // empty field. The fields are views into `line`.
    out.clear();
    std::size_t pos = 0;
    while (true) {
        if (merge) {
            while (pos < line.size() && separators.find(line[pos]) != std::string_view::npos) ++pos;
            if (pos >= line.size()) return;
        }
        const std::size_t end = line.find_first_of(separators, pos);
        out.push_back(line.substr(pos, end == std::string_view::npos ? end : end - pos));
        if (end == std::string_view::npos) return;
        pos = end + 1;
    }
}

SeriesResult Fail(SeriesError error, long long line = 0) {
    SeriesResult r;
    r.error = error;
    r.line = line;
    return r;
}

// Replaces the first "%1" only; a text without one comes back unchanged, so errors that name no
// line can go through here too.
std::string WithNumber(const char* text, long long number) {
    std::string out = text;
    if (const std::size_t at = out.find("%1"); at != std::string::npos)
        out.replace(at, 2, std::to_string(number));
    return out;
}

// Sets the number and the sentence together, so that `cutLine` and `notes` agree.
void NoteCut(Series& s, long long line) {
    s.cutLine = line;
    s.notes.push_back(WithNumber(kCutLineNote, line));
}

// Which column of a sample line holds what (-1: none).
struct Layout {
    // A count of 0 stands for a layout not settled yet; ParseRecorder relies on this until its
    // first sample line.
    int count = 0;
    int pixels = -1, micrometres = -1;
};

// The header's value after its label: the text after the first tab (or colon).
std::string_view HeaderValue(std::string_view line) {
    // The tab is looked for first because labels and clock times contain colons themselves. Only
    // without a tab does the first colon separate: "Time: 12:30" gives " 12:30". With neither, the
    // value is empty, which the numeric header lines then refuse.
    std::size_t at = line.find('\t');
    if (at == std::string_view::npos) at = line.find(':');
    return at == std::string_view::npos ? std::string_view() : line.substr(at + 1);
}

// The row's numbers; false when a field is none.
bool Numbers(const std::vector<std::string_view>& fields, std::vector<double>& values) {
    // Resized to the number of fields on each call, so the same vector can serve all rows without
    // a new allocation each time.
    values.assign(fields.size(), 0.0);
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!SampleNumber(fields[i], values[i])) return false;
    return true;
}

// Reads six labelled header lines in fixed order, then the column header, then samples to the end
// of the text. The times are computed last, from the increment and the number of samples read.
SeriesResult ParseRecorder(std::string_view text) {
    SeriesResult r;
    Series& s = r.series;
    s.kind = SeriesKind::RecorderFile;
    Lines lines(text);
    std::string_view line;
    bool ended = false;
    const char* const labels[] = {
        "Date:",          "Time:",        "Time-Increment[s]:", "Number of Samples:",
        "Offset-Value [", "Slope-Value ["};
    for (int i = 0; i < 6; ++i) {
        // Blank lines are not skipped here, so the label's index plus one is also its line number
        // in the file.
        if (!lines.next(line, ended) || !StartsWith(Skeleton(line), labels[i]))
            return Fail(SeriesError::Header, i + 1);
        const std::string_view value = HeaderValue(line);
        double v = 0;
        switch (i) {
        case 0: s.date = cp1252ToUtf8(Trim(value)); break;
        case 1: s.clock = cp1252ToUtf8(Trim(value)); break;
        case 2:
            // 0 is allowed and means that the file has no times; see the choice of the time base
            // at the end.
            if (!Number(value, v) || v < 0 || v > 1e6) return Fail(SeriesError::Header, 3);
            s.increment = v;
            break;
        case 3:
            // Whole numbers up to 1e15 are exact in a double, so the cast below loses nothing. The
            // declared count is stored only; it does not limit or check the samples read.
            if (!Number(value, v) || v < 0 || v != std::floor(v) || v > 1e15)
                return Fail(SeriesError::Header, 4);
            s.declaredSamples = static_cast<long long>(v);
            break;
        case 4:
            if (!Number(value, v) || v != std::floor(v) || std::fabs(v) > 1e15)
                return Fail(SeriesError::Header, 5);
            s.offsetUm = static_cast<long long>(v);
            break;
        case 5:
            if (!Number(value, v)) return Fail(SeriesError::Header, 6);
            s.slopeUm = v;
            break;
        }
    }
    if (!lines.next(line, ended)) return Fail(SeriesError::Header, 7);
    // An estimate for the reservation only. It counts the header lines too and is 0 for a file
    // with bare CR line ends, where the vectors just grow as needed. The cap keeps a file of empty
    // lines from reserving more than the sample limit.
    const auto expected = std::size_t(std::count(text.begin(), text.end(), '\n'));
    s.pixels.reserve(std::min(expected, kMaxSeriesSamples));
    const std::string columns = Skeleton(line);
    Layout named; // the columns the header names
    if (columns == "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[m]") {
        s.columns = RecorderColumns::AllFive;
        named = {5, 0, 4};
    } else if (columns == "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES") {
        s.columns = RecorderColumns::EdgesOnly;
        named = {4, 0, -1};
    } else if (columns == "M-VAL[m]\tM-VALUE\tEDGES") {
        s.columns = RecorderColumns::Micrometre;
        // In this mode the order is turned round: micrometres come first and the pixel value
        // second.
        named = {3, 1, 0};
    } else {
        return Fail(SeriesError::Header, 7);
    }
    // Every mode's sample lines carry the five values of a sample; a line of
    // just the header's columns is read by their names.
    const Layout five{5, 0, 4};
    // Settled by the first sample line that reads and then binding: if that line has five fields
    // under a four-column header, a later line with four is refused.
    Layout layout;
    std::vector<std::string_view> fields;
    std::vector<double> values;
    while (lines.next(line, ended)) {
        if (Blank(line)) continue;
        Fields(line, " \t", true, fields);
        // The field count is tested before the numbers are read. For the first sample line either
        // five fields or the header's own count will do.
        const bool read =
            (layout.count == 0 ? fields.size() == 5 || int(fields.size()) == named.count
                               : int(fields.size()) == layout.count) &&
            Numbers(fields, values);
        if (!read) {
            // Only the last line can lack a line end, so nothing follows the break and the samples
            // before it are kept. A last line without a line end that does read counts as a sample
            // like the others.
            if (!ended) {
                NoteCut(s, lines.number());
                break;
            }
            return Fail(SeriesError::Line, lines.number());
        }
        if (layout.count == 0) {
            layout = fields.size() == 5 ? five : named;
            if (layout.micrometres >= 0) s.micrometres.reserve(s.pixels.capacity());
        }
        // Tested before the push, so exactly kMaxSeriesSamples samples still pass and the next one
        // is refused.
        if (s.pixels.size() >= kMaxSeriesSamples) return Fail(SeriesError::TooManySamples);
        s.pixels.push_back(values[std::size_t(layout.pixels)]);
        if (layout.micrometres >= 0)
            s.micrometres.push_back(values[std::size_t(layout.micrometres)]);
    }
    // Also reached when the only sample line was cut off; the note is then dropped with the rest.
    if (s.pixels.empty()) return Fail(SeriesError::NoSamples);
    s.timeBase = s.increment > 0 ? TimeBase::Seconds : TimeBase::SampleNumber;
    // Each time is a product, not a running sum, so rounding errors do not add up over a long
    // series. With an increment of 0.5 the sample at index 3 is at 1.5 s.
    s.time.resize(s.pixels.size());
    for (std::size_t k = 0; k < s.time.size(); ++k)
        s.time[k] = s.increment > 0 ? double(k) * s.increment : double(k);
    return r;
}

// Exact match, case included, after trimming; the first of several equal names wins.
int ColumnOf(const std::vector<std::string_view>& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (Trim(names[i]) == name) return int(i);
    return -1;
}

// The CSVs of `measure` and of the roll graph: a header line of column
// names, then rows of as many numbers.
SeriesResult ParseCsv(std::string_view text, SeriesKind kind) {
    SeriesResult r;
    Series& s = r.series;
    s.kind = kind;
    Lines lines(text);
    std::string_view line;
    bool ended = false;
    // The result can be ignored: ParseSeries has already found text that is not blank, so there is
    // a first line.
    lines.next(line, ended);
    std::vector<std::string_view> names;
    Fields(line, ",", false, names);
    const bool roll = kind == SeriesKind::RollCsv;
    // A column that this kind of file does not use is set to -1 even if the name occurs, so the
    // row loop can go by the index alone.
    const int time = roll ? -1 : ColumnOf(names, "seconds");
    const int x = roll ? ColumnOf(names, "x") : -1; // where the graph drew the sample
    const int pixels = ColumnOf(names, "measValue");
    const int um = roll ? -1 : ColumnOf(names, "measValueUm");
    const int mm = roll ? -1 : ColumnOf(names, "millimetres");
    const int upper = roll ? ColumnOf(names, "upperLimit") : -1;
    const int lower = roll ? ColumnOf(names, "lowerLimit") : -1;
    const int setPoint = roll ? ColumnOf(names, "setPoint") : -1;
    // The columns the row loop uses without asking must exist, as their indexes go straight into
    // `values`. The micrometre and millimetre columns are optional and tested per row.
    if (pixels < 0 || (!roll && time < 0) || (roll && (upper < 0 || lower < 0 || setPoint < 0)))
        return Fail(SeriesError::Header, 1);
    s.timeBase = roll ? TimeBase::SampleNumber : TimeBase::Seconds;
    std::vector<std::string_view> fields;
    std::vector<double> values;
    long long empty = 0;
    while (lines.next(line, ended)) {
        if (Blank(line)) continue;
        Fields(line, ",", false, fields);
        // Separators are not merged, so an empty field keeps its place in the count and then fails
        // as a number.
        const bool read = fields.size() == names.size() && Numbers(fields, values);
        if (!read) {
            if (!ended) {
                NoteCut(s, lines.number());
                break;
            }
            return Fail(SeriesError::Line, lines.number());
        }
        // Starts false for a measure CSV, whose all-zero rows therefore remain samples. For the
        // roll graph the x column is passed over, because it may be non-zero in an empty slot as
        // well.
        bool unfilled = roll;
        for (std::size_t i = 0; unfilled && i < values.size(); ++i)
            unfilled = int(i) == x || values[i] == 0;
        if (unfilled) {
            ++empty; // a slot of the history no measurement filled yet
            continue;
        }
        if (s.pixels.size() >= kMaxSeriesSamples) return Fail(SeriesError::TooManySamples);
        s.pixels.push_back(values[std::size_t(pixels)]);
        // The number is the size before the push, so the samples kept count 0, 1, 2 without gaps
        // even when empty slots came before them.
        s.time.push_back(roll ? double(s.time.size()) : values[std::size_t(time)]);
        // Micrometres are taken directly if present, otherwise from millimetres: 0.5 becomes 500.
        // The columns are the same for all rows, so the vector ends up either empty or as long as
        // `pixels`.
        if (um >= 0)
            s.micrometres.push_back(values[std::size_t(um)]);
        else if (mm >= 0)
            s.micrometres.push_back(values[std::size_t(mm)] * 1000.0);
        // Overwritten by each sample, which leaves the values of the last one, the newest.
        if (roll) {
            s.upper = values[std::size_t(upper)];
            s.lower = values[std::size_t(lower)];
            s.setPoint = values[std::size_t(setPoint)];
        }
    }
    if (empty > 0) {
        s.emptySlots = empty;
        s.notes.push_back(WithNumber(kEmptySlotsNote, empty));
    }
    if (s.pixels.empty()) return Fail(SeriesError::NoSamples);
    return r;
}

} // namespace

const char* const kCutLineNote = KVOR_TR_NOOP(
    "Series", "the last line (%1) has no line end and cannot be read: cut off, left out");
const char* const kEmptySlotsNote =
    KVOR_TR_NOOP("Series", "%1 empty slots of the roll graph's history (all zero) left out");

// With no default case, compilers can warn when a new error has no text here. The return after the
// switch covers a value outside the enumeration.
const char* SeriesErrorTemplate(SeriesError error) {
    switch (error) {
    case SeriesError::None: return "";
    case SeriesError::Missing: return KVOR_TR_NOOP("Series", "no such file, or no permission");
    case SeriesError::NotRegular:
        return KVOR_TR_NOOP("Series", "not a regular file (a folder, a named pipe or a device)");
    case SeriesError::TooLarge: return KVOR_TR_NOOP("Series", "too large (more than 256 MiB)");
    case SeriesError::ReadFailed: return KVOR_TR_NOOP("Series", "cannot be read");
    case SeriesError::Empty: return KVOR_TR_NOOP("Series", "empty");
    case SeriesError::Binary: return KVOR_TR_NOOP("Series", "not a text file (binary bytes)");
    case SeriesError::UnknownKind:
        return KVOR_TR_NOOP("Series", "not a series file: neither a recorder file nor the CSV "
                                      "of measure or of the roll graph");
    case SeriesError::GraphNotRoll:
        return KVOR_TR_NOOP("Series", "the numbers of the video or data graph, no series of "
                                      "measured values");
    case SeriesError::Header: return KVOR_TR_NOOP("Series", "header line %1 cannot be read");
    case SeriesError::Line: return KVOR_TR_NOOP("Series", "line %1 is no sample of this file");
    case SeriesError::NoSamples: return KVOR_TR_NOOP("Series", "holds no sample");
    case SeriesError::TooManySamples: return KVOR_TR_NOOP("Series", "more than 10,000,000 samples");
    }
    return "";
}

// For SeriesError::None the template is empty, and so is the result.
std::string SeriesErrorText(const SeriesResult& result) {
    return WithNumber(SeriesErrorTemplate(result.error), result.line);
}

const char* SeriesKindName(SeriesKind kind) {
    switch (kind) {
    case SeriesKind::RecorderFile: return KVOR_TR_NOOP("Series", "recorder file");
    case SeriesKind::MeasureCsv: return KVOR_TR_NOOP("Series", "measure CSV");
    case SeriesKind::RollCsv: return KVOR_TR_NOOP("Series", "roll graph CSV");
    }
    return "";
}

// The checks run from cheap and general to specific: size, byte order mark, NUL bytes, blank text,
// then the kind of file by its first line.
SeriesResult ParseSeries(std::string_view bytes) {
    if (bytes.size() > kMaxSeriesFileBytes) return Fail(SeriesError::TooLarge);
    // The UTF-8 byte order mark would otherwise stick to the first column name, and "seconds"
    // would not be found.
    if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (bytes.find('\0') != std::string_view::npos) return Fail(SeriesError::Binary);
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return Fail(SeriesError::Empty);
    // Blank lines before the first are no part of any kind of file.
    std::string_view first;
    bool ended = false;
    Lines(bytes).next(first, ended);
    const std::string head = Skeleton(first);
    if (StartsWith(head, "Date:")) return ParseRecorder(bytes);
    std::vector<std::string_view> names;
    Fields(first, ",", false, names);
    // The name must be the very first column; elsewhere in the line it does not make the file a
    // measure CSV.
    if (ColumnOf(names, "seconds") == 0) return ParseCsv(bytes, SeriesKind::MeasureCsv);
    if (ColumnOf(names, "x") == 0 && ColumnOf(names, "upperLimit") >= 0)
        return ParseCsv(bytes, SeriesKind::RollCsv);
    if (ColumnOf(names, "intensity") == 1 &&
        (ColumnOf(names, "x") == 0 || ColumnOf(names, "index") == 0))
        return Fail(SeriesError::GraphNotRoll);
    // Text that starts with control bytes other than blanks is binary too.
    for (const char c : bytes.substr(0, 4096)) {
        // Where char is signed, a byte such as 0xB5 is negative and would pass for a control
        // character without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\r' && c != '\n') return Fail(SeriesError::Binary);
    }
    return Fail(SeriesError::UnknownKind);
}

SeriesResult ReadSeriesFile(const std::string& path) {
    // The kind is looked up before anything is opened, so that a named pipe or a folder is refused
    // without a read.
    switch (KindOfPath(path)) {
    case PathKind::Missing: return Fail(SeriesError::Missing);
    case PathKind::Other: return Fail(SeriesError::NotRegular);
    case PathKind::RegularFile: break;
    }
    std::error_code ec;
    // A failed size query is not an error yet: the reservation is skipped and the read decides.
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxSeriesFileBytes) return Fail(SeriesError::TooLarge);
    std::string bytes;
    if (!ec) bytes.reserve(std::size_t(size) + 1); // kept by the read, which only clears it
    // Asks for one byte more than allowed, so that a file which grew after the size query can
    // still exceed the limit that ParseSeries tests.
    switch (ReadRegularFile(path, kMaxSeriesFileBytes + 1, bytes)) {
    case 0: break;
    case REGULAR_FILE_CANNOT_OPEN:
        // Swapped between the look and the open: whatever is there now.
        return Fail(KindOfPath(path) == PathKind::Other ? SeriesError::NotRegular
                                                        : SeriesError::Missing);
    default: return Fail(SeriesError::ReadFailed);
    }
    return ParseSeries(bytes);
}

} // namespace kvor::core
