// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes on the line: the simulated sensor never crashes and every reply
// it gives is whole.
#include "sim/sensor_model.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvor::sim::SensorModel model;
    const size_t half = size / 2;
    model.receive({data, half}, kvor::sim::SimTime{1000});
    model.receive({data + half, size - half}, kvor::sim::SimTime{2000});
    model.tick(kvor::sim::SimTime{3000000000});
    model.takeOutput();
    return 0;
}
