// SPDX-License-Identifier: GPL-3.0-or-later
// The trace's lines, and the ring of the last entries that the line monitor
// keeps.
#include "protocol/traffic_log.h"

#include "core/frames.h"
#include "core/trace_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace kvor;
using protocol::Traffic;
using protocol::TrafficEntry;
using protocol::TrafficRing;

// Takes two hex digits at every third position, so the pairs must be separated by exactly one
// character: "FF 01" is read at 0 and 3 and gives 255 and 1. A single digit left at the end is
// dropped, an empty text gives no bytes, and a pair that doesn't start with a number makes
// std::stoi throw.
std::vector<uint8_t> Bytes(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 3)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Lines of a connect sequence as --trace has always written them.
TEST(TrafficLog, LinesOfTheTrace) {
    const std::string echo = "00 55 00 05 00 00 01 F4 00 01 00 01 00 01 00 01 04 00 02 00 00 64 "
                             "00 64 00 02 00 00 00 00 00 00 00 01 00 19";
    // Differs from the request only in the second word, 0x00AA instead of 0x0005; that is the echo
    // mark the line reports.
    const std::string reply = "00 55 00 AA 00 00 01 F4 00 01 00 01 00 01 00 01 04 00 02 00 00 64 "
                              "00 64 00 02 00 00 00 00 00 00 00 01 00 19";
    const std::string firmware = "00 55 00 07 00 00 00 55 00 AA 00 01 00 01 00 01 04 00 02 00 00 "
                                 "64 00 64 00 02 00 00 00 00 00 00 00 01 00 19";
    // The five letters of "K-VOR" and two zero bytes, which must not show up in the quoted text.
    const std::string text = "4B 2D 56 4F 52 00 00";
    // The second word is command 9 and the third the offset, 0x0040 = 64. The reply's line repeats
    // this offset although the reply's own bytes don't hold it.
    const std::string video = "00 55 00 09 00 40 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    // The order matters, because incoming bytes are named after the request before them: the raw
    // text counts as firmware text since command 7 went out last, and "01 02" as a video block
    // since command 9 did. A full video block has 128 bytes, 64 samples of two bytes, so the two
    // bytes are reported as a wrong length.
    const struct {
        double seconds;
        Traffic kind;
        std::string hex, line;
    } steps[] = {
        {0.056390, Traffic::FrameOut, echo, "0.056390 TX " + echo + "  # echo check"},
        {0.057090, Traffic::FrameIn, reply,
         "0.057090 RX " + reply + "  # reply to echo check: echo mark"},
        {0.1, Traffic::FrameOut, firmware, "0.100000 TX " + firmware + "  # firmware request"},
        {0.2, Traffic::RawIn, text, "0.200000 RX " + text + "  # firmware text \"K-VOR\""},
        {0.3, Traffic::SkippedIn, "FF 01", "0.300000 RX FF 01  # no frame start: skipped"},
        {0.4, Traffic::FrameOut, video,
         "0.400000 TX " + video + "  # video block request, offset 64"},
        {0.5, Traffic::RawIn, "01 02",
         "0.500000 RX 01 02  # video block, offset 64: 2 bytes, not 128"},
    };
    // Two logs, because each one follows the requests on its own. Both get every step exactly once
    // and in the same order, one making lines directly and the other entries.
    protocol::TrafficLog log, entries;
    for (const auto& s : steps) {
        const std::vector<uint8_t> b = Bytes(s.hex);
        EXPECT_EQ(log.line(s.seconds, s.kind, b.data(), int(b.size())), s.line);
        // The entry gives the same line whenever it is made.
        EXPECT_EQ(protocol::TraceLine(entries.entry(s.seconds, s.kind, b.data(), int(b.size()))),
                  s.line);
    }
}

// A frame of 18 words; the words not given are 0.
std::vector<uint8_t> Frame(std::initializer_list<int> words) {
    // 18 words of two bytes. Shorter lists leave the rest at 0, so {85, 8} is followed by sixteen
    // zero words; a list of more than 18 would write past the end. Values are cut to 16 bits,
    // which keeps 0xFFFF as it is.
    std::vector<uint8_t> bytes(36);
    int k = 0;
    for (int w : words) core::PutWord(bytes.data(), k++, uint16_t(w));
    return bytes;
}

// The WHAT of frames and blocks: their fields, by the names the program
// uses for them, and never longer than the limit.
// A time stamp is written whole, however large: it reads back as itself.
TEST(TrafficLog, TimeStampsOfAnySizeAreWrittenWhole) {
    // The comparison is exact. Written out in full, 1e300 has 301 digits before the decimal point,
    // so a text cut to a usual length would read back as another number.
    for (const double seconds : {0.0, 12.5, 1e9, 5.5e50, 1e300}) {
        const std::string text = protocol::TraceSeconds(seconds);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), seconds) << text;
    }
}

// The entries are built by hand instead of by a TrafficLog, so each case sets the request and the
// layout it needs, and no case depends on the one before.
TEST(TrafficLog, WhatDecodesTheFields) {
    // Has no zero byte to end the text and is 8 bytes over the 72 that are shown, so the limit
    // alone must end it.
    std::vector<uint8_t> firmware(80, 'K');
    std::vector<uint8_t> video(128);
    // The filling stays within 300 to 499, so the 5 and the 1000 set below are the only extremes.
    // Their positions are expected with the block's offset added: 64 + 10 = 74 and 64 + 50 = 114.
    for (int i = 0; i < 64; ++i) core::PutWord(video.data(), i, uint16_t(300 + (i * 37) % 200));
    core::PutWord(video.data(), 10, 5);    // the lowest: sample 64 + 10
    core::PutWord(video.data(), 50, 1000); // the highest: sample 64 + 50
    // The twelve items that both layouts have in common. The three words after them are named
    // differently for a CL sensor, so the cases add those themselves.
    const std::string para0 = "Power=500 Power-Mode=1 Polarity=1 Eval-Mode=1 Eval-Begin=1 "
                              "Eval-End=1024 Teach-Value=512 Upper-Tolerance=100 "
                              "Lower-Tolerance=100 Average=2 Trigger-Mode=0 Analog-Out-Mode=0";
    // Positions in a frame are worth checking by hand when a case is added. In the measurement,
    // words 5 and 6 are the low and high half of one number: 1 * 65536 + 0xE240 (57856) = 123456
    // um. Word 15 holds the outputs as bits, so 1 reads "1/0", 2 reads "0/1" and 3 reads "1/1".
    const struct {
        const char* what;
        Traffic kind;
        // The request the entry belongs to, -1 when there was none. The frame's own code can
        // outrank it: code 8 is a measurement even after command 2, and code 19 a triggered sample
        // even after command 1. For the parameter commands the argument selects PARA0 or PARA1.
        int command, argument;
        // Selects the names of the last PARA0 words: with it, word 15 is Analog-Zoom-Mode and word
        // 16 Video-Threshold; without it, they are CCD-OP-Mode and Hardware-Mode.
        bool cl;
        std::vector<uint8_t> bytes;
        std::string text;
    } cases[] = {
        {"a measurement", Traffic::FrameIn, 8, 0, false,
         Frame({85, 8, 299, 505, 505, 0xE240, 1, 500, 50, 2, 9, 9, 400, 510, 490, 1, 1, 7}),
         "measurement frame: value 505, edges 299/505, outputs 1/0, 123456 um, set-point 500, "
         "max/min 510/490"},
        {"both outputs", Traffic::FrameIn, 8, 0, false,
         Frame({85, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}),
         "measurement frame: value 0, edges 0/0, outputs 1/1, 0 um, set-point 0, max/min 0/0"},
        {"the second output, whatever was asked", Traffic::FrameIn, 2, 0, false,
         Frame({85, 8, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}),
         "measurement frame: value 3, edges 1/2, outputs 0/1, 0 um, set-point 0, max/min 0/0"},
        {"a recorder sample", Traffic::FrameIn, 18, 0, false,
         Frame({85, 18, 505, 299, 511, 0xE240, 1, 2, 7}),
         "recorder frame: value 505, edges 299/511, 123456 um, 2 edges"},
        {"a triggered sample", Traffic::FrameIn, 1, 1, false, Frame({85, 19, 4, 1, 7, 4, 0, 1}),
         "recorder frame, triggered: value 4, edges 1/7, 4 um, 1 edges"},
        {"PARA0 read", Traffic::FrameIn, 2, 0, false,
         Frame({85, 2, 0, 500, 1, 1, 1, 1, 1024, 512, 100, 100, 2, 0, 0, 0, 1, 25}),
         "reply to read PARA0 from RAM: " + para0 + " CCD-OP-Mode=0 Hardware-Mode=1 " +
             "Video-Threshold=25"},
        {"PARA0 of a CL sensor", Traffic::FrameIn, 4, 0, true,
         Frame({85, 4, 0, 500, 1, 1, 1, 1, 1024, 512, 100, 100, 2, 0, 0, 3, 25, 0}),
         "reply to read PARA0 from EEPROM: " + para0 + " Analog-Zoom-Mode=3 Video-Threshold=25 " +
             "Para15=0"},
        {"PARA1 written, a negative offset", Traffic::FrameOut, 3, 1, false,
         Frame({85, 3, 1, 256, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1024, 0, 0xFFFF, 0xFFFF}),
         "write PARA1 to EEPROM: Trigger-Threshold=256 RS-232-Mode=1 RS-232-Baudrate=4 "
         "Analog-Zoom-Mode=0 Para5=0 Para6=0 Para7=0 Para8=0 Para9=0 Para10=0 Para11=0 "
         "um-Slope=1024 um-Offset=-1"},
        {"the teach reply: PARA0", Traffic::FrameIn, 6, 0, false,
         Frame({85, 6, 0, 500, 1, 1, 1, 1, 1024, 512, 100, 100, 2, 0, 0, 0, 1, 25}),
         "reply to teach: " + para0 + " CCD-OP-Mode=0 Hardware-Mode=1 Video-Threshold=25"},
        {"the longest block: cut after a whole item", Traffic::FrameIn, 4, 0, false,
         Frame({85, 4, 0, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535,
                65535, 65535, 65535, 65535, 65535}),
         "reply to read PARA0 from EEPROM: Power=65535 Power-Mode=65535 Polarity=65535 "
         "Eval-Mode=65535 Eval-Begin=65535 Eval-End=65535 Teach-Value=65535 "
         "Upper-Tolerance=65535 Lower-Tolerance=65535 Average=65535 Trigger-Mode=65535 "
         "Analog-Out-Mode=65535 CCD-OP-Mode=65535 ..."},
        {"a reading request keeps its name", Traffic::FrameOut, 2, 0, false,
         Frame({85, 2, 0, 500, 1}), "read PARA0 from RAM"},
        {"hardware", Traffic::FrameIn, 10, 0, false,
         Frame({85, 10, 1, 0, 0, 0, 1024, 2048, 0, 0, 316, 80, 1024}),
         "reply to hardware request: family 1, 1024 pixels, span 2048, firmware 316, model 80, "
         "video 1024"},
        {"hardware of a 256-step video", Traffic::FrameIn, 10, 0, false,
         Frame({85, 10, 4, 0, 0, 0, 512, 2048, 0, 0, 320, 20020, 7}),
         "reply to hardware request: family 4, 512 pixels, span 2048, firmware 320, model 20020, "
         "video 256"},
        {"hardware that is none", Traffic::FrameIn, 10, 0, false, Frame({85, 11, 1}),
         "reply to hardware request: reply code 11, not 10"},
        {"the echo", Traffic::FrameIn, 5, 0, false, Frame({0xAA, 5, 0, 500}),
         "reply to echo check: echo mark"},
        {"no echo", Traffic::FrameIn, 5, 0, false, Frame({85, 5, 0, 500}),
         "reply to echo check: no echo mark"},
        {"an X-FLASH write", Traffic::FrameIn, 102, 248, false, Frame({85, 102, 248, 248, 9}),
         "reply to X-FLASH write, offset 248: page 9 offset 248 written"},
        {"an X-FLASH write asked", Traffic::FrameOut, 102, 8, false, Frame({85, 102, 8, 3, 1, 2}),
         "X-FLASH write, page 3 offset 8"},
        {"a reset", Traffic::FrameIn, 11, 0, false, Frame({85, 11}), "reply to max/min reset"},
        {"no request yet", Traffic::FrameIn, -1, 0, false, Frame({85, 77}), "frame, reply code 77"},
        {"a video block", Traffic::RawIn, 9, 64, false, video,
         "video block, offset 64: min 5 at 74, max 1000 at 114"},
        {"a firmware text beyond 72 bytes", Traffic::RawIn, 7, 0, false, firmware,
         "firmware text \"" + std::string(72, 'K') + "\""},
        {"a raw reply to something else", Traffic::RawIn, 8, 0, false, firmware, "raw bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry only points to the bytes in the table, which outlives it.
        const TrafficEntry e{
            1.0, c.kind, c.command, c.argument, c.bytes.data(), int(c.bytes.size()), c.cl};
        const std::string what = protocol::TraceWhat(e);
        EXPECT_EQ(what, c.text);
        // Checked for every case, but the one that matters is the block of 65535s: its closing "
        // ..." has to fit within the limit too.
        EXPECT_LE(what.size(), protocol::kTraceWhatLimit);
    }
}

// What TraceLine writes, the trace reader reads back: the same entries,
// the request each belongs to and the sensor's layout included.
TEST(TrafficLog, TheReaderReadsBackWhatTheTraceWrites) {
    const std::vector<uint8_t> video(128, 7), text = {'K', '-', 'V', 0, 0, 0};
    // The sequence covers what the reader has to work out again: a frame before any request, a
    // hardware reply whose model 20020 makes the entries after it CL, skipped bytes that contain a
    // frame's start 00 55, and a raw block of 36 bytes that must not come back as a frame.
    const struct {
        Traffic kind;
        std::vector<uint8_t> bytes;
    } steps[] = {
        {Traffic::FrameIn, Frame({85, 8})}, // before any request
        {Traffic::FrameOut, Frame({85, 10})},
        {Traffic::FrameIn, Frame({85, 10, 4, 0, 0, 0, 512, 2048, 0, 0, 316, 20020, 1024})},
        {Traffic::FrameOut, Frame({85, 1, 1, 256})},
        {Traffic::FrameIn, Frame({85, 1, 1, 256})},
        {Traffic::SkippedIn, {0xFF, 0x00, 0x55}},
        {Traffic::FrameOut, Frame({85, 7})},
        {Traffic::RawIn, text},
        {Traffic::RawIn, Frame({85, 8})}, // a raw block of a frame's size
        {Traffic::FrameOut, Frame({85, 9, 192})},
        {Traffic::RawIn, video},
        {Traffic::FrameOut, Frame({85, 8})},
        {Traffic::FrameIn, Frame({85, 8, 1, 2, 3})},
    };
    protocol::TrafficLog log;
    std::string trace;
    std::vector<TrafficEntry> written;
    double seconds = 0.25;
    // Taken by reference on purpose: the entries kept in "written" point into the bytes of the
    // steps, and a copy made for each pass would be gone before they are compared.
    for (const auto& s : steps) {
        written.push_back(log.entry(seconds, s.kind, s.bytes.data(), int(s.bytes.size())));
        trace += protocol::TraceLine(written.back()) + "\n";
        // Changes the sixth decimal as well, the last one a line shows: 0.250000, 1.250001,
        // 2.250002.
        seconds += 1.000001;
    }
    std::vector<core::TraceRecord> read;
    core::TraceReadSummary summary;
    ASSERT_EQ(core::ReadTraceText(
                  trace, [&](const core::TraceRecord& r) { read.push_back(r); }, &summary),
              core::TRACE_READ_OK);
    // The trace contains a SkippedIn entry, yet this stays 0: such an entry is a valid line and is
    // read like the others.
    EXPECT_EQ(summary.skipped, 0);
    // Must stop the test on a difference, because the loop uses the same index for both lists.
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        const TrafficEntry back{read[i].seconds,  read[i].kind,         read[i].command,
                                read[i].argument, read[i].bytes.data(), int(read[i].bytes.size()),
                                read[i].cl};
        EXPECT_EQ(back.kind, written[i].kind);
        EXPECT_EQ(back.command, written[i].command);
        EXPECT_EQ(back.argument, written[i].argument);
        EXPECT_EQ(back.cl, written[i].cl);
        // Time and bytes have no check of their own and are compared through the line. The time is
        // rounded to six decimals there, so the number read back need not equal the original one
        // exactly.
        EXPECT_EQ(protocol::TraceLine(back), protocol::TraceLine(written[i]));
    }
    EXPECT_TRUE(read[4].cl) << "the hardware reply said CL";
}

// Derives every field from n, so that ExpectNumbered can work out the expected entry without a
// stored copy. Number 50000 gets command 0, argument 50000 and a first byte of 350000 mod 256 =
// 48. The entry points into the caller's buffer and holds only until the next call with it; as the
// tests reuse one buffer, older entries stay right only if the ring copies the bytes.
TrafficEntry Numbered(uint64_t n, std::vector<uint8_t>& bytes, size_t size) {
    bytes.resize(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(n * 7 + i);
    return {double(n),    n % 2 ? Traffic::FrameIn : Traffic::FrameOut,
            int(n % 200), int(n % 65536),
            bytes.data(), int(size)};
}

// A failed ASSERT leaves only this function, and the calling test goes on. The size is checked
// before the loop, so a wrong one never leads to reading bytes beyond the entry.
void ExpectNumbered(const TrafficRing& ring, uint64_t n, size_t size) {
    const TrafficEntry e = ring.at(n);
    ASSERT_EQ(e.seconds, double(n));
    ASSERT_EQ(e.command, int(n % 200));
    ASSERT_EQ(e.argument, int(n % 65536));
    ASSERT_EQ(e.kind, n % 2 ? Traffic::FrameIn : Traffic::FrameOut);
    ASSERT_EQ(size_t(e.size), size) << n;
    for (size_t i = 0; i < size; ++i)
        ASSERT_EQ(e.bytes[i], uint8_t(n * 7 + i)) << n << " byte " << i;
}

TEST(TrafficRing, KeepsExactlyTheNewest100000) {
    TrafficRing ring;
    std::vector<uint8_t> bytes;
    // 1234 pushes more than the ring holds, so numbers 0 to 1233 must be gone. Numbers are never
    // reused: first() is then 1234, and end() is one past the newest.
    const uint64_t total = TrafficRing::kEntries + 1234;
    for (uint64_t n = 0; n < total; ++n) ring.push(Numbered(n, bytes, 36));
    EXPECT_EQ(ring.size(), TrafficRing::kEntries);
    EXPECT_EQ(ring.first(), 1234u);
    EXPECT_EQ(ring.end(), total);
    EXPECT_EQ(ring.dropped(), 1234u);
    // The oldest entry still held, one from the middle and the newest.
    for (uint64_t n : {uint64_t(1234), uint64_t(50'000), total - 1}) ExpectNumbered(ring, n, 36);
}

// Entries of every size, which wrap around the byte buffer at all places:
// the ring keeps the newest ones whole, as many as count and bytes allow.
struct Mix {
    // The two limits work together, and whichever is reached first pushes out the oldest entries.
    size_t capacity, byteCapacity;
    std::vector<size_t> sizes; // in turn
};

class TrafficRingMix : public ::testing::TestWithParam<Mix> {};

TEST_P(TrafficRingMix, KeepsTheNewestWhole) {
    const Mix& m = GetParam();
    TrafficRing ring(m.capacity, m.byteCapacity);
    // A model limited by the count alone, so it holds at least as much as the ring. Its front
    // gives the base for looking up sizes: with a capacity of 100, after number 149 the front is
    // 50, and number 60 is found at index 10.
    std::deque<std::pair<uint64_t, size_t>> expected; // number, size
    std::vector<uint8_t> bytes;
    for (uint64_t n = 0; n < 5000; ++n) {
        const size_t size = m.sizes[n % m.sizes.size()];
        ring.push(Numbered(n, bytes, size));
        expected.push_back({n, size});
        while (expected.size() > m.capacity) {
            expected.pop_front();
        }
        // Together with the next check this keeps ring.first() from falling below the model's
        // front, where the unsigned subtraction in the loop would wrap around.
        ASSERT_LE(ring.size(), expected.size());
        ASSERT_EQ(ring.end(), n + 1);
        // Every held entry is compared after every push, so an entry damaged by a later one is
        // found at the push that did it.
        for (uint64_t k = ring.first(); k < ring.end(); ++k)
            ExpectNumbered(ring, k, expected[size_t(k - expected.front().first)].second);
        // Bytes push out no more than they must: the entries held and the
        // one before them would not fit.
        if (ring.first() > expected.front().first) {
            size_t kept = 0;
            for (uint64_t k = ring.first(); k < ring.end(); ++k) kept += size_t(ring.at(k).size);
            // Adds the size of the newest dropped entry, worked out from its number, and asks for
            // more than half the buffer. With 1000 bytes and blocks of 36 the sum must exceed 500,
            // so at least 13 entries have to be held.
            ASSERT_GT(kept + m.sizes[(ring.first() - 1) % m.sizes.size()], m.byteCapacity / 2) << n;
        }
    }
}

// The first two sets separate the limits: 100 blocks of 36 need 3600 bytes, far below 1 << 20,
// while 1000 bytes hold at most 27 such blocks, far below the count of 1000.
INSTANTIATE_TEST_SUITE_P(Sizes, TrafficRingMix,
                         ::testing::Values(Mix{100, 1 << 20, {36}},          // count bounds
                                           Mix{1000, 1000, {36}},            // bytes bound
                                           Mix{1000, 997, {36, 128, 72, 1}}, // odd wraps
                                           Mix{50, 4096, {4096, 36, 2000}},  // whole-buffer blocks
                                           Mix{300, 5000, {36, 36, 36, 700, 36, 3}}));

// Start-up takes the ring's memory after the first frames are in it.
TEST(TrafficRing, TakingTheMemoryKeepsWhatIsHeld) {
    TrafficRing ring;
    std::vector<uint8_t> bytes;
    // Different sizes of 36, 66 and 96 bytes, so that an entry moved to a wrong position or with a
    // wrong length would show.
    for (uint64_t n = 0; n < 3; ++n) ring.push(Numbered(n, bytes, 36 + n * 30));
    ring.takeMemory();
    for (uint64_t n = 0; n < 3; ++n) ExpectNumbered(ring, n, 36 + n * 30);
    // The numbering has to continue after the memory is taken: this entry must be number 3.
    ring.push(Numbered(3, bytes, 36));
    ExpectNumbered(ring, 3, 36);
}

TEST(TrafficRing, ClearForgetsAndNumbersGoOn) {
    TrafficRing ring(10, 1000);
    std::vector<uint8_t> bytes;
    // 25 pushes into room for 10 entries, so the ring has already dropped some before it is
    // cleared.
    for (uint64_t n = 0; n < 25; ++n) ring.push(Numbered(n, bytes, 36));
    ring.clear();
    EXPECT_EQ(ring.size(), 0u);
    // The ring is empty, but first() moves up to the next number instead of going back to 0. The
    // dropped count does start again, so from here on it no longer equals first().
    EXPECT_EQ(ring.first(), 25u);
    EXPECT_EQ(ring.dropped(), 0u);
    ring.push(Numbered(25, bytes, 36));
    // The new entry is found under 25, so a number noted before the clearing can't come to mean a
    // different entry.
    ExpectNumbered(ring, 25, 36);
}

} // namespace
