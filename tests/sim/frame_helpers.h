// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the simulated-sensor suites.
#pragma once

#include "sim/sensor_model.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kvor::sim::test {

// Converts between byte vectors, as a port reads and writes them, and the sensor's frames and
// words. The request() overloads build a frame with commandFrame() and copy it out; wordsOf()
// decodes one reply, and samplesOf() reads a byte run as 16-bit values.
inline std::vector<std::uint8_t> request(std::uint16_t command, std::uint16_t argument = 0,
                                         std::initializer_list<std::uint16_t> data = {}) {
    const std::vector<std::uint16_t> words(data);
    const Frame f = commandFrame(command, argument, words);
    return {f.begin(), f.end()};
}

inline std::vector<std::uint8_t> request(std::uint16_t command, std::uint16_t argument,
                                         const ParaBlock& block) {
    const Frame f = commandFrame(command, argument, block);
    return {f.begin(), f.end()};
}

// The 18 words of a 36-byte reply (zeros past the end of a short one).
inline FrameWords wordsOf(const std::vector<std::uint8_t>& bytes, std::size_t offset = 0) {
    Frame f{};
    for (std::size_t i = 0; i < f.size() && offset + i < bytes.size(); ++i) {
        f[i] = bytes[offset + i];
    }
    return decodeFrame(f);
}

// Joins byte pairs with the high byte first: 0x12, 0x34 become 0x1234. A last byte without a
// partner is dropped, and empty input gives no samples.
inline std::vector<std::uint16_t> samplesOf(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint16_t> samples;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        samples.push_back(static_cast<std::uint16_t>(bytes[i] << 8 | bytes[i + 1]));
    }
    return samples;
}

} // namespace kvor::sim::test
