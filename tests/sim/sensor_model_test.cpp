// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated sensor's protocol model, without any port.
#include "frame_helpers.h"
#include "sim/sensor_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace kvor::sim;
using namespace kvor::sim::test;
using namespace std::chrono_literals;

namespace {

// The first word of a frame, 0x0055, which travels as the bytes 00 55.
constexpr std::uint16_t kSync16 = 85;

// Builds a configuration from the four identity values the tests vary. The defaults describe a
// sensor of family 1 with 4096 pixels and 10-bit video; the rest of SimConfig keeps its own
// defaults.
SimConfig sensor(std::uint16_t model, std::uint16_t family = 1, std::uint16_t pixels = 4096,
                 std::uint16_t video = 1024) {
    SimConfig c;
    c.identity.modelCode = model;
    c.identity.family = family;
    c.identity.pixelCount = pixels;
    c.identity.videoResolution = video;
    return c;
}

// Picks a measurement out of a reply by word position. Words 0 and 1, sync and code, are left for
// the caller to check.
Measurement decodeMeasurement(const FrameWords& w) {
    Measurement m;
    m.leftEdge = w[2];
    m.rightEdge = w[3];
    m.measValue = w[4];
    // The 32-bit value comes low word first: w[5] = 5 and w[6] = 1 give 65541. Widening w[6]
    // before the shift keeps the arithmetic unsigned.
    m.measValueUm = w[5] | std::uint32_t{w[6]} << 16;
    m.teachValue = w[7];
    m.hwTolerance = w[8];
    m.edgeCount = w[9];
    m.sideLevelA = w[10];
    m.sideLevelB = w[11];
    m.actualPower = w[12];
    m.maxValue = w[13];
    m.minValue = w[14];
    m.outputState = w[15];
    return m;
}

// Measures at a moment chosen by the test, so results depend on simulated time and not on how fast
// the test runs. Failures are recorded with EXPECT because a function that returns a value cannot
// use ASSERT.
Measurement measureAt(SensorModel& model, SimTime t) {
    const auto reply = model.respond(request(cmd::Measure), t);
    EXPECT_EQ(reply.size(), kFrameBytes);
    const FrameWords w = wordsOf(reply);
    EXPECT_EQ(w[1], cmd::Measure);
    return decodeMeasurement(w);
}

// PARA0 of the model's layout with another evaluation range and mode.
void setEvaluation(SensorModel& model, std::uint16_t begin, std::uint16_t end, std::uint16_t mode) {
    // A write replaces the whole block, so the present one is read first and three words are
    // changed in it. The model must use the standard or CL positions these three fields share.
    ParaBlock p0 = model.block(Memory::Ram, 0);
    p0[para0::EvalBegin] = begin;
    p0[para0::EvalEnd] = end;
    p0[para0::EvalMode] = mode;
    model.respond(request(cmd::WriteRam, 0, p0));
}

// Sets the micrometre scale through PARA1. A slope of 1024 stands for a factor of 1, as the
// micrometre test works out.
void setScale(SensorModel& model, std::uint32_t slope, std::int32_t offset) {
    ParaBlock p1 = model.block(Memory::Ram, 1);
    // Made unsigned so that the negative offset splits cleanly into two words: -100 is 0xFFFFFF9C,
    // stored as 0xFF9C low and 0xFFFF high.
    const auto off = static_cast<std::uint32_t>(offset);
    p1[para1::SlopeLow] = static_cast<std::uint16_t>(slope);
    p1[para1::SlopeHigh] = static_cast<std::uint16_t>(slope >> 16);
    p1[para1::OffsetLow] = static_cast<std::uint16_t>(off);
    p1[para1::OffsetHigh] = static_cast<std::uint16_t>(off >> 16);
    model.respond(request(cmd::WriteRam, 1, p1));
}

// Each position holds another value, so a swapped or shifted word shows up in a comparison.
const ParaBlock kBlockA{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Covers the largest word, one with just the top bit set, and a value in the last position, which
// a copy one word short would lose.
const ParaBlock kBlockB{0xFFFF, 0x8000, 0, 42, 0x1234, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00AA};

// Builds the 18 words of an expected frame: sync, code, argument, then data. Words not given stay
// zero. The data may hold at most 15 words, since std::copy does not check the room left.
FrameWords frameOf(std::uint16_t code, std::uint16_t arg,
                   std::initializer_list<std::uint16_t> data) {
    FrameWords w{};
    w[0] = kSync16;
    w[1] = code;
    w[2] = arg;
    std::copy(data.begin(), data.end(), w.begin() + 3);
    return w;
}

// The same for a full parameter block, which fills words 3 to 17 exactly.
FrameWords frameOf(std::uint16_t code, std::uint16_t arg, const ParaBlock& block) {
    FrameWords w{};
    w[0] = kSync16;
    w[1] = code;
    w[2] = arg;
    std::copy(block.begin(), block.end(), w.begin() + 3);
    return w;
}

// One request and the exact frame it must bring, on a model of its own. The name becomes part of
// the test name, so it must be unique and made of letters, digits or underscores.
struct ReplyCase {
    std::string name;
    SimConfig config;
    std::vector<std::vector<std::uint8_t>> before; // sent first, replies ignored
    std::vector<std::uint8_t> req;
    FrameWords expected;
};
// GoogleTest finds this by argument type and prints the name instead of the bytes of the struct.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

std::vector<ReplyCase> replyCases() {
    // Default blocks for family 1. The last two words are where PARA0 differs between the layouts:
    // 1 and 25 here, 25 and 0 in cl0 below. PARA1 is the same in both.
    const ParaBlock std0{500, 1, 1, 1, 1, 1024, 512, 100, 100, 2, 0, 0, 0, 1, 25};
    const ParaBlock std1{256, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1024, 0, 32767, 0};
    const ParaBlock cl0{500, 1, 1, 1, 1, 1024, 512, 100, 100, 2, 0, 0, 0, 25, 0};
    const ParaBlock cl1{256, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1024, 0, 32767, 0};
    SimConfig ra = sensor(10080);
    ra.identity.firmwareVersion = 316;
    SimConfig cl = sensor(30095, 4, 2048, 256);
    cl.identity.firmwareVersion = 320;
    // This value comes back in word 7 of the hardware reply; the standard case leaves it alone and
    // gets 2048.
    cl.identity.tableSpan = 1024;
    // An erase is obeyed when its 15 data words are 0xAA, so the frame is built from a full list
    // of them.
    const std::vector<std::uint16_t> aa(15, 0xAA);
    const Frame erase = commandFrame(cmd::FlashErase, 0, aa);
    // Every case that reads back a write sends it in `before`. The "Leaves" cases write one memory
    // and read the other, which must still hold its defaults. An acknowledgement repeats the
    // argument and data of the request, with two exceptions: the echo answers with code 0xAA, and
    // a flash page write puts the offset before the data, so offset 248 with page 9 returns 248 in
    // words 2 and 3 and 9 in word 4.
    return {
        {"Echo", sensor(80), {}, request(cmd::Echo, 0, {7, 8, 9}), frameOf(0xAA, 0, {7, 8, 9})},
        {"HardwareStandard",
         ra,
         {},
         request(cmd::Hardware),
         {85, 10, 1, 0, 0, 0, 4096, 2048, 0, 0, 316, 10080, 1024, 0, 0, 0, 0, 0}},
        {"HardwareCl",
         cl,
         {},
         request(cmd::Hardware),
         {85, 10, 4, 0, 0, 0, 2048, 1024, 0, 0, 320, 30095, 256, 0, 0, 0, 0, 0}},
        {"RamPara0DefaultsStandard",
         sensor(80),
         {},
         request(cmd::ReadRam, 0),
         frameOf(cmd::ReadRam, 0, std0)},
        {"EepromPara1DefaultsStandard",
         sensor(80),
         {},
         request(cmd::ReadEeprom, 1),
         frameOf(cmd::ReadEeprom, 1, std1)},
        {"RamPara0DefaultsCl",
         sensor(20020, 4),
         {},
         request(cmd::ReadRam, 0),
         frameOf(cmd::ReadRam, 0, cl0)},
        {"EepromPara1DefaultsCl",
         sensor(20020, 4),
         {},
         request(cmd::ReadEeprom, 1),
         frameOf(cmd::ReadEeprom, 1, cl1)},
        {"WriteAckEchoesBlock",
         sensor(80),
         {},
         request(cmd::WriteRam, 0, kBlockA),
         frameOf(cmd::WriteRam, 0, kBlockA)},
        {"RamWriteThenRead",
         sensor(80),
         {request(cmd::WriteRam, 1, kBlockA)},
         request(cmd::ReadRam, 1),
         frameOf(cmd::ReadRam, 1, kBlockA)},
        {"EepromWriteThenReadCl",
         sensor(20020, 4),
         {request(cmd::WriteEeprom, 0, kBlockB)},
         request(cmd::ReadEeprom, 0),
         frameOf(cmd::ReadEeprom, 0, kBlockB)},
        {"RamWriteLeavesEeprom",
         sensor(80),
         {request(cmd::WriteRam, 0, kBlockA)},
         request(cmd::ReadEeprom, 0),
         frameOf(cmd::ReadEeprom, 0, std0)},
        {"EepromWriteLeavesRamCl",
         sensor(20020, 4),
         {request(cmd::WriteEeprom, 1, kBlockA)},
         request(cmd::ReadRam, 1),
         frameOf(cmd::ReadRam, 1, cl1)},
        {"FlashErase",
         sensor(80),
         {},
         {erase.begin(), erase.end()},
         frameOf(cmd::FlashErase, 0,
                 {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
                  0xAA, 0xAA})},
        {"FlashPageWrite",
         sensor(80),
         {},
         request(cmd::FlashWrite, 248, {9, 1, 2, 3, 4, 5, 6, 7, 8}),
         frameOf(cmd::FlashWrite, 248, {248, 9, 1, 2, 3, 4, 5, 6, 7, 8})},
        {"BaudChange", sensor(80), {}, request(cmd::Baud, 4), frameOf(cmd::Baud, 4, {})},
        {"ResetMaxMin",
         sensor(80),
         {},
         request(cmd::ResetMaxMin, 0, {5, 6}),
         frameOf(cmd::ResetMaxMin, 0, {5, 6})},
    };
}

class ExactReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ExactReply, AnswersWithTheExpectedFrame) {
    const ReplyCase& c = GetParam();
    SensorModel model(c.config);
    // These run on the same model as the request under test, so what they write is there when it
    // is answered.
    for (const auto& r : c.before) {
        model.respond(r);
    }
    const auto reply = model.respond(c.req);
    // wordsOf() is applied after the length is known to be right, so a missing reply fails here
    // with its size.
    ASSERT_EQ(reply.size(), kFrameBytes);
    EXPECT_EQ(wordsOf(reply), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, ExactReply, ::testing::ValuesIn(replyCases()),
                         [](const auto& info) { return info.param.name; });

TEST(SensorModel, RepliesAreBigEndianWords) {
    SensorModel model;
    // The argument and data have four different bytes, so a reply with low bytes first could not
    // pass as correct.
    const auto reply = model.respond(request(cmd::Echo, 0x0102, {0x0304}));
    const std::vector<std::uint8_t> head(reply.begin(), reply.begin() + 8);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0x00, 0x55, 0x00, 0xAA, 0x01, 0x02, 0x03, 0x04}));
}

TEST(SensorModel, FirmwareTextIs72RawBytesStartingWithTheFamily) {
    // Both names have 8 characters, which is the length compared below.
    for (const std::string text : {"K-VOR-MX", "K-VOR-PQ"}) {
        SimConfig c;
        c.identity.familyText = text;
        SensorModel model(c);
        const auto reply = model.respond(request(cmd::Firmware));
        ASSERT_EQ(reply.size(), kFirmwareTextBytes);
        EXPECT_EQ(std::string(reply.begin(), reply.begin() + 8), text);
        EXPECT_NE(std::find(reply.begin(), reply.end(), 0), reply.end()) << "text ends in a zero";
    }
}

TEST(SensorModel, FlashKeepsTheWrittenTable) {
    SensorModel model;
    const std::vector<std::uint16_t> aa(15, 0xAA);
    const Frame erase = commandFrame(cmd::FlashErase, 0, aa);
    // The erase sets the table to 0xFFFF, which makes words that no write has touched
    // recognisable.
    model.respond(erase);
    // The first data word is the page and the next eight are values. The index is (page - 2) * 256
    // + offset: page 3 with offset 0 fills 256 to 263.
    model.respond(request(cmd::FlashWrite, 0, {3, 11, 12, 13, 14, 15, 16, 17, 18}));
    // Page 9 with offset 248 gives 7 * 256 + 248 = 2040, so the eight values end at 2047.
    model.respond(request(cmd::FlashWrite, 248, {9, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Held by reference: the checks after the refused requests and the second erase look at the
    // model's table as it is then.
    const auto& table = model.flashTable();
    EXPECT_EQ(table[255], 0xFFFF);
    EXPECT_EQ(table[256], 11);
    EXPECT_EQ(table[263], 18);
    EXPECT_EQ(table[264], 0xFFFF);
    EXPECT_EQ(table[2047], 8);

    // Pages outside 2..9 and an erase without its key words are refused unanswered.
    EXPECT_TRUE(model.respond(request(cmd::FlashWrite, 0, {10, 1})).empty());
    EXPECT_TRUE(model.respond(request(cmd::FlashWrite, 0, {1, 1})).empty());
    EXPECT_TRUE(model.respond(request(cmd::FlashErase, 0, {0xAA})).empty());
    // The refused requests must not have changed the table either.
    EXPECT_EQ(table[256], 11);
    model.respond(erase);
    EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](auto w) { return w == 0xFFFF; }));
}

TEST(SensorModel, BaudChangeAppliesAfterTheAcknowledgement) {
    SensorModel model;
    // Uses receive() and takeOutput() because respond() returns bytes alone and would hide the
    // rate that goes with them.
    model.receive(request(cmd::Baud, 3), 0s);
    const auto out = model.takeOutput();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes.size(), kFrameBytes);
    // The model has already taken the new index, as the next check shows. This field tells whoever
    // owns the line to switch once the acknowledgement is out.
    EXPECT_EQ(out[0].baudIndexAfter, 3);
    EXPECT_EQ(model.baudIndex(), 3);
    EXPECT_EQ(model.block(Memory::Ram, 1)[para1::Rs232Baudrate], 3);

    // Index 5 is refused with silence, and the rate set before stays.
    EXPECT_TRUE(model.respond(request(cmd::Baud, 5)).empty());
    EXPECT_EQ(model.baudIndex(), 3);
}

// A sensor configuration with the name its tests run under.
struct TargetCase {
    std::string name;
    SimConfig config;
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class MovingTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(MovingTarget, EdgesStayInsideTheEvaluationRangeAndMove) {
    SensorModel model(GetParam().config);
    // Mode 2 makes the measured value the distance between the edges, which the loop checks
    // against the two positions.
    setEvaluation(model, 300, 900, 2);
    // Both start at the opposite end of the range, so the first measurement replaces them.
    std::uint16_t lowest = 0xFFFF;
    std::uint16_t highest = 0;
    for (int i = 0; i < 80; ++i) {
        // Eighty steps of 125 ms cover almost 10 s of simulated time, enough for the left edge to
        // wander by more than 100.
        const Measurement m = measureAt(model, i * 125ms);
        ASSERT_EQ(m.edgeCount, 2);
        EXPECT_GE(m.leftEdge, 300);
        EXPECT_LT(m.leftEdge, m.rightEdge);
        EXPECT_LE(m.rightEdge, 900);
        EXPECT_EQ(m.measValue, m.rightEdge - m.leftEdge);
        lowest = std::min(lowest, m.leftEdge);
        highest = std::max(highest, m.leftEdge);
    }
    EXPECT_GT(highest - lowest, 100) << "the target drifts across the range";
}

INSTANTIATE_TEST_SUITE_P(Models, MovingTarget,
                         ::testing::Values(TargetCase{"Edges", sensor(80)},
                                           TargetCase{"Peaks", sensor(10080)},
                                           TargetCase{"ClEdges", sensor(20020, 4, 2048, 256)},
                                           TargetCase{"ClPeaks", sensor(30085, 4, 2048, 256)},
                                           TargetCase{"HsPeaks", sensor(10275, 4, 2048, 1024)}),
                         [](const auto& info) { return info.param.name; });

TEST(SensorModel, EvalModeChoosesTheMeasuredValue) {
    struct Case {
        std::uint16_t mode;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        int (*expected)(const Measurement&);
    };
    const Case cases[] = {
        {0, [](const Measurement& m) { return int{m.leftEdge}; }},
        {1, [](const Measurement& m) { return int{m.rightEdge}; }},
        {2, [](const Measurement& m) { return m.rightEdge - m.leftEdge; }},
    };
    for (const Case& c : cases) {
        // A new model per mode, so no earlier setting has a part in the result.
        SensorModel model;
        setEvaluation(model, 1, 1024, c.mode);
        const Measurement m = measureAt(model, 3s);
        EXPECT_EQ(m.measValue, c.expected(m)) << "Eval-Mode " << c.mode;
    }
}

TEST(SensorModel, MicrometreValueFollowsSlopeAndOffset) {
    struct Case {
        std::uint32_t slope;
        std::int32_t offset;
    };
    // The pairs cover a factor of 1, a factor of 2 with a negative offset, a result below zero,
    // the largest slope and offset, and a factor of one half.
    const Case cases[] = {{1024, 32767}, {2048, -100}, {0, -5}, {0xFFFFFFFF, 0x7FFFFFFF}, {512, 0}};
    for (const Case& c : cases) {
        SensorModel model;
        setEvaluation(model, 1, 1024, 1);
        setScale(model, c.slope, c.offset);
        const Measurement m = measureAt(model, 1s);
        // Worked in 64 bits, because the product can exceed 32. A value of 500 with slope 2048 and
        // offset -100 gives 500 * 2048 / 1024 - 100 = 900.
        const std::int64_t um = std::int64_t{m.measValue} * c.slope / 1024 + c.offset;
        // The result is limited to 32 unsigned bits. Slope 0 with offset -5 gives -5 and becomes
        // 0; a value of 600 with the largest slope and offset gives 4664066046 and becomes
        // 0xFFFFFFFF.
        const std::int64_t clamped = std::clamp<std::int64_t>(um, 0, 0xFFFFFFFF);
        EXPECT_EQ(m.measValueUm, static_cast<std::uint32_t>(clamped))
            << "slope " << c.slope << " offset " << c.offset;
    }
}

TEST(SensorModel, ThresholdOutsideTheLevelsFindsNoTarget) {
    SensorModel model;
    ParaBlock p0 = model.block(Memory::Ram, 0);
    // The threshold is a percentage of full scale, 25 by default. At 95 the profile does not cross
    // it, so there are no edges to find.
    p0[para0::VideoThresholdStd] = 95;
    model.respond(request(cmd::WriteRam, 0, p0));
    const Measurement m = measureAt(model, 1s);
    EXPECT_EQ(m.edgeCount, 0);
    // State 3 stands for no target; 0 to 2 are the results of the tolerance test.
    EXPECT_EQ(m.outputState, 3);
}

TEST(SensorModel, OutputStateComesFromTheToleranceTest) {
    // Sensors built alike measure alike, so the set-point can be aimed at the value.
    auto measureWith = [](SimTime t, int teach, std::uint16_t hardwareMode) {
        // A new model for each call, so that two calls with the same time see the target in the
        // same place.
        SensorModel model;
        ParaBlock p0 = model.block(Memory::Ram, 0);
        p0[para0::HardwareModeStd] = hardwareMode;
        // Mode 0 makes the left edge the measured value.
        p0[para0::EvalMode] = 0;
        // With the range starting at 300 the value is at least 300, so a set-point of value - 101
        // stays positive and fits the unsigned word.
        p0[para0::EvalBegin] = 300;
        p0[para0::EvalEnd] = 1000;
        p0[para0::UpperTolerance] = 100;
        p0[para0::LowerTolerance] = 100;
        p0[para0::TeachValue] = static_cast<std::uint16_t>(teach);
        model.respond(request(cmd::WriteRam, 0, p0));
        return measureAt(model, t);
    };
    // Hardware-Mode 1 and 3 take the tolerance set on the housing (50) instead.
    for (const auto& [hardwareMode, tolerance] :
         {std::pair<std::uint16_t, int>{0, 100}, {2, 100}, {1, 50}, {3, 50}}) {
        for (int i = 0; i < 5; ++i) {
            const SimTime t = i * 1300ms;
            // The first run is there to learn the value; its set-point of 512 does not influence
            // it. The later runs place the set-point around the value.
            const int value = measureWith(t, 512, hardwareMode).measValue;
            // 1: below the band, 0: inside, 2: above.
            const std::pair<int, int> cases[] = {{value + tolerance + 1, 1},
                                                 {value + tolerance, 0},
                                                 {value, 0},
                                                 {value - tolerance, 0},
                                                 {value - tolerance - 1, 2}};
            for (const auto& [teach, expected] : cases) {
                const Measurement m = measureWith(t, teach, hardwareMode);
                // The aimed set-points make sense only if the value repeats, so a difference ends
                // the test.
                ASSERT_EQ(m.measValue, value);
                EXPECT_EQ(m.hwTolerance, tolerance);
                EXPECT_EQ(m.outputState, expected)
                    << "Hardware-Mode " << hardwareMode << " teach " << teach << " value " << value;
            }
        }
    }
}

struct VideoCase {
    std::string name;
    SimConfig config;
};
void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }

// Checks that the video profile and the measurement describe the same target, on edge and peak
// sensors with both video resolutions.
class VideoProfileTest : public ::testing::TestWithParam<VideoCase> {};

TEST_P(VideoProfileTest, ProfileMatchesTheLastMeasurement) {
    const SimConfig& c = GetParam().config;
    SensorModel model(c);
    const bool peaks = isPeakModel(c.identity.modelCode);
    const int fullScale = c.identity.videoResolution == 1024 ? 1024 : 256;
    // 25 percent is the default threshold: 256 of 1024 or 64 of 256.
    const int threshold = fullScale * 25 / 100;
    // The 256 samples are spread over the whole pixel row, so one sample stands for 16 pixels of
    // 4096, 8 of 2048 or 4 of 1024.
    const double step = c.identity.pixelCount / 256.0;

    for (int cycle = 0; cycle < 5; ++cycle) {
        const Measurement m = measureAt(model, cycle * 1700ms);
        ASSERT_EQ(m.edgeCount, 2);
        std::vector<std::uint16_t> samples;
        for (std::uint16_t offset : {0, 64, 128, 192}) {
            // The blocks are asked for 10 ms after the measurement. They must show the target as
            // it was measured, not where it has moved since.
            const auto block = model.respond(request(cmd::Video, offset), cycle * 1700ms + 10ms);
            ASSERT_EQ(block.size(), kVideoBlockBytes);
            const auto words = samplesOf(block);
            samples.insert(samples.end(), words.begin(), words.end());
        }
        ASSERT_EQ(samples.size(), 256u);
        for (int i = 0; i < 256; ++i) {
            const double x = i * step;
            const int s = samples[static_cast<std::size_t>(i)];
            EXPECT_LT(s, fullScale);
            if (peaks) {
                // The distance to the nearer of the two peaks decides what is expected of the
                // sample.
                const double d = std::min(std::abs(x - m.leftEdge), std::abs(x - m.rightEdge));
                // The sample closest to a peak must be above the threshold. With 16 pixels per
                // sample and a peak at 500, sample 31 at 496 is 4 away and must be above it.
                if (d <= step / 2) {
                    EXPECT_GT(s, threshold) << "at the peak, sample " << i;
                } else if (d >= 2 * step) {
                    // Two samples away the profile must have fallen below the threshold: for the
                    // peak at 500, sample 29 at 464 is 36 away. Samples between the two limits,
                    // such as 30 at 480, may lie on either side and are not checked.
                    EXPECT_LT(s, threshold) << "off the peaks, sample " << i;
                }
            } else if (x > m.leftEdge && x < m.rightEdge) {
                EXPECT_GT(s, threshold) << "between the edges, sample " << i;
            } else if (x < m.leftEdge || x > m.rightEdge) {
                // A sample exactly on an edge falls in neither branch, since the profile crosses
                // the threshold there.
                EXPECT_LT(s, threshold) << "outside the edges, sample " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, VideoProfileTest,
                         ::testing::Values(VideoCase{"Edges1024", sensor(80)},
                                           VideoCase{"Edges256", sensor(55, 1, 1024, 256)},
                                           VideoCase{"Peaks", sensor(10080)},
                                           VideoCase{"ClEdges", sensor(20020, 4, 2048, 256)},
                                           VideoCase{"ClPeaks", sensor(30095, 4, 2048, 1024)}),
                         [](const auto& info) { return info.param.name; });

TEST(SensorModel, MaxMinTrackUntilReset) {
    SensorModel model;
    // Mode 0 follows the left edge, which moves with the target, so the extremes have something to
    // track.
    setEvaluation(model, 1, 1024, 0);
    std::uint16_t seenMax = 0;
    std::uint16_t seenMin = 0xFFFF;
    SimTime t = 0s;
    for (int i = 0; i < 40; ++i, t += 100ms) {
        const Measurement m = measureAt(model, t);
        seenMax = std::max(seenMax, m.measValue);
        seenMin = std::min(seenMin, m.measValue);
        // The extremes in a reply already include the measurement in the same reply, which is why
        // seenMax and seenMin are updated first.
        EXPECT_EQ(m.maxValue, seenMax);
        EXPECT_EQ(m.minValue, seenMin);
    }
    // If the value had not moved, the checks after the reset would hold without a reset.
    ASSERT_LT(seenMin, seenMax);

    const auto ack = model.respond(request(cmd::ResetMaxMin), t);
    EXPECT_EQ(wordsOf(ack)[1], cmd::ResetMaxMin);
    const Measurement after = measureAt(model, t + 10ms);
    // The first measurement after the reset starts both extremes afresh, so they equal its value.
    EXPECT_EQ(after.maxValue, after.measValue);
    EXPECT_EQ(after.minValue, after.measValue);
}

TEST(SensorModel, TeachTakesTheCurrentValueIntoRam) {
    SimConfig c;
    SensorModel model(c);
    SensorModel twin(c); // same seed: shows what the sensor measures at that moment
    setEvaluation(model, 100, 1000, 1);
    // The twin needs the same settings as the model, or its value would not predict what the model
    // teaches.
    setEvaluation(twin, 100, 1000, 1);
    const Measurement now = measureAt(twin, 2500ms);

    const FrameWords ack =
        wordsOf(model.respond(request(cmd::Teach, 0, model.block(Memory::Ram, 0)), 2500ms));
    EXPECT_EQ(ack[1], cmd::Teach);
    EXPECT_EQ(ack[3 + para0::TeachValue], now.measValue);
    EXPECT_EQ(model.block(Memory::Ram, 0)[para0::TeachValue], now.measValue);
    // Teaching changes RAM alone; the EEPROM keeps the default of 512.
    EXPECT_EQ(model.block(Memory::Eeprom, 0)[para0::TeachValue], 512);
    EXPECT_EQ(measureAt(model, 2600ms).teachValue, now.measValue);
}

TEST(SensorModel, RecorderRequestCarriesTheSample) {
    SensorModel model;
    setEvaluation(model, 200, 800, 2);
    const FrameWords w = wordsOf(model.respond(request(cmd::Recorder), 4s));
    EXPECT_EQ(w[0], kSync16);
    EXPECT_EQ(w[1], cmd::Recorder);
    // A recorder frame has the value in word 2 and the edges in 3 and 4, an order different from
    // that of a measurement frame.
    const std::uint16_t value = w[2], left = w[3], right = w[4];
    EXPECT_EQ(value, right - left);
    EXPECT_GE(left, 200);
    EXPECT_LE(right, 800);
    // The scaled value is again split low word first. With slope 1024 it is the value itself plus
    // 32767.
    EXPECT_EQ(w[5] | std::uint32_t{w[6]} << 16, value + 32767u); // default slope 1.0, offset
    EXPECT_EQ(w[7], 2);                                          // edge count
    EXPECT_EQ(w[8], model.lastMeasurement()->aux15);
}

TEST(SensorModel, Rs232Mode1SendsTriggeredRecorderFrames) {
    SimConfig c;
    c.triggerHz = 20;
    SensorModel model(c);
    // The model has no timer of its own: time moves when tick() is called, and nextTick() tells
    // whether anything is due later.
    model.tick(0s);
    EXPECT_FALSE(model.nextTick()) << "mode 0 sends nothing by itself";

    ParaBlock p1 = model.block(Memory::Ram, 1);
    p1[para1::Rs232Mode] = 1;
    model.respond(request(cmd::WriteRam, 1, p1));
    int frames = 0;
    // Steps of 5 ms are much finer than the 50 ms between frames at 20 Hz, so no frame is missed.
    for (SimTime t = 0s; t <= 1s; t += 5ms) {
        model.tick(t);
        for (const Output& o : model.takeOutput()) {
            ASSERT_EQ(o.bytes.size(), kFrameBytes);
            const FrameWords w = wordsOf(o.bytes);
            EXPECT_EQ(w[1], cmd::RecorderTriggered);
            EXPECT_EQ(w[7], 2);
            ++frames;
        }
    }
    // One second at 20 Hz holds 20 periods. Counting frames at both ends gives 21, and the limits
    // allow one frame either way.
    EXPECT_GE(frames, 19);
    EXPECT_LE(frames, 21);
    ASSERT_TRUE(model.nextTick());

    p1[para1::Rs232Mode] = 0;
    model.respond(request(cmd::WriteRam, 1, p1));
    // The frames due in the second since the last tick must not be made up after the mode has gone
    // back to 0.
    model.tick(2s);
    EXPECT_TRUE(model.takeOutput().empty());
    EXPECT_FALSE(model.nextTick());
}

// A set of faults with the reply sizes they lead to. The length of replySizes also sets how many
// requests are sent.
struct FaultCase {
    std::string name;
    SimFaults faults;
    std::vector<std::size_t> replySizes; // to consecutive echo requests
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Starts from a faultless set and lets the setter change it, so a case can name the one field it
// needs inside an expression.
SimFaults with(auto setter) {
    SimFaults f;
    setter(f);
    return f;
}

class FaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTest, ShapesTheRepliesToEchoRequests) {
    SimConfig c;
    c.faults = GetParam().faults;
    // The requests of a case go to one model, because faults such as dropEvery and silentAfter
    // count them.
    SensorModel model(c);
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < GetParam().replySizes.size(); ++i) {
        sizes.push_back(model.respond(request(cmd::Echo, 0, {1, 2, 3})).size());
    }
    EXPECT_EQ(sizes, GetParam().replySizes);
}

// A whole echo reply has 36 bytes. Surplus adds 3 for 39, garbage adds 5 for 41, and a short reply
// stops at 20. A size of 0 is silence.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(
        FaultCase{"Healthy", {}, {36, 36, 36}},
        FaultCase{"Silent", with([](auto& f) { f.silent = true; }), {0, 0}},
        FaultCase{"SilentAfter2", with([](auto& f) { f.silentAfter = 2; }), {36, 36, 0, 0}},
        FaultCase{"DropEvery2", with([](auto& f) { f.dropEvery = 2; }), {36, 0, 36, 0}},
        FaultCase{"Short", with([](auto& f) { f.shortReply = 20; }), {20, 20}},
        FaultCase{"Surplus", with([](auto& f) { f.surplus = 3; }), {39}},
        FaultCase{"Garbage", with([](auto& f) { f.garbage = 5; }), {41}},
        FaultCase{"VanishAfter2", with([](auto& f) { f.vanishAfter = 2; }), {36, 36, 0, 0}}),
    [](const auto& info) { return info.param.name; });

TEST(SensorModel, DistortedRepliesStillCarryTheFrame) {
    SimConfig c;
    c.faults.garbage = 5;
    c.faults.surplus = 3;
    SensorModel model(c);
    const auto reply = model.respond(request(cmd::Echo, 0, {1, 2, 3}));
    // Garbage comes before the frame and surplus after it: 5 + 36 + 3 = 44.
    ASSERT_EQ(reply.size(), 44u);
    // Reading from byte 5 skips the garbage, and the frame behind it must be intact.
    EXPECT_EQ(wordsOf(reply, 5), frameOf(0xAA, 0, {1, 2, 3}));
}

TEST(SensorModel, VanishingClosesAfterTheLastReply) {
    SimConfig c;
    c.faults.vanishAfter = 1;
    SensorModel model(c);
    model.receive(request(cmd::Echo), 0s);
    const auto out = model.takeOutput();
    // The reply and the closing are separate entries in this order, so the port goes after the
    // last reply has been handed over.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].bytes.size(), kFrameBytes);
    EXPECT_FALSE(out[0].closeAfter);
    EXPECT_TRUE(out[1].closeAfter);
    EXPECT_TRUE(model.vanished());
}

TEST(SensorModel, LateRepliesAddToTheAnswerDelay) {
    SimConfig c;
    c.delayMs = 5;
    c.faults.lateMs = 300;
    SensorModel model(c);
    model.receive(request(cmd::Echo), 0s);
    // The delay is reported with the output and not waited for, so the test takes no 300 ms.
    const auto out = model.takeOutput();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].delay, 305ms);
}

TEST(SensorModel, HardwareReplyCodeFault) {
    SimConfig c;
    c.faults.hardwareReplyCode = 11;
    SensorModel model(c);
    const FrameWords w = wordsOf(model.respond(request(cmd::Hardware)));
    EXPECT_EQ(w[1], 11);
    // The fault changes the code word alone; the rest of the reply still identifies the sensor.
    EXPECT_EQ(w[11], c.identity.modelCode);
}

TEST(SensorModel, VideoFaultsChangeTheBlockLength) {
    // A video block has 128 bytes. The short and long faults miss that by one byte, which leaves
    // half a sample.
    const std::pair<VideoFault, std::size_t> cases[] = {{VideoFault::None, 128},
                                                        {VideoFault::Missing, 0},
                                                        {VideoFault::Short, 127},
                                                        {VideoFault::Long, 129}};
    for (const auto& [fault, size] : cases) {
        SimConfig c;
        c.faults.video = fault;
        SensorModel model(c);
        // A video block shows the last measurement, so one is made first.
        model.respond(request(cmd::Measure));
        // The fault must hold for the first and the last block alike.
        for (std::uint16_t offset : {0, 192}) {
            EXPECT_EQ(model.respond(request(cmd::Video, offset)).size(), size);
        }
    }
}

TEST(SensorModel, ResynchronisesOnGarbageAndSplitFrames) {
    SensorModel model;
    const auto echo = request(cmd::Echo, 0, {1, 2});
    const FrameWords expected = frameOf(0xAA, 0, {1, 2});

    // Junk, including a lone sync byte pair and an unknown command, before a frame.
    std::vector<std::uint8_t> junk{0xFF, 0x00, 0x55, 0x13, 0x00, 0x00, 0x55, 0x00, 0x0C, 0x55};
    junk.insert(junk.end(), echo.begin(), echo.end());
    EXPECT_EQ(wordsOf(model.respond(junk)), expected);

    // A frame that arrives in pieces.
    for (std::size_t cut : {1, 2, 3, 4, 20, 35}) {
        // The cuts fall inside the sync word, after it, inside the code, after it, in the data and
        // one byte before the end. The first piece must be kept silently until the rest arrives.
        EXPECT_TRUE(model.respond({echo.begin(), echo.begin() + cut}).empty());
        EXPECT_EQ(wordsOf(model.respond({echo.begin() + cut, echo.end()})), expected) << cut;
    }

    // Two frames at once give two replies.
    std::vector<std::uint8_t> two = echo;
    two.insert(two.end(), echo.begin(), echo.end());
    EXPECT_EQ(model.respond(two).size(), 2 * kFrameBytes);

    // An unknown command is ignored without a reply.
    EXPECT_TRUE(model.respond(request(12)).empty());
    // The data of this ignored frame contains the sync word once more. The echo afterwards shows
    // that the receiver did not lose its place there.
    EXPECT_TRUE(model.respond(request(200, 1, {0x55, 0x1234})).empty());
    EXPECT_EQ(wordsOf(model.respond(echo)), expected);
}

TEST(SensorModel, BrokenOffFrameIsForgottenAfterAPause) {
    SensorModel model;
    const auto echo = request(cmd::Echo, 0, {1, 2});
    // Twenty of 36 bytes arrive, and the rest does not come.
    EXPECT_TRUE(model.respond({echo.begin(), echo.begin() + 20}, 1s).empty());
    // If the old piece were kept, the first 16 bytes of the new request would complete it and the
    // reply would carry mixed data. After 500 ms it must be gone.
    const auto reply = model.respond(echo, 1s + 500ms);
    ASSERT_EQ(reply.size(), kFrameBytes);
    EXPECT_EQ(wordsOf(reply), frameOf(0xAA, 0, {1, 2}));
}

TEST(SensorModel, SurvivesRandomBytes) {
    SensorModel model;
    // A fixed seed repeats the same bytes on each run, so a failure can be looked into.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(1, 80);
    const std::uint8_t likely[] = {0x00, 0x55, 0x01, 0x03, 0x08, 0x09, 0x66, 0xBE};
    SimTime t = 0s;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> chunk(static_cast<std::size_t>(length(rng)));
        // Half the bytes from those that make up frame headers, to provoke near-frames.
        for (auto& b : chunk) {
            b = byte(rng) < 128 ? likely[static_cast<std::size_t>(byte(rng)) % std::size(likely)]
                                : static_cast<std::uint8_t>(byte(rng));
        }
        // Time moves on by 1 ms per chunk, so pieces left at the end of one chunk can join with
        // the next.
        model.receive(chunk, t += 1ms);
        model.tick(t);
        // The output is taken and dropped, so it does not pile up over the 3000 rounds or mix with
        // the reply checked below.
        model.takeOutput();
    }
    // A second of quiet lets the model forget a frame begun by the last random bytes, which would
    // otherwise take in the start of this request.
    const auto reply = model.respond(request(cmd::Echo), t + 1s);
    ASSERT_GE(reply.size(), kFrameBytes);
    // The echo is looked for in the last 36 bytes, because other output may stand before it.
    EXPECT_EQ(wordsOf(reply, reply.size() - kFrameBytes)[1], kEchoCode);
}

} // namespace
