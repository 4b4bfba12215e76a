// SPDX-License-Identifier: GPL-3.0-or-later
// Live data from the sensor: the values of the last measurement or recorder
// frame, the video profile along the line, the acquisition state that ends
// the measurement, video and recorder loops, where GET and SEND go, and the
// linearisation table.
#pragma once

#include "core/frames.h"
#include "core/parameter_sets.h"

#include <array>
#include <cstdint>

namespace kvor::core {

struct LiveValues {
    uint16_t leftEdge = 0, rightEdge = 0, measValue = 0;
    uint32_t measValueUm = 0;
    uint16_t hwTolerance = 0, edgeCount = 0, sideLevelA = 0, sideLevelB = 0, actualPower = 0;
    uint16_t maxValue = 0, minValue = 0, outputState = 0, aux14 = 1, aux15 = 0;
};

// The video profile: 256 intensity samples along the line, filled by four
// blocks of 64 words.
constexpr int kVideoSamples = 256;
using VideoProfile = std::array<uint16_t, kVideoSamples>;

// x positions of the video samples (VideoXScale, entry i = i * step) and of
// the data graph (DataXIndex, entry i = i).
inline double VideoXScale(int step, int i) { return double(i) * step; }
inline double DataXIndex(int i) { return double(i); }

// Acquisition state: 0 running, 1 stopped; the recorder adds 2 completed and
// 3 time-out.
enum RunState { RUN_RUNNING = 0, RUN_STOPPED = 1, RUN_COMPLETED = 2, RUN_TIMEOUT = 3 };

// Where GET reads from and SEND writes to.
enum MemoryTarget { TARGET_RAM = 1, TARGET_EEPROM = 2, TARGET_FILE = 3 };

// Linearisation table: 2048 words, pages 2..9 of the sensor's X-FLASH.
constexpr int kLinearisationWords = 2048;
using LinearisationTable = std::array<uint16_t, kLinearisationWords>;

// The 16 words of a measurement frame into the live values; word 5, the
// sensor's set-point, into the Teach-Value of both PARA0 copies.
void UnpackMeasurementFrame(const PayloadRecord& payload, LiveValues& live, ParameterStore& params);
// Words 0..6 of a recorder frame into the live values.
void UnpackRecorderFrame(const PayloadRecord& payload, LiveValues& live);

} // namespace kvor::core
