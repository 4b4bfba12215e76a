// SPDX-License-Identifier: GPL-3.0-or-later
// The sensor's two parameter blocks, PARA0 and PARA1, in the standard and in
// the CL word layout; their keys, defaults and limits as data; the packing
// into and out of frame payloads; and the band lines derived from them.
#pragma once

#include "core/frames.h"
#include "core/sensor_identity.h"

#include <cstdint>

namespace kvor::core {

constexpr int kBlockWords = 15;
// Points of a band line when it is drawn along the line.
constexpr int kLineLength = 256;

struct ParameterBlock {
    uint16_t word[kBlockWords] = {};
};

enum class Layout { Standard, CL };

// The band lines of the data and video graphs: each is a horizontal line at
// one height (VideoThresholdLine, TriggerThresholdLine, UpperToleranceLine,
// LowerToleranceLine, TeachLine), drawn with kLineLength points.
struct BandLines {
    uint16_t videoThreshold = 0;
    uint16_t triggerThreshold = 0;
    uint16_t upperTolerance = 0;
    uint16_t lowerTolerance = 0;
    uint16_t teach = 0;
};

// PARA0 and PARA1 in both layouts, every item at its default to begin with
// (reserved words 0), and the band lines derived from them.
struct ParameterStore {
    ParameterStore();

    ParameterBlock std0, std1; // standard layout, sections "PARA0", "PARA1"
    ParameterBlock cl0, cl1;   // CL layout, sections "PARA0-CL", "PARA1-CL"
    BandLines lines;

    ParameterBlock& Block(Layout layout, int block);
    const ParameterBlock& Block(Layout layout, int block) const;
};

// How an item is stored: one word, or a 32-bit value in two words (low word
// first) read as unsigned or signed.
enum class ItemType { Word, U32, S32 };

struct ItemDef {
    const char* key;
    int word; // first word of the item within its block
    ItemType type;
    uint32_t defaultValue;
};

// The 15 items of one block in word order (a 32-bit item counts once).
struct BlockDef {
    const char* section;
    const ItemDef* items;
    int count;
};

const BlockDef& BlockDefinition(Layout layout, int block);

// Item access by key (case-sensitive, as the tables spell them). A key that
// the block does not have reads 0 and is not written.
uint32_t GetItem(const ParameterBlock& b, const BlockDef& def, const char* key);
void SetItem(ParameterBlock& b, const BlockDef& def, const char* key, uint32_t value);
uint32_t GetItem(const ParameterBlock& b, const ItemDef& item);
void SetItem(ParameterBlock& b, const ItemDef& item, uint32_t value);

// Word positions used throughout the program.
namespace word {
// PARA0, both layouts
constexpr int Power = 0, PowerMode = 1, Polarity = 2, EvalMode = 3, EvalBegin = 4, EvalEnd = 5,
              TeachValue = 6, UpperTolerance = 7, LowerTolerance = 8, Average = 9, TriggerMode = 10,
              AnalogOutMode = 11;
// PARA0, standard
constexpr int CcdOpMode = 12, HardwareMode = 13, VideoThreshold = 14;
// PARA0, CL
constexpr int ClAnalogZoomMode = 12, ClVideoThreshold = 13;
// PARA1, both layouts
constexpr int TriggerThreshold = 0, Rs232Mode = 1, Rs232Baudrate = 2;
constexpr int UmSlope = 11, UmOffset = 13;
// PARA1, standard
constexpr int AnalogZoomMode = 3;
} // namespace word

inline uint32_t Get32(const ParameterBlock& b, int w) {
    return uint32_t(b.word[w]) | (uint32_t(b.word[w + 1]) << 16);
}
inline void Set32(ParameterBlock& b, int w, uint32_t v) {
    b.word[w] = uint16_t(v & 0xFFFF);
    b.word[w + 1] = uint16_t(v >> 16);
}

// The layout in effect follows the model code of the connected sensor.
inline Layout LayoutInEffect(const SensorIdentity& identity) {
    return identity.ClLayoutInEffect() ? Layout::CL : Layout::Standard;
}

// Packs block 0 (PARA0) or any other (PARA1) of the layout in effect into
// payload words 0..14, then refreshes the band lines from the standard blocks.
void ParaToFrame(ParameterStore& params, const SensorIdentity& identity, int block,
                 PayloadRecord& payload);
// Copies payload words 0..14 of the last parameter frame into block 0 or 1 of
// the layout in effect, then refreshes the band lines.
void FrameToPara(ParameterStore& params, const SensorIdentity& identity, int block,
                 const PayloadRecord& payload);

// Corrects out-of-range items of the layout's blocks, in the fixed order in
// which the pages are filled.
void ApplyLimits(ParameterStore& params, Layout layout, uint16_t pixelCount);

// lower = teach - tolerance, 0 if negative; upper = teach + tolerance, at most
// the pixel count.
uint16_t LowerLimit(uint16_t teach, uint16_t tolerance);
uint16_t UpperLimit(uint16_t teach, uint16_t tolerance, uint16_t pixelCount);
uint16_t VideoThresholdValue(uint16_t fullScale, uint16_t percent);
// A distance in pixels in millimetres: "um-Slope" is micrometres per pixel
// times 1024, taken as unsigned.
inline double ToleranceMillimetres(uint32_t umSlope, int pixels) {
    return double(umSlope) * pixels / 1024000.0;
}

// The slope as the Calib page shows it (micrometres per pixel, double
// precision) and back (truncated; 0 for anything not above 0).
double SlopeToDisplay(uint32_t umSlope);
uint32_t SlopeFromDisplay(double shown);

} // namespace kvor::core
