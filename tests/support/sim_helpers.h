// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers for tests that talk to a simulated far end: sensor
// configurations, response frames as a scripted far end sends them, and the
// words of the command frames the PC wrote.
#pragma once

#include "sim/memory_line.h"
#include "sim/sim_config.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

// A standard sensor of 1024 pixels, or a CL one (model code above 20000) of
// 512 pixels.
inline kvor::sim::SimConfig ModelConfig(uint16_t modelCode) {
    kvor::sim::SimConfig config;
    config.identity.modelCode = modelCode;
    config.identity.family = modelCode > 20000 ? 4 : 1;
    config.identity.pixelCount = modelCode > 20000 ? 512 : 1024;
    return config;
}

// A response frame as the far end sends it: sync, reply code, then words
// 2.., after `delaySeconds`.
inline kvor::sim::Output Reply(uint16_t code, std::vector<uint16_t> words = {},
                               double delaySeconds = 0) {
    kvor::sim::Output out;
    out.bytes.assign(36, 0);
    out.bytes[1] = 85;
    out.bytes[2] = uint8_t(code >> 8);
    out.bytes[3] = uint8_t(code);
    for (size_t i = 0; i < words.size() && i < 16; ++i) {
        out.bytes[4 + 2 * i] = uint8_t(words[i] >> 8);
        out.bytes[5 + 2 * i] = uint8_t(words[i]);
    }
    out.delay = std::chrono::nanoseconds(std::llround(delaySeconds * 1e9));
    return out;
}

// Command word, argument word and data word k (0..14) of a command frame.
inline uint16_t Code(const kvor::sim::Frame& f) { return uint16_t(f[2] << 8 | f[3]); }
inline uint16_t Argument(const kvor::sim::Frame& f) { return uint16_t(f[4] << 8 | f[5]); }
inline uint16_t DataWord(const kvor::sim::Frame& f, int k) {
    return uint16_t(f[6 + 2 * k] << 8 | f[7 + 2 * k]);
}

// The command codes the PC wrote on the line, in order.
inline std::vector<uint16_t> CommandsOn(const kvor::sim::MemoryLine& line) {
    std::vector<uint16_t> codes;
    for (const kvor::sim::Frame& f : line.writtenFrames()) codes.push_back(Code(f));
    return codes;
}
