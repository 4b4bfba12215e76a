// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using namespace kvor::core;

// Checks how an 18-word frame is taken apart by ParseResponseFrame and put together by
// BuildCommandFrame, both working on one shared payload record. A reply's words land in that
// record, and the next command sends the first 15 of them back behind its sync word, command and
// argument. Frames are filled with counting values, so a word that lands one place off shows up as
// a wrong number.
std::vector<uint16_t> Counting(uint16_t from) {
    std::vector<uint16_t> v;
    for (int i = 0; i < 16; ++i) v.push_back(uint16_t(from + i));
    return v;
}

// A payload record and the transmit and receive buffers of one exchange, as
// the channel holds them.
class Frames : public ::testing::Test {
  protected:
    // A 36-byte response frame in the receive buffer: word 0 sync, word 1
    // reply code, then the words 2..17 given (missing ones 0).
    void PutFrame(uint16_t code, std::vector<uint16_t> rest, uint16_t sync = kSyncWord) {
        PutWord(rx, 0, sync);
        PutWord(rx, 1, code);
        for (int w = 2; w < 18; ++w) PutWord(rx, w, w - 2 < int(rest.size()) ? rest[w - 2] : 0);
    }
    int Parse() { return ParseResponseFrame(rx, payload); }
    void Build(int command, int argument) { BuildCommandFrame(payload, command, argument, tx); }

    PayloadRecord payload;
    uint8_t tx[kBufferSize] = {};
    uint8_t rx[kBufferSize] = {};
};

struct Classification {
    uint16_t code;
    int kind;
    int firstUnpackedWord; // frame word that lands in payload word 0
};

class ParseTable : public Frames, public ::testing::WithParamInterface<Classification> {};

TEST_P(ParseTable, ClassifiesByReplyCodeAndUnpacks) {
    const Classification c = GetParam();
    // A marker in the last payload word: a parameter reply unpacks frame words 3 to 17, which is
    // 15 words, so nothing may overwrite it.
    payload.word[15] = 0xBEEF;
    PutFrame(c.code, Counting(1000)); // frame word w holds 1000 + (w - 2)
    EXPECT_EQ(Parse(), c.kind);
    const int words = c.kind == REPLY_PARAMETER ? 15 : 16;
    for (int k = 0; k < words; ++k)
        EXPECT_EQ(payload.word[k], 1000 + (c.firstUnpackedWord - 2) + k) << "payload word " << k;
    if (c.kind == REPLY_PARAMETER) {
        EXPECT_EQ(payload.word[15], 0xBEEF) << "word 15 must stay";
    }
}

INSTANTIATE_TEST_SUITE_P(ReplyCodes, ParseTable,
                         ::testing::Values(Classification{8, REPLY_MEASUREMENT, 2},
                                           Classification{18, REPLY_RECORDER, 2},
                                           Classification{19, REPLY_RECORDER, 2},
                                           Classification{10, REPLY_PARAMETER, 3},
                                           Classification{170, REPLY_PARAMETER, 3},
                                           Classification{1, REPLY_PARAMETER, 3},
                                           Classification{0xFFF8, REPLY_PARAMETER, 3}));

TEST_F(Frames, WrongSyncWordStillClassifiesByReplyCode) {
    PutFrame(8, Counting(1), 0x1234);
    EXPECT_EQ(Parse(), REPLY_MEASUREMENT);
    EXPECT_EQ(payload.word[0], 1);
}

TEST_F(Frames, BaudRateCommandBytes) {
    Build(190, 4);
    // 190 is 0xBE. The bytes not listed are 0, so this also relies on a new payload record being
    // all zero.
    std::array<uint8_t, 36> expected{0x00, 0x55, 0x00, 0xBE, 0x00, 0x04};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), tx));
}

TEST_F(Frames, CommandCarriesPayloadOfLastReplyUnchanged) {
    PutFrame(8, Counting(500));
    Parse();
    Build(7, 0);
    EXPECT_EQ(GetWord(tx, 0), kSyncWord);
    EXPECT_EQ(GetWord(tx, 1), 7);
    EXPECT_EQ(GetWord(tx, 2), 0);
    // Payload word k goes to frame word 3 + k, so word 15 has no place in the 18-word frame and is
    // not sent.
    for (int k = 0; k < 15; ++k) EXPECT_EQ(GetWord(tx, 3 + k), 500 + k);
}

TEST_F(Frames, CommandAndArgumentAreSixteenBitBigEndian) {
    payload.word[14] = 0xA1B2;
    // Only the low 16 bits go out: 0x1FFFF and -1 both become FF FF. Payload word 14 fills frame
    // word 17, bytes 34 and 35.
    Build(0x1FFFF, -1);
    EXPECT_EQ(tx[2], 0xFF);
    EXPECT_EQ(tx[3], 0xFF);
    EXPECT_EQ(tx[4], 0xFF);
    EXPECT_EQ(tx[5], 0xFF);
    EXPECT_EQ(tx[34], 0xA1);
    EXPECT_EQ(tx[35], 0xB2);
}

} // namespace
