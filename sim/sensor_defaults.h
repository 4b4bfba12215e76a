// SPDX-License-Identifier: GPL-3.0-or-later
// The sensor's factory parameter blocks and the word positions the sensor itself
// reads from them. Two generations use two layouts: the CL layout (model codes
// above 20000) and the standard layout.
#pragma once

#include <array>
#include <cstdint>

namespace kvor::sim {

using ParaBlock = std::array<std::uint16_t, 15>;

// PARA0 words shared by both layouts.
namespace para0 {
inline constexpr int Power = 0;
inline constexpr int PowerMode = 1;
inline constexpr int EvalMode = 3;
inline constexpr int EvalBegin = 4;
inline constexpr int EvalEnd = 5;
inline constexpr int TeachValue = 6;
inline constexpr int UpperTolerance = 7;
inline constexpr int LowerTolerance = 8;
inline constexpr int HardwareModeStd = 13; // standard layout only
inline constexpr int VideoThresholdStd = 14;
inline constexpr int VideoThresholdCl = 13;
} // namespace para0

// PARA1 words shared by both layouts; um-Slope and um-Offset are 32-bit, low word first.
namespace para1 {
inline constexpr int Rs232Mode = 1;
inline constexpr int Rs232Baudrate = 2;
inline constexpr int SlopeLow = 11;
inline constexpr int SlopeHigh = 12;
inline constexpr int OffsetLow = 13;
inline constexpr int OffsetHigh = 14;
} // namespace para1

inline constexpr ParaBlock kStandardPara0Defaults{500, 1, 1, 1, 1, 1024, 512, 100,
                                                  100, 2, 0, 0, 0, 1,    25};
inline constexpr ParaBlock kStandardPara1Defaults{256, 0, 1, 0,    0, 0,     0, 0,
                                                  0,   0, 0, 1024, 0, 32767, 0};
inline constexpr ParaBlock kClPara0Defaults{500, 1, 1, 1, 1, 1024, 512, 100,
                                            100, 2, 0, 0, 0, 25,   0};
inline constexpr ParaBlock kClPara1Defaults{256, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1024, 0, 32767, 0};

inline constexpr bool isClLayout(std::uint16_t modelCode) { return modelCode > 20000; }

// Peak-evaluating ("RA") models report peaks instead of edges.
inline constexpr bool isPeakModel(std::uint16_t modelCode) {
    return (modelCode >= 10000 && modelCode <= 19999) || modelCode == 30070 || modelCode == 30085 ||
           modelCode == 30095;
}

} // namespace kvor::sim
