// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/frames.h"
#include "core/parameter_sets.h"
#include "core/sensor_identity.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace kvor::core;

// The parameter blocks, the identity of the connected sensor and the payload
// record of the next frame, all at their start values.
class ParameterSets : public ::testing::Test {
  protected:
    // Fills the payload from a block and, for block 0, also recomputes the band lines kept in the
    // store, so it changes params as well as payload.
    void ToFrame(int block) { ParaToFrame(params, identity, block, payload); }
    // The opposite direction: the payload words overwrite the block, so a test must fill the
    // payload first or accept what an earlier ToFrame left in it.
    void FromFrame(int block) { FrameToPara(params, identity, block, payload); }

    ParameterStore params;
    SensorIdentity identity;
    PayloadRecord payload;
};

TEST_F(ParameterSets, DefaultsOfBothLayouts) {
    // Looked up by item name through the block definition, while most checks below go straight to
    // the word index.
    EXPECT_EQ(GetItem(params.std0, BlockDefinition(Layout::Standard, 0), "Teach-Value"), 512u);
    EXPECT_EQ(GetItem(params.std0, BlockDefinition(Layout::Standard, 0), "Video-Threshold"), 25u);
    EXPECT_EQ(params.std0.word[word::HardwareMode], 1);
    EXPECT_EQ(Get32(params.std1, word::UmSlope), 1024u);
    EXPECT_EQ(Get32(params.std1, word::UmOffset), 32767u);
    EXPECT_EQ(params.cl0.word[word::ClVideoThreshold], 25);
    EXPECT_EQ(params.cl0.word[14], 0) << "Para15 is reserved";
    EXPECT_EQ(Get32(params.cl1, word::UmSlope), 1024u);
    // The words between the first three and the slope, which starts at word 11.
    for (int w = 3; w <= 10; ++w)
        EXPECT_EQ(params.cl1.word[w], 0) << "CL PARA1 reserved word " << w;
    // PARA0: 15 one-word items; PARA1: 11 one-word items and two 32-bit ones.
    for (Layout l : {Layout::Standard, Layout::CL}) {
        // Both blocks fill 15 words: 15 single ones here, and 11 + 2 * 2 in the second block,
        // whose count is therefore 13.
        EXPECT_EQ(BlockDefinition(l, 0).count, 15);
        EXPECT_EQ(BlockDefinition(l, 1).count, 13);
    }
    EXPECT_STREQ(BlockDefinition(Layout::CL, 1).section, "PARA1-CL");
}

// Tests both sides of the boundary: 20000 still sends the standard block, 20001 the CL one. The
// different first words tell which block was sent.
TEST_F(ParameterSets, LayoutSwitchesAboveModelCode20000) {
    params.std0.word[0] = 111;
    params.cl0.word[0] = 222;
    identity.modelCode = 20000;
    ToFrame(0);
    EXPECT_EQ(payload.word[0], 111);
    identity.modelCode = 20001;
    ToFrame(0);
    EXPECT_EQ(payload.word[0], 222);
}

TEST_F(ParameterSets, SlopeAndOffsetTravelAsLowThenHighWord) {
    // The slope splits into 0x2345 in word 11 and 0x0001 in word 12. The offset -2 is 0xFFFFFFFE,
    // so its sign fills the high word.
    Set32(params.std1, word::UmSlope, 0x00012345);
    Set32(params.std1, word::UmOffset, uint32_t(-2));
    ToFrame(1);
    EXPECT_EQ(payload.word[11], 0x2345);
    EXPECT_EQ(payload.word[12], 0x0001);
    EXPECT_EQ(payload.word[13], 0xFFFE);
    EXPECT_EQ(payload.word[14], 0xFFFF);

    // Read back the same way: 0x0002 * 65536 + 0x0400 = 0x00020400.
    payload.word[11] = 0x0400;
    payload.word[12] = 0x0002;
    FromFrame(1);
    EXPECT_EQ(Get32(params.std1, word::UmSlope), 0x00020400u);
}

TEST_F(ParameterSets, FrameToParaZeroLeavesParaOneAlone) {
    const ParameterBlock before = params.std1;
    // Each word gets a value of its own, so word 14 must arrive as 914 and a shift by one would
    // show.
    for (int k = 0; k < 16; ++k) payload.word[k] = uint16_t(900 + k);
    FromFrame(0);
    EXPECT_EQ(params.std0.word[14], 914);
    EXPECT_EQ(0, memcmp(&before, &params.std1, sizeof before));
}

// Teach value, the two tolerances and the pixel count of a sensor, with the band lines expected
// from them.
struct BandCase {
    uint16_t teach, lower, upper, pixels;
    uint16_t expectLower, expectUpper;
};

// WithParamInterface adds GetParam without bringing in a second Test base, which the fixture
// already has.
class BandLines : public ParameterSets, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BandLines, ParaToFrameClampsToLineRange) {
    const BandCase c = GetParam();
    identity.pixelCount = c.pixels;
    params.std0.word[word::TeachValue] = c.teach;
    params.std0.word[word::LowerTolerance] = c.lower;
    params.std0.word[word::UpperTolerance] = c.upper;
    ToFrame(0);
    EXPECT_EQ(params.lines.lowerTolerance, c.expectLower);
    EXPECT_EQ(params.lines.upperTolerance, c.expectUpper);
    EXPECT_EQ(params.lines.teach, c.teach);
    // No case sets a trigger threshold, so this line stays at 256 throughout.
    EXPECT_EQ(params.lines.triggerThreshold, 256);
}

// The first case would reach 50 - 100, below zero, and stops at 0 instead of wrapping around in 16
// bits. The second would reach 4000 + 200 = 4200 and stops at the pixel count 4096. The third
// stays inside: 512 - 100 and 512 + 100.
INSTANTIATE_TEST_SUITE_P(Cases, BandLines,
                         ::testing::Values(BandCase{50, 100, 10, 4096, 0, 60},
                                           BandCase{4000, 10, 200, 4096, 3990, 4096},
                                           BandCase{512, 100, 100, 4096, 412, 612}));

TEST_F(ParameterSets, FrameToParaOneZeroesTheToleranceLines) {
    params.std0.word[word::TeachValue] = 300;
    // Gives the tolerance lines a value first; otherwise the zeros checked below could simply be
    // the start values.
    ToFrame(0);
    ASSERT_NE(params.lines.upperTolerance, 0);
    FromFrame(1);
    EXPECT_EQ(params.lines.upperTolerance, 0);
    EXPECT_EQ(params.lines.lowerTolerance, 0);
    EXPECT_EQ(params.lines.teach, 300);
    // Compared with the block and not with a fixed number, because FromFrame(1) has just
    // overwritten std1 with the words that ToFrame(0) left in the payload.
    EXPECT_EQ(params.lines.triggerThreshold, params.std1.word[word::TriggerThreshold]);
}

TEST_F(ParameterSets, ClLayoutStillTakesBandLinesFromStandardBlocks) {
    identity.modelCode = 20020;
    params.std0.word[word::TeachValue] = 700;
    params.cl0.word[word::TeachValue] = 100;
    ToFrame(0);
    EXPECT_EQ(params.lines.teach, 700);
    // 700 less the standard block's lower tolerance of 100. The CL teach value of 100 would have
    // given 0.
    EXPECT_EQ(params.lines.lowerTolerance, 600);
    // FrameToPara(0) in the CL layout takes the limits from the CL block.
    for (int k = 0; k < 15; ++k) payload.word[k] = params.cl0.word[k];
    FromFrame(0);
    // Now 100 - 100 = 0 and 100 + 100 = 200 from the CL block, while the teach line keeps the 700
    // of the standard block.
    EXPECT_EQ(params.lines.lowerTolerance, 0);
    EXPECT_EQ(params.lines.upperTolerance, 200);
    EXPECT_EQ(params.lines.teach, 700);
}

// Values out of range do not always go to the nearest bound: an evaluation begin of 5000, beyond
// 4096 pixels, falls back to 1. Trigger mode 3 is within range here and stays. One call limits
// both blocks of the layout, as the baud rate in std1 shows.
TEST_F(ParameterSets, LimitsOfTheStandardLayout) {
    ParameterBlock& p0 = params.std0;
    p0.word[word::EvalEnd] = 0;
    p0.word[word::EvalBegin] = 5000;
    p0.word[word::EvalMode] = 7;
    p0.word[word::TriggerMode] = 3;
    p0.word[word::VideoThreshold] = 5;
    p0.word[word::UpperTolerance] = 0;
    p0.word[word::Power] = 1001;
    params.std1.word[word::Rs232Baudrate] = 5;
    ApplyLimits(params, Layout::Standard, 4096);
    EXPECT_EQ(p0.word[word::EvalEnd], 256);
    EXPECT_EQ(p0.word[word::EvalBegin], 1);
    EXPECT_EQ(p0.word[word::EvalMode], 4);
    EXPECT_EQ(p0.word[word::TriggerMode], 3);
    EXPECT_EQ(p0.word[word::VideoThreshold], 10);
    EXPECT_EQ(p0.word[word::UpperTolerance], 1);
    EXPECT_EQ(p0.word[word::Power], 500);
    EXPECT_EQ(params.std1.word[word::Rs232Baudrate], 1);
}

// The CL layout has limits of its own for the same words: an evaluation end of 0 becomes 1 and not
// 256, trigger mode 3 falls back to 0, and an upper tolerance of 0 is allowed.
TEST_F(ParameterSets, LimitsOfTheClLayout) {
    ParameterBlock& p0 = params.cl0;
    p0.word[word::EvalEnd] = 0;
    p0.word[word::TriggerMode] = 3;
    p0.word[word::UpperTolerance] = 0;
    p0.word[word::ClVideoThreshold] = 2000;
    p0.word[word::ClAnalogZoomMode] = 8;
    ApplyLimits(params, Layout::CL, 2048);
    EXPECT_EQ(p0.word[word::EvalEnd], 1);
    EXPECT_EQ(p0.word[word::TriggerMode], 0);
    EXPECT_EQ(p0.word[word::UpperTolerance], 0);
    EXPECT_EQ(p0.word[word::ClVideoThreshold], 950);
    EXPECT_EQ(p0.word[word::ClAnalogZoomMode], 0);
}

} // namespace
