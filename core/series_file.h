// SPDX-License-Identifier: GPL-3.0-or-later
// Series files read back: the measured values of a file this program writes,
// for the review window and the stats command.
//
// Three kinds of file hold a series:
// - the recorder file (the Recorder page, `record`): seven header lines, then
//   one sample per line, five integers separated by tabs (measured value,
//   left edge, right edge, edges, value in micrometres), whatever the column
//   header of the RS-232 mode says. A file whose sample lines have just the
//   columns its header names (four for mode 2, three for mode 3) is read by
//   those names. Single-byte ("µ" the byte 0xB5) or UTF-8, CR LF, LF or CR
//   line ends. A time increment above 0 gives the samples' times
//   (k * increment); without one (mode 1, externally triggered) the time is
//   the sample number;
// - the CSV of `measure --format csv`: a header line naming the columns,
//   "seconds" and "measValue" among them, then a line per measurement;
// - the CSV of SAVE GRAPH for the roll graph: its 100 samples, the oldest
//   first, with the band and the set-point of each; the slots of the history
//   that no measurement filled yet (all zero) are no samples. The time is
//   the sample number, and the band and set-point are those of the newest
//   sample.
//
// Anything else is refused with a text that says why: a missing path, a
// folder or named pipe (never waited on), a file above 256 MiB or of more
// than 10 million samples, an empty or binary file, a file of another
// kind (the video and data graphs' CSVs among them), a header or a line
// that cannot be read (with its line number). A last line without a line
// end that cannot be read was cut off while the file was written: it is left
// out, and the series says so in its notes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvor::core {

enum class SeriesKind { RecorderFile, MeasureCsv, RollCsv };
enum class TimeBase {
    Seconds,      // time in seconds from the first sample (or as the file has it)
    SampleNumber, // the file holds no times: the sample's number, from 0
};

// The column header (line 7) of a recorder file, by RS-232 mode.
enum class RecorderColumns {
    AllFive,    // modes 0 and 1: M-VALUE E-LEFT E-RIGHT EDGES M-VAL[µm]
    EdgesOnly,  // mode 2: M-VALUE E-LEFT E-RIGHT EDGES
    Micrometre, // mode 3: M-VAL[µm] M-VALUE EDGES
};

constexpr std::size_t kMaxSeriesFileBytes = 256u << 20;
constexpr std::size_t kMaxSeriesSamples = 10'000'000;

struct Series {
    SeriesKind kind = SeriesKind::RecorderFile;
    TimeBase timeBase = TimeBase::Seconds;
    std::vector<double> time;        // one per sample
    std::vector<double> pixels;      // the measured value, pixel
    std::vector<double> micrometres; // the sensor's value in µm; empty when the file has none

    // The tolerance band and set-point in pixel, where the file holds them.
    std::optional<double> upper, lower, setPoint;

    // A recorder file's header.
    RecorderColumns columns = RecorderColumns::AllFive;
    std::string date, clock; // lines 1 and 2 as written (UTF-8)
    double increment = 0;    // seconds
    long long declaredSamples = 0;
    long long offsetUm = 0;
    double slopeUm = 0; // µm per pixel

    // What was left out, one English sentence each (kCutLineNote,
    // kEmptySlotsNote with their numbers put in), and those numbers.
    std::vector<std::string> notes;
    long long cutLine = 0;    // the number of the cut last line left out; 0: none
    long long emptySlots = 0; // of the roll graph's history

    std::size_t size() const { return pixels.size(); }
    bool hasMicrometres() const { return !micrometres.empty(); }
};

// Why a file was refused. The texts (SeriesErrorTemplate) hold "%1" for the
// line number where they name one.
enum class SeriesError {
    None,
    Missing,       // no such file, or no permission
    NotRegular,    // a folder, a named pipe, a device
    TooLarge,      // above kMaxSeriesFileBytes
    ReadFailed,    // the read itself failed
    Empty,         // nothing but blanks
    Binary,        // NUL bytes: no text file
    UnknownKind,   // no series file this program writes
    GraphNotRoll,  // the video or data graph's numbers
    Header,        // a recorder file's header line %1 cannot be read
    Line,          // line %1 is no sample of this file
    NoSamples,     // the file holds no sample
    TooManySamples // above kMaxSeriesSamples
};

struct SeriesResult {
    SeriesError error = SeriesError::None;
    long long line = 0; // the line an error names (from 1)
    Series series;      // when error is None
    bool ok() const { return error == SeriesError::None; }
};

// The notes' texts, "%1" where the number goes (translated in the context
// "Series" by the window).
extern const char* const kCutLineNote;
extern const char* const kEmptySlotsNote;

// The text of an error with "%1" where the line number goes (English; the
// window translates it in the context "Series").
const char* SeriesErrorTemplate(SeriesError error);
// The English text, the line number put in: "line 12 is no sample of this file".
std::string SeriesErrorText(const SeriesResult& result);

// The series in a file's bytes.
SeriesResult ParseSeries(std::string_view bytes);
// The series in a file (a regular file only; nothing waits).
SeriesResult ReadSeriesFile(const std::string& path);

// "recorder file", "measure CSV", "roll graph CSV" (English; the window
// translates them in the context "Series").
const char* SeriesKindName(SeriesKind kind);

} // namespace kvor::core
