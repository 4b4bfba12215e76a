// What the connected sensor told us about itself, and what the model
// catalogue derived from it. Filled by the identification; read by most of
// the program.
#pragma once

#include <cstdint>
#include <string>

struct SensorIdentity {
    std::string firmwareText;   // at most 72 characters (single-byte text)
    uint16_t hardwareFamily;    // 1 standard, 4 CL/HS, other: no model information
    uint16_t pixelCount;        // pixel positions along the line
    uint16_t tableSpan;         // last x of the linearisation progress bar
    uint16_t firmwareVersion;   // at least 310 to work with this program
    uint16_t modelCode;         // catalogue row; above 20000 the CL layout applies
    uint16_t videoFullScale;    // top of the video amplitude range
    uint16_t evaluationFamily;  // 1 edge, 2 peak, 3 CL; 0 until a row matched
    uint16_t evaluationLow;     // lowest pixel the evaluation range accepts
    uint16_t evaluationHigh;    // highest pixel the evaluation range accepts
    uint16_t reserved[5];       // hardware words 3, 4, 5, 8, 9: kept, not used
};

extern SensorIdentity identity;

void IdentitySetDefaults();

// The CL parameter layout is in effect for model codes above 20000.
inline bool ClLayoutInEffect() { return identity.modelCode > 20000; }
