// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/trace_reader.h"

#include "core/frames.h"
#include "core/regular_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace kvor::core {

namespace {

// The hardware reply says which parameter layout the sensor has.
constexpr int kModelWord = 11;
// The comparison includes this value: 20000 is still a standard model, 20001 a CL one.
constexpr uint16_t kFirstClModel = 20001;

bool StartsWith(std::string_view text, std::string_view start) {
    // substr stops at the end of the text, so a text shorter than the start compares unequal
    // instead of being read past its end.
    return text.substr(0, start.size()) == start;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The next word of `text` from `at` on, separated by spaces or tabs.
std::string_view NextToken(std::string_view text, std::size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '\t') ++at;
    // At the end of the text this is an empty token, which ParseTraceLine takes as the end of the
    // fields.
    return text.substr(start, at - start);
}

// An RX line's kind: dropped bytes and raw blocks say so in their WHAT; a
// frame is 36 bytes.
Traffic ReceivedKind(std::string_view what, std::size_t size) {
    // The words are looked at before the size, because a raw block or a run of dropped bytes may
    // happen to be 36 bytes long too.
    if (StartsWith(what, kTraceSkippedWhat)) return Traffic::SkippedIn;
    for (std::string_view raw : kTraceRawWhats)
        if (StartsWith(what, raw)) return Traffic::RawIn;
    return size == std::size_t(kFrameSize) ? Traffic::FrameIn : Traffic::RawIn;
}

} // namespace

void TraceContext::take(Traffic kind, const uint8_t* bytes, int size) {
    // The words read below lie within a full frame, so anything shorter is left alone and the
    // context stays as it was.
    if (size < kFrameSize) return;
    if (kind == Traffic::FrameOut) {
        // Replies don't change the request, so everything received up to the next frame sent is
        // counted to this one.
        command_ = GetWord(bytes, 1);
        argument_ = GetWord(bytes, 2);
    } else if (kind == Traffic::FrameIn && command_ == CMD_HARDWARE &&
               GetWord(bytes, 1) == CMD_HARDWARE) {
        // Taken only when the last request and the reply both carry the hardware command. The
        // answer then holds for all later traffic until another hardware reply replaces it.
        cl_ = GetWord(bytes, kModelWord) >= kFirstClModel;
    }
}

std::string TraceReadErrorText(int error) {
    switch (error) {
    case TRACE_READ_OK: return "";
    case TRACE_CANNOT_OPEN: return "cannot be opened (missing, or not a regular file)";
    case TRACE_TOO_LARGE:
        return "too large for a trace file (more than " + std::to_string(kTraceFileLimit >> 20) +
               " MB)";
    case TRACE_READ_ERROR: return "could not be read";
    case TRACE_NO_TRACE_LINES:
        return "not a trace file: no line of the form SECONDS TX|RX HEX  # WHAT";
    default: return "could not be read";
    }
}

bool ParseTraceLine(std::string_view line, TraceRecord& record) {
    // Neither the time, the direction nor hex digits contain a '#', so the first one ends the
    // fields; further ones belong to the WHAT.
    const std::size_t hash = line.find('#');
    if (hash == std::string_view::npos) return false; // cut before its comment
    const std::string_view fields = line.substr(0, hash);
    std::string_view what = line.substr(hash + 1);
    if (!what.empty() && what.front() == ' ') what.remove_prefix(1);

    std::size_t at = 0;
    const std::string_view time = NextToken(fields, at);
    double seconds = 0;
    const auto [end, ec] =
        std::from_chars(time.data(), time.data() + time.size(), seconds, std::chars_format::fixed);
    // The number must fill the whole token: "1.5x" is refused, and so is "1e3", since the fixed
    // format stops at the 'e'. from_chars also accepts "inf" and "nan", which the last test turns
    // away.
    if (time.empty() || ec != std::errc{} || end != time.data() + time.size() ||
        !std::isfinite(seconds))
        return false;
    const std::string_view direction = NextToken(fields, at);
    if (direction != "TX" && direction != "RX") return false;

    // The caller may pass the same record for line after line, so the previous line's bytes go
    // first. After a refusal the record can hold part of the refused line.
    record.bytes.clear();
    for (std::string_view hex = NextToken(fields, at); !hex.empty(); hex = NextToken(fields, at)) {
        if (hex.size() != 2 || HexDigit(hex[0]) < 0 || HexDigit(hex[1]) < 0) return false;
        // "1F" gives 1 * 16 + 15 = 31.
        record.bytes.push_back(uint8_t(HexDigit(hex[0]) * 16 + HexDigit(hex[1])));
    }
    if (record.bytes.empty()) return false;
    if (direction == "TX") {
        if (record.bytes.size() != std::size_t(kFrameSize)) return false; // requests are frames
        record.kind = Traffic::FrameOut;
    } else {
        record.kind = ReceivedKind(what, record.bytes.size());
    }
    record.seconds = seconds;
    return true;
}

void TraceParser::feed(const char* data, std::size_t size) {
    const char* const stop = data + size;
    while (data < stop) {
        const char* newline =
            static_cast<const char*>(std::memchr(data, '\n', size_t(stop - data)));
        const char* end = newline ? newline : stop;
        if (!overlong_) {
            const std::size_t n = std::size_t(end - data);
            // Tested before appending, so the buffer stays within the limit. The rest of an
            // overlong line is dropped up to its newline, where endLine counts it as one skipped
            // line.
            if (line_.size() + n > kTraceLineLimit) {
                overlong_ = true;
                line_.clear();
            } else {
                line_.append(data, n);
            }
        }
        // The piece ended inside a line: its start waits in line_ for the next call of feed, or
        // for finish.
        if (!newline) break;
        endLine();
        data = newline + 1;
    }
}

void TraceParser::finish() {
    if (line_.empty() && !overlong_) return;
    const long skipped = summary_.skipped;
    endLine();
    // The count rises only if endLine refused the unterminated line; a complete last line that
    // merely lacks its newline is an entry like any other.
    summary_.cutLastLine = summary_.skipped > skipped;
}

void TraceParser::endLine() {
    // Counted before parsing, so that the record and firstSkipped carry line numbers from 1.
    ++summary_.lines;
    std::string_view line = line_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1); // written on Windows
    const bool blank = !overlong_ && line.find_first_not_of(" \t") == std::string_view::npos;
    if (!blank) {
        if (!overlong_ && ParseTraceLine(line, record_)) {
            // The context takes the frame before it is copied into the record, so a request's own
            // record already shows its command and argument.
            context_.take(record_.kind, record_.bytes.data(), int(record_.bytes.size()));
            record_.command = context_.command();
            record_.argument = context_.argument();
            record_.cl = context_.cl();
            record_.line = summary_.lines;
            ++summary_.entries;
            // The record is reused for the next line: a function that keeps an entry has to copy
            // it.
            if (each_) each_(record_);
        } else {
            if (summary_.skipped++ == 0) summary_.firstSkipped = summary_.lines;
        }
    }
    line_.clear();
    overlong_ = false;
}

namespace {

int Finish(TraceParser& parser, TraceReadSummary* summary) {
    // Must come before the summary is copied, as the last line may still be waiting in the parser.
    parser.finish();
    if (summary) *summary = parser.summary();
    return parser.summary().entries == 0 && parser.summary().skipped > 0 ? TRACE_NO_TRACE_LINES
                                                                         : TRACE_READ_OK;
}

} // namespace

int ReadTraceText(std::string_view text, const TraceRecordFn& each, TraceReadSummary* summary) {
    TraceParser parser(each);
    parser.feed(text.data(), text.size());
    return Finish(parser, summary);
}

int ReadTraceFile(const std::filesystem::path& path, const TraceRecordFn& each,
                  TraceReadSummary* summary, std::size_t limit) {
    // Cleared first, so the early returns below don't leave the counts of a previous read.
    if (summary) *summary = {};
    std::FILE* file = OpenRegularFile(path, OpenMode::Read);
    if (!file) return TRACE_CANNOT_OPEN;
    // What is there now: a trace still being written grows meanwhile, and
    // is read as far as it was when it was opened.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > limit) {
        std::fclose(file);
        return ec ? TRACE_READ_ERROR : TRACE_TOO_LARGE;
    }
    TraceParser parser(each);
    std::size_t left = std::size_t(size);
    bool failed = false;
    char chunk[64 * 1024];
    while (left > 0) {
        // Asking for no more than what is left keeps bytes appended after the size was taken out
        // of the result.
        const std::size_t got = std::fread(chunk, 1, std::min(sizeof chunk, left), file);
        parser.feed(chunk, got);
        left -= got;
        if (got == 0) {
            // Nothing read without an error means the file has become shorter since; what was
            // there is then taken as the whole text.
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    // Done after a failed read too, so the summary covers the lines that were handed over; the
    // read error still decides the result.
    const int result = Finish(parser, summary);
    return failed ? TRACE_READ_ERROR : result;
}

} // namespace kvor::core
