// SPDX-License-Identifier: GPL-3.0-or-later
// Trace files read back: what is a trace line and what is skipped, the
// request each entry belongs to, and the files that are refused (never
// waited on, never half taken).
#include "support/fifo.h"

#include "core/trace_reader.h"

#include "support/file_folder_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace kvor::core;

// Frames of a connect sequence as --trace writes them.
const std::string kEcho = "00 55 00 05 00 00 01 F4 00 01 00 01 00 01 00 01 04 00 02 00 00 64 "
                          "00 64 00 02 00 00 00 00 00 00 00 01 00 19";
// The same bytes as the request except byte 3, which is AA instead of 05.
const std::string kEchoReply = "00 55 00 AA 00 00 01 F4 00 01 00 01 00 01 00 01 04 00 02 00 00 "
                               "64 00 64 00 02 00 00 00 00 00 00 00 01 00 19";
const std::string kHardware = "00 55 00 0A 00 00 00 55 00 AA 00 01 00 01 00 01 04 00 02 00 00 "
                              "64 00 64 00 02 00 00 00 00 00 00 00 01 00 19";
// Model code 20020 (0x4E34): the CL layout.
const std::string kHardwareReply = "00 55 00 0A 00 04 00 00 00 00 00 00 02 00 08 00 00 00 00 "
                                   "00 01 3C 4E 34 04 00 00 00 00 00 00 00 00 00 00 00";
// Byte 3 is the command, 2, and byte 5 holds the 1 that the test expects as the argument.
const std::string kReadPara1 = "00 55 00 02 00 01 01 00 00 00 00 01 00 00 00 00 00 00 00 00 00 "
                               "00 00 00 00 00 00 00 04 00 00 00 7F FF 00 00";

const std::string kGood =
    "0.001956 TX " + kEcho + "  # echo check\n" + //
    "0.002000 RX " + kEchoReply + "  # reply to echo check\n" + "0.100000 TX " + kHardware +
    "  # hardware request\n" + "0.101000 RX " + kHardwareReply + "  # reply to hardware request\n" +
    "0.200000 RX FF 01  # no frame start: skipped\n" + "0.300000 TX " + kReadPara1 +
    "  # read PARA1 from RAM\n" + "0.400000 RX 4B 2D 56  # firmware text \"K-V\"\n" +
    "0.500000 RX " + kReadPara1 + "  # raw bytes\n";

// The part of a record that the tests compare as a whole. It holds the number of bytes instead of
// the bytes, which keeps the expected tables short.
struct Entry {
    Traffic kind;
    // The request the entry belongs to: for a received line that is the last one sent, not what
    // its own bytes say.
    int command, argument;
    // Whether the CL layout applies at this entry.
    bool cl;
    size_t size;
    // The line's number in the text, from 1, with blank and skipped lines counted.
    long line;
    bool operator==(const Entry&) const = default;
};

// What one reading gave. entries and records are filled together, so the same index means the same
// trace line in both.
struct Read {
    int result;
    TraceReadSummary summary;
    std::vector<Entry> entries;
    std::vector<TraceRecord> records;
};

Read ReadText(const std::string& text) {
    Read r;
    r.result = ReadTraceText(
        text,
        [&r](const TraceRecord& t) {
            r.entries.push_back({t.kind, t.command, t.argument, t.cl, t.bytes.size(), t.line});
            // A copy, so that the bytes and the time can be checked after the reader has returned.
            r.records.push_back(t);
        },
        &r.summary);
    return r;
}

TEST(TraceReader, ReadsEveryKindWithItsRequest) {
    const Read r = ReadText(kGood);
    ASSERT_EQ(r.result, TRACE_READ_OK);
    const std::vector<Entry> expected = {
        {Traffic::FrameOut, 5, 0, false, 36, 1},  {Traffic::FrameIn, 5, 0, false, 36, 2},
        {Traffic::FrameOut, 10, 0, false, 36, 3}, {Traffic::FrameIn, 10, 0, true, 36, 4},
        {Traffic::SkippedIn, 10, 0, true, 2, 5},  {Traffic::FrameOut, 2, 1, true, 36, 6},
        {Traffic::RawIn, 2, 1, true, 3, 7},       {Traffic::RawIn, 2, 1, true, 36, 8},
    };
    EXPECT_EQ(r.entries, expected);
    EXPECT_EQ(r.summary.entries, 8);
    EXPECT_EQ(r.summary.skipped, 0);
    EXPECT_DOUBLE_EQ(r.records[0].seconds, 0.001956);
    EXPECT_EQ(r.records[6].bytes, (std::vector<uint8_t>{0x4B, 0x2D, 0x56}));
    EXPECT_EQ(r.records[1].bytes[3], 0xAA);
}

// Lines that are no trace line are skipped and counted; the rest is read.
TEST(TraceReader, SkipsWhatIsNoTraceLine) {
    // Each line breaks one rule of the format. The binary line needs its length, 9, because a zero
    // byte would end the string early, and its literal is split after \x7F because the E would be
    // taken as another hex digit.
    const struct {
        const char* what;
        std::string line;
    } bad[] = {
        {"no comment: cut", "0.1 TX " + kEcho},
        {"cut in the hex", "0.1 RX 00 55 0  # reply"},
        {"a request is a whole frame", "0.1 TX 00 55 00 08  # measurement request"},
        {"no bytes", "0.1 RX  # raw bytes"},
        {"no direction", "0.1 " + kEcho + "  # echo check"},
        {"another direction", "0.1 XX 00  # what"},
        {"no time", "TX " + kEcho + "  # echo check"},
        {"time not a number", "1e5x TX " + kEcho + "  # echo check"},
        {"time infinite", "inf TX " + kEcho + "  # echo check"},
        {"a byte of three digits", "0.1 RX 001  # raw bytes"},
        {"not hex", "0.1 RX 0G  # raw bytes"},
        {"a binary line", std::string("\x7F"
                                      "ELF\x02\x01\x01\x00\x00",
                                      9)},
        {"overlong", "0.1 RX " + std::string(kTraceLineLimit, 'A') + "  # raw bytes"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        // Between two good lines, with a blank line and a CRLF line.
        const std::string text = "0.1 TX " + kEcho + "  # echo check\r\n\n" + b.line + "\n" +
                                 "0.2 RX " + kEchoReply + "  # reply to echo check\n";
        const Read r = ReadText(text);
        EXPECT_EQ(r.result, TRACE_READ_OK);
        ASSERT_EQ(r.entries.size(), 2u);
        EXPECT_EQ(r.entries[1], (Entry{Traffic::FrameIn, 5, 0, false, 36, 4}));
        EXPECT_EQ(r.summary.lines, 4);
        // Only the bad line counts; the blank line is in the number of lines but not among the
        // skipped ones.
        EXPECT_EQ(r.summary.skipped, 1);
        EXPECT_EQ(r.summary.firstSkipped, 3);
        EXPECT_FALSE(r.summary.cutLastLine);
    }
}

TEST(TraceReader, ALastLineWithoutItsNewline) {
    // Whole but for the newline: taken.
    Read r = ReadText("0.1 TX " + kEcho + "  # echo ch");
    // The comment is cut too, but all the bytes and the start of the comment are there, which is
    // enough.
    EXPECT_EQ(r.result, TRACE_READ_OK);
    EXPECT_EQ(r.entries.size(), 1u);
    EXPECT_FALSE(r.summary.cutLastLine);
    // Cut in the bytes: skipped, and said.
    r = ReadText("0.1 TX " + kEcho + "  # echo check\n0.2 RX 00 55 00 A");
    EXPECT_EQ(r.result, TRACE_READ_OK);
    EXPECT_EQ(r.entries.size(), 1u);
    // The cut line is reported twice: as the cut last line, and as an ordinary skipped line, here
    // number 2.
    EXPECT_TRUE(r.summary.cutLastLine);
    EXPECT_EQ(r.summary.firstSkipped, 2);
}

// The reader takes the text in any pieces: the same entries.
TEST(TraceReader, PiecesMakeNoDifference) {
    const Read whole = ReadText(kGood);
    // Pieces of 1, 7 and 36 bytes end in the middle of times, bytes and comments, so the parser
    // has to keep an unfinished line between calls; 4096 hands over the whole text at once.
    for (size_t piece : {1u, 7u, 36u, 4096u}) {
        std::vector<Entry> entries;
        TraceParser parser([&](const TraceRecord& t) {
            entries.push_back({t.kind, t.command, t.argument, t.cl, t.bytes.size(), t.line});
        });
        for (size_t at = 0; at < kGood.size(); at += piece)
            parser.feed(kGood.data() + at, std::min(piece, kGood.size() - at));
        // Tells the parser that no more text comes; feed() alone cannot know that a line without a
        // newline is the last one.
        parser.finish();
        EXPECT_EQ(entries, whole.entries) << piece;
    }
}

class TraceFiles : public FileFolderTest {};

TEST_F(TraceFiles, GoodOnesAreReadOthersRefused) {
    std::string binary;
    // As 131 is odd, any 256 bytes in a row hold all byte values, newlines and zeros included: the
    // file does have lines, but none is a trace line.
    for (int i = 0; i < 5000; ++i) binary += char((i * 131 + 7) % 256);
    // An empty or blank file is a good trace with no entries, while a file with text but no trace
    // line is refused. The limit itself is still allowed: a file of exactly that size is read, one
    // byte more is too large.
    const struct {
        const char* what;
        std::string content;
        size_t limit;
        int result;
        long entries;
    } cases[] = {
        {"a trace", kGood, kTraceFileLimit, TRACE_READ_OK, 8},
        {"a trace with a cut last line", kGood + "0.6 RX 00 5", kTraceFileLimit, TRACE_READ_OK, 8},
        {"an empty file", "", kTraceFileLimit, TRACE_READ_OK, 0},
        {"blank lines", "\n \n\t\r\n", kTraceFileLimit, TRACE_READ_OK, 0},
        {"a binary file", binary, kTraceFileLimit, TRACE_NO_TRACE_LINES, 0},
        {"a text of something else", "[PARA0]\nPower=500\n", kTraceFileLimit, TRACE_NO_TRACE_LINES,
         0},
        {"above the limit", kGood, kGood.size() - 1, TRACE_TOO_LARGE, 0},
        {"at the limit", kGood, kGood.size(), TRACE_READ_OK, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("t.txt", c.content);
        long entries = 0;
        TraceReadSummary summary;
        EXPECT_EQ(ReadTraceFile(
                      path, [&](const TraceRecord&) { ++entries; }, &summary, c.limit),
                  c.result);
        // For a file above the limit the number of entries is left open; the summary must still
        // agree with the calls made.
        if (c.result != TRACE_TOO_LARGE) {
            EXPECT_EQ(entries, c.entries);
        }
        EXPECT_EQ(summary.entries, entries);
        // Each refusal needs a text to show; for a good result either is accepted.
        EXPECT_FALSE(TraceReadErrorText(c.result).empty() && c.result != TRACE_READ_OK);
    }
}

TEST_F(TraceFiles, WhatIsNoRegularFileIsRefusedAtOnce) {
    int calls = 0;
    const auto count = [&](const TraceRecord&) { ++calls; };
    EXPECT_EQ(ReadTraceFile(dir / "missing.txt", count), TRACE_CANNOT_OPEN);
    for (const NotAFile& thing : kNotRegularFiles) {
        SCOPED_TRACE(thing.what);
        PlacedNotAFile placed(thing, (dir / "thing").string());
        ASSERT_TRUE(placed.ok());
        int result = 0;
        // A plain open of a named pipe for reading waits until somebody opens it for writing, so
        // the call is watched for its return and not only for its result.
        EXPECT_TRUE(ReturnsWithoutWaiting(placed.path(),
                                          [&] { result = ReadTraceFile(placed.path(), count); }));
        EXPECT_EQ(result, TRACE_CANNOT_OPEN);
        EXPECT_TRUE(placed.unchanged());
    }
    // One counter for all the calls above: a refused path must not hand over a single record.
    EXPECT_EQ(calls, 0);
}

} // namespace
