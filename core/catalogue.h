// SPDX-License-Identifier: GPL-3.0-or-later
// The model catalogue: what the program knows about each sensor model, by
// hardware family and model code. Texts are UTF-8 here ("µ"); the sensor
// information box shows them as they stand (double blanks included).
#pragma once

#include <cstdint>

namespace kvor::core {

struct CatalogueEntry {
    uint16_t evaluationFamily; // 1 edge, 2 peak, 3 CL
    const char* lines[4];      // name, pixel line, sub-pixel line, working range
    bool setsDecimals;         // false: the read-outs keep their decimal places
    int decimals[3];           // micrometre value, upper and lower tolerance read-outs
    bool dimHardwareMode, dimTriggerThreshold, dimCcdOpMode;
};

// The row for a model, or false when the family's catalogue has none.
bool LookUpModel(uint16_t hardwareFamily, uint16_t modelCode, CatalogueEntry* entry);

// Step of the video x positions for a pixel count; 0 when the count is not
// one the sensors have (the caller then uses 4 and takes 1024 pixels).
int VideoStepOf(uint16_t pixelCount);

// Peak evaluation: family 2, and the CL models 30070, 30085 and 30095.
bool UsesPeakLabels(uint16_t evaluationFamily, uint16_t modelCode);

} // namespace kvor::core
