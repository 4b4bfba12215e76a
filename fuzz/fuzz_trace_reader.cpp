// SPDX-License-Identifier: GPL-3.0-or-later
// The trace reader, two ways on every input.
//
// The input as the text of a trace file. Properties:
// - the result is an empty or read trace, or "no trace lines" exactly when
//   no line was one and some line was something else;
// - every entry has bytes; a request is a whole frame; the seconds are
//   finite; entries come in line order, and entries and skipped lines are
//   at most the lines;
// - the text fed in any pieces gives the same entries;
// - the entries written again as the trace writes them read back the same
//   (kind, bytes, request, layout, seconds as written).
//
// The input as a script of traffic (kind, seconds, bytes per entry), written
// as --trace writes it. Property: the reader reads back exactly the entries
// written, each with the request it belongs to.
#include "core/trace_reader.h"
#include "fuzz/fuzz_input.h"
#include "protocol/traffic_log.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace kvor;
using core::TraceRecord;
using core::Traffic;
using fuzz::FuzzInput;
using fuzz::Require;

protocol::TrafficEntry EntryOf(const TraceRecord& r) {
    return {r.seconds, r.kind, r.command, r.argument, r.bytes.data(), int(r.bytes.size()), r.cl};
}

bool Same(const TraceRecord& a, const TraceRecord& b) {
    return a.kind == b.kind && a.bytes == b.bytes && a.command == b.command &&
           a.argument == b.argument && a.cl == b.cl &&
           protocol::TraceSeconds(a.seconds) == protocol::TraceSeconds(b.seconds);
}

std::vector<TraceRecord> ReadAll(const std::string& text, core::TraceReadSummary* summary,
                                 int* result) {
    std::vector<TraceRecord> records;
    *result = core::ReadTraceText(
        text, [&](const TraceRecord& r) { records.push_back(r); }, summary);
    return records;
}

void AsText(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    core::TraceReadSummary summary;
    int result = 0;
    const std::vector<TraceRecord> records = ReadAll(text, &summary, &result);
    Require(result == core::TRACE_READ_OK || result == core::TRACE_NO_TRACE_LINES,
            "a text reads or holds no trace line");
    Require((result == core::TRACE_NO_TRACE_LINES) == (records.empty() && summary.skipped > 0),
            "no trace lines exactly when none was read and something was skipped");
    Require(summary.entries == long(records.size()), "every entry counted");
    Require(summary.entries + summary.skipped <= summary.lines, "at most the lines");
    long line = 0;
    for (const TraceRecord& r : records) {
        Require(!r.bytes.empty(), "an entry has bytes");
        Require(r.kind != Traffic::FrameOut || r.bytes.size() == 36, "a request is a frame");
        Require(std::isfinite(r.seconds), "finite seconds");
        Require(r.line > line && r.line <= summary.lines, "entries in line order");
        line = r.line;
    }

    // In pieces whose lengths the input's own bytes choose.
    std::vector<TraceRecord> pieces;
    core::TraceParser parser([&](const TraceRecord& r) { pieces.push_back(r); });
    for (size_t at = 0; at < size;) {
        const size_t n = std::min<size_t>(size - at, 1 + data[at] % 97);
        parser.feed(text.data() + at, n);
        at += n;
    }
    parser.finish();
    Require(pieces.size() == records.size(), "pieces give as many entries");
    for (size_t i = 0; i < records.size(); ++i)
        Require(Same(pieces[i], records[i]) && pieces[i].line == records[i].line,
                "pieces give the same entries");

    // Written again by the trace's own writer.
    std::string again;
    for (const TraceRecord& r : records) {
        const std::string written = protocol::TraceLine(EntryOf(r));
        if (written.size() > core::kTraceLineLimit) return; // the reader would rightly skip it
        again += written + "\n";
    }
    core::TraceReadSummary summary2;
    const std::vector<TraceRecord> back = ReadAll(again, &summary2, &result);
    Require(summary2.skipped == 0 && back.size() == records.size(),
            "what the writer writes is all trace lines");
    for (size_t i = 0; i < back.size(); ++i)
        Require(Same(back[i], records[i]), "the entries written again read back the same");
}

void AsScript(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    protocol::TrafficLog log;
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<protocol::TrafficEntry> written;
    std::string text;
    while (!in.empty() && written.size() < 300) {
        const uint8_t b = in.byte();
        const Traffic kind = Traffic(b % 4);
        const double seconds = in.word() * 0.001 + (b >> 2) * 1000.0;
        const size_t n = kind == Traffic::FrameOut || kind == Traffic::FrameIn
                             ? 36
                             : 1 + (b & 0x80 ? in.word() % 5000 : in.byte());
        std::vector<uint8_t> block = in.bytes(n);
        block.resize(n);
        bytes.push_back(std::move(block));
        written.push_back(log.entry(seconds, kind, bytes.back().data(), int(n)));
        text += protocol::TraceLine(written.back()) + "\n";
    }
    core::TraceReadSummary summary;
    int result = 0;
    const std::vector<TraceRecord> read = ReadAll(text, &summary, &result);
    Require(result == core::TRACE_READ_OK && summary.skipped == 0, "the trace is all read");
    Require(read.size() == written.size(), "as many entries as written");
    for (size_t i = 0; i < read.size(); ++i) {
        const protocol::TrafficEntry& w = written[i];
        const TraceRecord& r = read[i];
        Require(r.kind == w.kind, "the same kind");
        Require(r.bytes == bytes[i], "the same bytes");
        Require(r.command == w.command && r.argument == w.argument && r.cl == w.cl,
                "the same request");
        Require(protocol::TraceSeconds(r.seconds) == protocol::TraceSeconds(w.seconds),
                "the same seconds");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AsText(data, size);
    AsScript(data, size);
    return 0;
}
