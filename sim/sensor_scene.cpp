// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sensor_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvor::sim {

namespace {

constexpr double kSwingPeriodSeconds = 8.0;

// Pixels between neighbouring video samples, for example 4096 / 256 = 16. The floor of 1 keeps the
// widths derived from it at a whole pixel or more on lines shorter than 256 pixels.
double pixelStep(const SceneSetup& setup) {
    return std::max(1.0, static_cast<double>(setup.pixelCount) / kVideoSamples);
}

// Is the threshold placed so that the evaluation finds the target?
bool thresholdFindsTarget(const SceneSetup& setup, const VideoLevels& lv) {
    if (lv.threshold <= lv.dark + lv.noise) return false;
    // A peak midway between two samples is half a step from each, and profile() slopes to zero
    // over 1.5 steps, which leaves 1 - 0.5/1.5 = 2/3. The extra 1 covers rounding down to whole
    // levels.
    if (setup.peaks) {
        // The sample nearest a peak carries at least two thirds of the peak height.
        return lv.threshold < lv.dark + (lv.bright - lv.dark) * 2 / 3 - lv.noise - 1;
    }
    return lv.threshold < lv.bright - lv.noise;
}

} // namespace

VideoLevels Scene::levels(const SceneSetup& setup) {
    const int fullScale = setup.fullScale == 0 ? 256 : setup.fullScale;
    VideoLevels lv;
    lv.dark = fullScale * 6 / 100;
    lv.bright = fullScale * 80 / 100;
    lv.noise = std::max(1, fullScale / 100);
    lv.threshold = fullScale * setup.videoThreshold / 100;
    return lv;
}

double Scene::samplePosition(const SceneSetup& setup, int i) {
    return static_cast<double>(i) * setup.pixelCount / kVideoSamples;
}

// Each draw advances rng_, so the order of calls to locate() and profile() decides the values a
// given seed yields.
int Scene::noise(int amplitude) {
    if (amplitude <= 0) return 0;
    std::uniform_int_distribution<int> dist(-amplitude, amplitude);
    return dist(rng_);
}

Edges Scene::locate(const SceneSetup& setup, double seconds) {
    const VideoLevels lv = levels(setup);
    const double step = pixelStep(setup);
    // The two limits may come in either order and are cut to the line length, so begin <= end
    // holds, as std::clamp below requires.
    const int begin = std::min<int>(std::min(setup.evalBegin, setup.evalEnd), setup.pixelCount);
    const int end = std::min<int>(std::max(setup.evalBegin, setup.evalEnd), setup.pixelCount);
    const double span = end - begin;

    Edges edges;
    edges.sideLevelA = static_cast<std::uint16_t>(lv.dark);
    edges.sideLevelB = static_cast<std::uint16_t>(lv.dark);
    // Too narrow a range or an unsuitable threshold gives count 0 with both side levels dark,
    // before any noise is drawn.
    if (span < 6 * step || !thresholdFindsTarget(setup, lv)) return edges;

    const double middle = (begin + end) / 2.0;
    const double swing = 0.25 * span;
    const double half =
        setup.peaks ? std::max(0.12 * span, 2.0 * step) : std::max(0.1 * span, step);
    // With the default range 1..1024 the centre swings 255.75 pixels around 512.5, and edges lie
    // 102.3 to either side of it.
    const double centre =
        middle + swing * std::sin(2.0 * std::numbers::pi * seconds / kSwingPeriodSeconds);
    const int jitter = std::max(1, static_cast<int>(step / 8));

    const int left = static_cast<int>(std::lround(centre - half)) + noise(jitter);
    const int right = static_cast<int>(std::lround(centre + half)) + noise(jitter);
    // Peaks are at least 2 steps from the centre, so in a range under 8 steps the outer one can
    // pass the limit and is held there.
    edges.left = static_cast<std::uint16_t>(std::clamp(left, begin, end));
    edges.right = static_cast<std::uint16_t>(std::clamp(right, begin, end));
    edges.count = 2;
    edges.sideLevelB = static_cast<std::uint16_t>(lv.bright);
    return edges;
}

VideoProfile Scene::profile(const SceneSetup& setup, const Edges& edges) {
    const VideoLevels lv = levels(setup);
    const int top = std::max(1, static_cast<int>(setup.fullScale)) - 1;
    const double peakWidth = 1.5 * pixelStep(setup);

    VideoProfile samples{};
    for (int i = 0; i < kVideoSamples; ++i) {
        const double x = samplePosition(setup, i);
        int level = lv.dark;
        if (edges.count > 0 && setup.peaks) {
            const double nearest = std::min(std::abs(x - edges.left), std::abs(x - edges.right));
            const double height = std::max(0.0, 1.0 - nearest / peakWidth);
            level = lv.dark + static_cast<int>((lv.bright - lv.dark) * height);
        } else if (edges.count > 0 && x >= edges.left && x <= edges.right) {
            level = lv.bright;
        }
        // Clamping before the cast keeps a negative sum from wrapping to a large unsigned value.
        samples[static_cast<std::size_t>(i)] =
            static_cast<std::uint16_t>(std::clamp(level + noise(lv.noise), 0, top));
    }
    return samples;
}

} // namespace kvor::sim
