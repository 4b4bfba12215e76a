// SPDX-License-Identifier: GPL-3.0-or-later
// What the simulated CCD line sees: one bright target (two reflection peaks for
// peak-evaluating models) drifting slowly to and fro inside the evaluation range,
// with a little noise. Gives the found edges and the matching video profile.
#pragma once

#include <array>
#include <cstdint>
#include <random>

namespace kvor::sim {

inline constexpr int kVideoSamples = 256;
using VideoProfile = std::array<std::uint16_t, kVideoSamples>;

struct SceneSetup {
    std::uint16_t pixelCount = 4096;
    std::uint16_t fullScale = 1024; // video full scale, 256 or 1024
    std::uint16_t evalBegin = 1;    // evaluation range, in pixel positions
    std::uint16_t evalEnd = 1024;
    std::uint16_t videoThreshold = 25; // percent of the full scale
    bool peaks = false;                // peak evaluation instead of edges
};

struct Edges {
    std::uint16_t left = 0;       // left edge or left peak position
    std::uint16_t right = 0;      // right edge or right peak position
    std::uint16_t count = 0;      // 0 none found, 2 both found
    std::uint16_t sideLevelA = 0; // video level left of the left edge
    std::uint16_t sideLevelB = 0; // video level right of the left edge
};

// Video levels of the scene, in video units.
struct VideoLevels {
    int dark = 0;
    int bright = 0;
    int noise = 0;
    int threshold = 0;
};

class Scene {
  public:
    explicit Scene(std::uint32_t seed) : rng_(seed == 0 ? 1 : seed) {}

    // Edges found at the given time (seconds since power-on).
    Edges locate(const SceneSetup& setup, double seconds);
    // The 256 video samples along the line for the given edges.
    VideoProfile profile(const SceneSetup& setup, const Edges& edges);

    static VideoLevels levels(const SceneSetup& setup);
    // Position along the line of video sample i.
    static double samplePosition(const SceneSetup& setup, int i);

  private:
    int noise(int amplitude);

    std::minstd_rand rng_;
};

} // namespace kvor::sim
