// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/live_values.h"

namespace kvor::core {

// Splits a sensor frame's payload into named live values by fixed word position, with one function
// per frame kind. The recorder frame orders the shared values differently, so a payload must go to
// the function for its kind.
void UnpackMeasurementFrame(const PayloadRecord& payload, LiveValues& live,
                            ParameterStore& params) {
    const uint16_t* w = payload.word;
    live.leftEdge = w[0];
    live.rightEdge = w[1];
    live.measValue = w[2];
    // Low word first: w[3] = 1 and w[4] = 2 give 131073.
    live.measValueUm = uint32_t(w[3]) | (uint32_t(w[4]) << 16);
    params.cl0.word[word::TeachValue] = w[5];
    params.std0.word[word::TeachValue] = w[5];
    live.hwTolerance = w[6];
    live.edgeCount = w[7];
    live.sideLevelA = w[8];
    live.sideLevelB = w[9];
    live.actualPower = w[10];
    live.maxValue = w[11];
    live.minValue = w[12];
    live.outputState = w[13];
    live.aux14 = w[14];
    live.aux15 = w[15];
}

// Live values that this frame does not carry keep what the last measurement frame left.
void UnpackRecorderFrame(const PayloadRecord& payload, LiveValues& live) {
    const uint16_t* w = payload.word;
    live.measValue = w[0];
    live.leftEdge = w[1];
    live.rightEdge = w[2];
    live.measValueUm = uint32_t(w[3]) | (uint32_t(w[4]) << 16);
    live.edgeCount = w[5];
    live.aux15 = w[6];
}

} // namespace kvor::core
