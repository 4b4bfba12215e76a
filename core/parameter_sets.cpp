// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/parameter_sets.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace kvor::core {

namespace {

// Words 0..11 of PARA0 are the same in both layouts.
#define KVOR_PARA0_COMMON                                                                          \
    {"Power", 0, ItemType::Word, 500}, {"Power-Mode", 1, ItemType::Word, 1},                       \
        {"Polarity", 2, ItemType::Word, 1}, {"Eval-Mode", 3, ItemType::Word, 1},                   \
        {"Eval-Begin", 4, ItemType::Word, 1}, {"Eval-End", 5, ItemType::Word, 1024},               \
        {"Teach-Value", 6, ItemType::Word, 512}, {"Upper-Tolerance", 7, ItemType::Word, 100},      \
        {"Lower-Tolerance", 8, ItemType::Word, 100}, {"Average", 9, ItemType::Word, 2},            \
        {"Trigger-Mode", 10, ItemType::Word, 0}, {                                                 \
        "Analog-Out-Mode", 11, ItemType::Word, 0                                                   \
    }

// Each item takes two words, 11 and 12, then 13 and 14, which fills the block exactly to
// kBlockWords. The default slope of 1024 is 1.0 micrometre per pixel.
#define KVOR_SLOPE_OFFSET                                                                          \
    {"um-Slope", 11, ItemType::U32, 1024}, { "um-Offset", 13, ItemType::S32, 32767 }

const ItemDef kStdPara0[] = {
    KVOR_PARA0_COMMON,
    {"CCD-OP-Mode", 12, ItemType::Word, 0},
    {"Hardware-Mode", 13, ItemType::Word, 1},
    {"Video-Threshold", 14, ItemType::Word, 25},
};

// Thirteen items cover the fifteen words, because the last two are 32 bits wide.
const ItemDef kStdPara1[] = {
    {"Trigger-Threshold", 0, ItemType::Word, 256},
    {"RS-232-Mode", 1, ItemType::Word, 0},
    {"RS-232-Baudrate", 2, ItemType::Word, 1},
    {"Analog-Zoom-Mode", 3, ItemType::Word, 0},
    {"Para5", 4, ItemType::Word, 0},
    {"Para6", 5, ItemType::Word, 0},
    {"Para7", 6, ItemType::Word, 0},
    {"Para8", 7, ItemType::Word, 0},
    {"Para9", 8, ItemType::Word, 0},
    {"Para10", 9, ItemType::Word, 0},
    {"Para11", 10, ItemType::Word, 0},
    KVOR_SLOPE_OFFSET,
};

// Words 12 to 14 differ from the standard layout: the video threshold is in word 13 instead of 14,
// and the analog zoom mode is here instead of in PARA1 word 3.
const ItemDef kClPara0[] = {
    KVOR_PARA0_COMMON,
    {"Analog-Zoom-Mode", 12, ItemType::Word, 0},
    {"Video-Threshold", 13, ItemType::Word, 25},
    {"Para15", 14, ItemType::Word, 0},
};

const ItemDef kClPara1[] = {
    {"Trigger-Threshold", 0, ItemType::Word, 256},
    {"RS-232-Mode", 1, ItemType::Word, 0},
    {"RS-232-Baudrate", 2, ItemType::Word, 1},
    {"Para4", 3, ItemType::Word, 0},
    {"Para5", 4, ItemType::Word, 0},
    {"Para6", 5, ItemType::Word, 0},
    {"Para7", 6, ItemType::Word, 0},
    {"Para8", 7, ItemType::Word, 0},
    {"Para9", 8, ItemType::Word, 0},
    {"Para10", 9, ItemType::Word, 0},
    {"Para11", 10, ItemType::Word, 0},
    KVOR_SLOPE_OFFSET,
};

#undef KVOR_PARA0_COMMON
#undef KVOR_SLOPE_OFFSET

// N is deduced from the array, so the count follows the table when an item is added or removed.
template <size_t N> constexpr BlockDef Def(const char* section, const ItemDef (&items)[N]) {
    return BlockDef{section, items, int(N)};
}

// Indexed by layout (0 standard, 1 CL), then by block. BlockDefinition depends on this order.
const BlockDef kBlocks[2][2] = {
    {Def("PARA0", kStdPara0), Def("PARA1", kStdPara1)},
    {Def("PARA0-CL", kClPara0), Def("PARA1-CL", kClPara1)},
};

// One correction of the page fill: when the word meets the condition it is
// replaced. kPixels stands for the pixel count of the connected sensor.
constexpr int kPixels = -1;
// Above and Below are strict, so a word equal to the bound is kept. Zero ignores the bound.
enum class When { Above, Below, Zero };
// bound and replacement may each be kPixels, which Apply resolves to the pixel count it is given.
// The marker is negative so that it cannot be mistaken for a real word value.
struct LimitRule {
    int block;
    int word;
    When when;
    int bound;
    int replacement;
};

// In the order in which the pages apply them.
const LimitRule kStdLimits[] = {
    {0, word::Power, When::Above, 1000, 500},
    {0, word::VideoThreshold, When::Above, 950, 950},
    {0, word::VideoThreshold, When::Below, 10, 10},
    {0, word::AnalogOutMode, When::Above, 3, 0},
    {0, word::Polarity, When::Above, 1, 1},
    {0, word::EvalMode, When::Above, 3, 4},
    {0, word::UpperTolerance, When::Above, kPixels, kPixels},
    {0, word::UpperTolerance, When::Below, 1, 1},
    {0, word::LowerTolerance, When::Below, 1, 1},
    {0, word::TriggerMode, When::Above, 3, 0},
    {0, word::EvalBegin, When::Above, kPixels, 1},
    {0, word::EvalEnd, When::Above, kPixels, kPixels},
    {0, word::EvalEnd, When::Zero, 0, 256},
    {0, word::HardwareMode, When::Above, 3, 3},
    {0, word::Average, When::Above, 256, 256},
    {0, word::PowerMode, When::Above, 1, 1},
    {1, word::Rs232Baudrate, When::Above, 4, 1},
    {1, word::Rs232Mode, When::Above, 2, 0},
    {1, word::AnalogZoomMode, When::Above, 7, 0},
};

// Besides the moved words, the CL rules allow trigger modes only up to 2 and turn a zero Eval-End
// into 1 instead of 256.
const LimitRule kClLimits[] = {
    {0, word::Power, When::Above, 1000, 500},
    {0, word::ClVideoThreshold, When::Above, 950, 950},
    {0, word::ClVideoThreshold, When::Below, 10, 10},
    {0, word::AnalogOutMode, When::Above, 3, 0},
    {0, word::ClAnalogZoomMode, When::Above, 7, 0},
    {0, word::Polarity, When::Above, 1, 1},
    {0, word::EvalMode, When::Above, 3, 4},
    {0, word::UpperTolerance, When::Above, kPixels, kPixels},
    {0, word::LowerTolerance, When::Below, 1, 1},
    {0, word::TriggerMode, When::Above, 2, 0},
    {0, word::EvalBegin, When::Above, kPixels, 1},
    {0, word::EvalEnd, When::Above, kPixels, kPixels},
    {0, word::EvalEnd, When::Zero, 0, 1},
    {0, word::Average, When::Above, 256, 256},
    {0, word::PowerMode, When::Above, 1, 1},
    {1, word::Rs232Baudrate, When::Above, 4, 1},
    {1, word::Rs232Mode, When::Above, 2, 0},
};

// Applies the rules in table order, each seeing what the earlier ones left, so the order matters.
// With a pixel count of 0, an Eval-End of 1024 is first cut to 0 and then, by the Zero rule
// further down, set to 256 in the standard layout.
void Apply(ParameterStore& params, const LimitRule* rules, int n, Layout layout,
           uint16_t pixelCount) {
    for (int i = 0; i < n; ++i) {
        const LimitRule& r = rules[i];
        // A reference into the store: the correction happens in place. The band lines are not
        // refreshed here.
        uint16_t& w = params.Block(layout, r.block).word[r.word];
        const int bound = r.bound == kPixels ? pixelCount : r.bound;
        const bool hit = (r.when == When::Above && w > bound) ||
                         (r.when == When::Below && w < bound) || (r.when == When::Zero && w == 0);
        // The replacement need not be the bound: a Power of 1200 becomes 500, whereas a
        // Video-Threshold of 980 becomes 950.
        if (hit) w = uint16_t(r.replacement == kPixels ? pixelCount : r.replacement);
    }
}

// Clears the block, then writes each default by its type: the 32-bit offset 32767 puts 32767 into
// word 13 and 0 into word 14.
void SetDefaultsOf(ParameterStore& params, Layout layout) {
    for (int b = 0; b < 2; ++b) {
        ParameterBlock& block = params.Block(layout, b);
        block = ParameterBlock{};
        const BlockDef& def = BlockDefinition(layout, b);
        for (int i = 0; i < def.count; ++i) SetItem(block, def.items[i], def.items[i].defaultValue);
    }
}

// The trigger and teach lines come from the standard blocks whatever the layout; the caller works
// out the two tolerance limits. The video threshold line is left as it was.
void RefreshLines(ParameterStore& params, uint16_t lower, uint16_t upper) {
    params.lines.triggerThreshold = params.std1.word[word::TriggerThreshold];
    params.lines.upperTolerance = upper;
    params.lines.lowerTolerance = lower;
    params.lines.teach = params.std0.word[word::TeachValue];
}

} // namespace

// Any block number other than 0 selects PARA1, the same rule as in ParameterStore::Block, so a
// definition and its block always match.
const BlockDef& BlockDefinition(Layout layout, int block) {
    return kBlocks[layout == Layout::CL ? 1 : 0][block == 0 ? 0 : 1];
}

// Both layouts get their defaults, since the one in effect depends on the sensor. The band lines
// stay 0 until the first ParaToFrame or FrameToPara.
ParameterStore::ParameterStore() {
    SetDefaultsOf(*this, Layout::Standard);
    SetDefaultsOf(*this, Layout::CL);
}

ParameterBlock& ParameterStore::Block(Layout layout, int block) {
    if (layout == Layout::CL) return block == 0 ? cl0 : cl1;
    return block == 0 ? std0 : std1;
}

const ParameterBlock& ParameterStore::Block(Layout layout, int block) const {
    if (layout == Layout::CL) return block == 0 ? cl0 : cl1;
    return block == 0 ? std0 : std1;
}

// A signed item comes back as its raw bits; the caller casts to int32_t to get the sign, as
// PutBlocks does.
uint32_t GetItem(const ParameterBlock& b, const ItemDef& item) {
    return item.type == ItemType::Word ? b.word[item.word] : Get32(b, item.word);
}

// A word item keeps only the low 16 bits: 70000 is stored as 4464.
void SetItem(ParameterBlock& b, const ItemDef& item, uint32_t value) {
    if (item.type == ItemType::Word)
        b.word[item.word] = uint16_t(value);
    else
        Set32(b, item.word, value);
}

// The pointer returned points into the static tables, so it stays valid.
static const ItemDef* FindItem(const BlockDef& def, const char* key) {
    for (int i = 0; i < def.count; ++i)
        if (std::strcmp(def.items[i].key, key) == 0) return &def.items[i];
    return nullptr;
}

// A result of 0 may be a stored 0 or an unknown key; the two cannot be told apart here.
uint32_t GetItem(const ParameterBlock& b, const BlockDef& def, const char* key) {
    const ItemDef* item = FindItem(def, key);
    return item ? GetItem(b, *item) : 0;
}

void SetItem(ParameterBlock& b, const BlockDef& def, const char* key, uint32_t value) {
    if (const ItemDef* item = FindItem(def, key)) SetItem(b, *item, value);
}

void ParaToFrame(ParameterStore& params, const SensorIdentity& identity, int block,
                 PayloadRecord& payload) {
    const ParameterBlock& b = params.Block(LayoutInEffect(identity), block);
    // Fills words 0 to 14 only; the payload's word 15 keeps what the caller put there.
    for (int k = 0; k < kBlockWords; ++k) payload.word[k] = b.word[k];
    const uint16_t teach = params.std0.word[word::TeachValue];
    RefreshLines(params, LowerLimit(teach, params.std0.word[word::LowerTolerance]),
                 UpperLimit(teach, params.std0.word[word::UpperTolerance], identity.pixelCount));
}

void FrameToPara(ParameterStore& params, const SensorIdentity& identity, int block,
                 const PayloadRecord& payload) {
    // The raw words are taken over without range checks; ApplyLimits is a separate step.
    ParameterBlock& b = params.Block(LayoutInEffect(identity), block);
    for (int k = 0; k < kBlockWords; ++k) b.word[k] = payload.word[k];
    uint16_t lower = 0, upper = 0;
    if (block == 0) {
        const uint16_t teach = b.word[word::TeachValue];
        lower = LowerLimit(teach, b.word[word::LowerTolerance]);
        upper = UpperLimit(teach, b.word[word::UpperTolerance], identity.pixelCount);
    }
    RefreshLines(params, lower, upper);
}

void ApplyLimits(ParameterStore& params, Layout layout, uint16_t pixelCount) {
    if (layout == Layout::CL)
        Apply(params, kClLimits, int(std::size(kClLimits)), layout, pixelCount);
    else
        Apply(params, kStdLimits, int(std::size(kStdLimits)), layout, pixelCount);
}

// The difference is taken in int, so 50 - 100 is seen as -50 and becomes 0 instead of wrapping to
// 65486.
uint16_t LowerLimit(uint16_t teach, uint16_t tolerance) {
    const int v = int(teach) - int(tolerance);
    return uint16_t(v < 0 ? 0 : v);
}

// The sum is capped before it is narrowed to 16 bits. With 1024 pixels, 512 + 100 gives 612 and
// 1000 + 100 gives 1024.
uint16_t UpperLimit(uint16_t teach, uint16_t tolerance, uint16_t pixelCount) {
    const int v = int(teach) + int(tolerance);
    return uint16_t(v > pixelCount ? pixelCount : v);
}

uint16_t VideoThresholdValue(uint16_t fullScale, uint16_t percent) {
    // The product needs 32 bits: 4095 * 25 is 102375, and dividing last gives 1023, rounded down.
    return uint16_t(uint32_t(fullScale) * percent / 100);
}

double SlopeToDisplay(uint32_t umSlope) { return double(umSlope) / 1024.0; }

uint32_t SlopeFromDisplay(double shown) {
    // Truncation can lose a little on the way back: 0.01 gives 10.24, stored as 10 and then shown
    // as 0.009765625.
    const double v = std::trunc(shown * 1024.0);
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(v > 0)) return 0;
    // Capped before the cast, because converting a double beyond the range of uint32_t is
    // undefined.
    return v >= 4294967295.0 ? 4294967295u : uint32_t(v);
}

} // namespace kvor::core
