// SPDX-License-Identifier: GPL-3.0-or-later
// The trace's lines, and the ring of the last entries that the line monitor
// keeps.
#include "protocol/traffic_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

using namespace kvor;
using protocol::Traffic;
using protocol::TrafficEntry;
using protocol::TrafficRing;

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
    const std::string reply = "00 55 00 AA 00 00 01 F4 00 01 00 01 00 01 00 01 04 00 02 00 00 64 "
                              "00 64 00 02 00 00 00 00 00 00 00 01 00 19";
    const std::string firmware = "00 55 00 07 00 00 00 55 00 AA 00 01 00 01 00 01 04 00 02 00 00 "
                                 "64 00 64 00 02 00 00 00 00 00 00 00 01 00 19";
    const std::string text = "4B 2D 56 4F 52 00 00";
    const std::string video = "00 55 00 09 00 40 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    const struct {
        double seconds;
        Traffic kind;
        std::string hex, line;
    } steps[] = {
        {0.056390, Traffic::FrameOut, echo, "0.056390 TX " + echo + "  # echo check"},
        {0.057090, Traffic::FrameIn, reply, "0.057090 RX " + reply + "  # reply to echo check"},
        {0.1, Traffic::FrameOut, firmware, "0.100000 TX " + firmware + "  # firmware request"},
        {0.2, Traffic::RawIn, text, "0.200000 RX " + text + "  # firmware text \"K-VOR\""},
        {0.3, Traffic::SkippedIn, "FF 01", "0.300000 RX FF 01  # no frame start: skipped"},
        {0.4, Traffic::FrameOut, video,
         "0.400000 TX " + video + "  # video block request, offset 64"},
        {0.5, Traffic::RawIn, "01 02", "0.500000 RX 01 02  # video block, offset 64"},
    };
    protocol::TrafficLog log, entries;
    for (const auto& s : steps) {
        const std::vector<uint8_t> b = Bytes(s.hex);
        EXPECT_EQ(log.line(s.seconds, s.kind, b.data(), int(b.size())), s.line);
        // The entry gives the same line whenever it is made.
        EXPECT_EQ(protocol::TraceLine(entries.entry(s.seconds, s.kind, b.data(), int(b.size()))),
                  s.line);
    }
}

TrafficEntry Numbered(uint64_t n, std::vector<uint8_t>& bytes, size_t size) {
    bytes.resize(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(n * 7 + i);
    return {double(n),    n % 2 ? Traffic::FrameIn : Traffic::FrameOut,
            int(n % 200), int(n % 65536),
            bytes.data(), int(size)};
}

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
    const uint64_t total = TrafficRing::kEntries + 1234;
    for (uint64_t n = 0; n < total; ++n) ring.push(Numbered(n, bytes, 36));
    EXPECT_EQ(ring.size(), TrafficRing::kEntries);
    EXPECT_EQ(ring.first(), 1234u);
    EXPECT_EQ(ring.end(), total);
    EXPECT_EQ(ring.dropped(), 1234u);
    for (uint64_t n : {uint64_t(1234), uint64_t(50'000), total - 1}) ExpectNumbered(ring, n, 36);
}

// Entries of every size, which wrap around the byte buffer at all places:
// the ring keeps the newest ones whole, as many as count and bytes allow.
struct Mix {
    size_t capacity, byteCapacity;
    std::vector<size_t> sizes; // in turn
};

class TrafficRingMix : public ::testing::TestWithParam<Mix> {};

TEST_P(TrafficRingMix, KeepsTheNewestWhole) {
    const Mix& m = GetParam();
    TrafficRing ring(m.capacity, m.byteCapacity);
    std::deque<std::pair<uint64_t, size_t>> expected; // number, size
    std::vector<uint8_t> bytes;
    for (uint64_t n = 0; n < 5000; ++n) {
        const size_t size = m.sizes[n % m.sizes.size()];
        ring.push(Numbered(n, bytes, size));
        expected.push_back({n, size});
        while (expected.size() > m.capacity) {
            expected.pop_front();
        }
        ASSERT_LE(ring.size(), expected.size());
        ASSERT_EQ(ring.end(), n + 1);
        for (uint64_t k = ring.first(); k < ring.end(); ++k)
            ExpectNumbered(ring, k, expected[size_t(k - expected.front().first)].second);
        // Bytes push out no more than they must: the entries held and the
        // one before them would not fit.
        if (ring.first() > expected.front().first) {
            size_t kept = 0;
            for (uint64_t k = ring.first(); k < ring.end(); ++k) kept += size_t(ring.at(k).size);
            ASSERT_GT(kept + m.sizes[(ring.first() - 1) % m.sizes.size()], m.byteCapacity / 2) << n;
        }
    }
}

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
    for (uint64_t n = 0; n < 3; ++n) ring.push(Numbered(n, bytes, 36 + n * 30));
    ring.takeMemory();
    for (uint64_t n = 0; n < 3; ++n) ExpectNumbered(ring, n, 36 + n * 30);
    ring.push(Numbered(3, bytes, 36));
    ExpectNumbered(ring, 3, 36);
}

TEST(TrafficRing, ClearForgetsAndNumbersGoOn) {
    TrafficRing ring(10, 1000);
    std::vector<uint8_t> bytes;
    for (uint64_t n = 0; n < 25; ++n) ring.push(Numbered(n, bytes, 36));
    ring.clear();
    EXPECT_EQ(ring.size(), 0u);
    EXPECT_EQ(ring.first(), 25u);
    EXPECT_EQ(ring.dropped(), 0u);
    ring.push(Numbered(25, bytes, 36));
    ExpectNumbered(ring, 25, 36);
}

} // namespace
