// SPDX-License-Identifier: GPL-3.0-or-later
// The trace of the line read back: the text that --trace and the line
// monitor's Save write, one line per frame or raw block,
//   SECONDS DIR HEX  # WHAT
// into entries (seconds, what kind of traffic, the bytes, and the request
// each belongs to), for the line monitor's offline view and for the
// simulated sensor's replay.
//
// The reader takes what a program wrote and what a person may have edited
// or cut: a line that is no trace line (a cut last line, a line of a binary
// file, a hand-made note) is skipped and counted, never guessed at. What
// cannot be read at all (missing, not a regular file, too large, or no trace
// line in it) is refused with a code the caller turns into a message. The
// reader never waits for another process (regular files only) and never
// holds more than one line of the text at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvor::core {

// What went over the line: a frame written, a frame received, a raw reply
// read (firmware text, video block), or bytes dropped while looking for a
// frame start. In the trace, the first is TX and the others RX.
enum class Traffic { FrameOut, FrameIn, RawIn, SkippedIn };

// The WHAT of dropped bytes, and what the WHAT of a raw block begins with:
// the trace tells these RX lines from frames by them.
inline constexpr std::string_view kTraceSkippedWhat = "no frame start: skipped";
inline constexpr std::string_view kTraceRawWhats[] = {"firmware text", "video block", "raw bytes"};

// The request that traffic belongs to, followed through it in order: the
// request written last, its argument, and whether the sensor said in its
// hardware reply that it has the CL parameter layout (model code above
// 20000), which decides the keys of its parameter blocks.
class TraceContext {
  public:
    void take(Traffic kind, const uint8_t* bytes, int size);
    // -1 before the first request.
    int command() const { return command_; }
    int argument() const { return argument_; }
    bool cl() const { return cl_; }

  private:
    int command_ = -1;
    int argument_ = 0;
    bool cl_ = false;
};

// One entry of a trace read back.
struct TraceRecord {
    double seconds = 0;
    Traffic kind = Traffic::FrameOut;
    int command = -1; // the context, as TraceContext followed it
    int argument = 0;
    bool cl = false;
    std::vector<uint8_t> bytes;
    long line = 0; // where in the text, from 1
};

// A file larger than this is refused: some hours of RUN, far more than the
// line monitor keeps.
inline constexpr std::size_t kTraceFileLimit = std::size_t(256) << 20;
// A longer line is no trace line (the longest the program writes is a raw
// block of the 4096-byte receive buffer, about 12,300 characters).
inline constexpr std::size_t kTraceLineLimit = std::size_t(64) << 10;

struct TraceReadSummary {
    long lines = 0;           // lines of the text, blank ones included
    long entries = 0;         // trace lines read
    long skipped = 0;         // lines that are no trace line (blank lines aside)
    long firstSkipped = 0;    // the number of the first of them; 0: none
    bool cutLastLine = false; // the text ends inside a line, and it was skipped
};

enum TraceReadError {
    TRACE_READ_OK = 0,
    TRACE_CANNOT_OPEN = -1,    // missing, not a regular file, no permission
    TRACE_TOO_LARGE = -2,      // above the limit
    TRACE_READ_ERROR = -3,     // the system failed to read it
    TRACE_NO_TRACE_LINES = -4, // text, but not one trace line in it (a binary file, say)
};

// What an error code means, in English ("not a trace file: no line ...").
std::string TraceReadErrorText(int error);

using TraceRecordFn = std::function<void(const TraceRecord&)>;

// The text in any pieces, a line at a time: each trace line goes to the
// function as it is complete, in order.
class TraceParser {
  public:
    explicit TraceParser(TraceRecordFn each) : each_(std::move(each)) {}
    void feed(const char* data, std::size_t size);
    // The end of the text: a last line without its newline is taken too.
    void finish();
    const TraceReadSummary& summary() const { return summary_; }

  private:
    void endLine();

    TraceRecordFn each_;
    TraceContext context_;
    TraceReadSummary summary_;
    TraceRecord record_;
    std::string line_;
    bool overlong_ = false;
};

// One line (without its newline) as a trace line: seconds, kind and bytes
// (the context aside). False when it is none.
bool ParseTraceLine(std::string_view line, TraceRecord& record);

// The whole text, or the whole file (a regular file of at most `limit`
// bytes). TRACE_READ_OK, or an error; a text of lines that are all blank
// (or none) is an empty trace, no error. Entries already handed over stay
// handed over when an error comes later.
int ReadTraceText(std::string_view text, const TraceRecordFn& each,
                  TraceReadSummary* summary = nullptr);
int ReadTraceFile(const std::filesystem::path& path, const TraceRecordFn& each,
                  TraceReadSummary* summary = nullptr, std::size_t limit = kTraceFileLimit);

} // namespace kvor::core
