// SPDX-License-Identifier: GPL-3.0-or-later
// What the connected sensor told us about itself, and what the model
// catalogue derived from it. Filled by the identification; read by most of
// the program. The member initialisers are the start values.
#pragma once

#include <cstdint>
#include <string>

namespace kvor::core {

struct SensorIdentity {
    std::string firmwareText;       // at most 72 bytes (single-byte text)
    uint16_t hardwareFamily = 0;    // 1 standard, 4 CL/HS, other: no model information
    uint16_t pixelCount = 4096;     // pixel positions along the line
    uint16_t tableSpan = 0;         // last x of the linearisation progress bar
    uint16_t firmwareVersion = 0;   // at least 310 to work with this program
    uint16_t modelCode = 37;        // catalogue row; above 20000 the CL layout applies
    uint16_t videoFullScale = 255;  // top of the video amplitude range
    uint16_t evaluationFamily = 0;  // 1 edge, 2 peak, 3 CL; 0 until a row matched
    uint16_t evaluationLow = 1;     // lowest pixel the evaluation range accepts
    uint16_t evaluationHigh = 1024; // highest pixel the evaluation range accepts
    uint16_t reserved[5] = {};      // hardware words 3, 4, 5, 8, 9: kept, not used

    // The CL parameter layout is in effect for model codes above 20000.
    bool ClLayoutInEffect() const { return modelCode > 20000; }
};

} // namespace kvor::core
