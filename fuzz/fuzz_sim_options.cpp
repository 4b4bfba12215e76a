// SPDX-License-Identifier: GPL-3.0-or-later
// Any text as the simulated sensor's options: the main program's
// comma-separated form (--simulate=KEY=VAL,...), and the input cut at NUL
// bytes as kvor-sim's list of settings.
//
// Properties:
// - the comma form gives what its non-empty items give as a list;
// - a refusal says why, an acceptance has no error;
// - an accepted configuration lies within the documented ranges;
// - the sensor it configures answers firmware, hardware, measurement and
//   video requests without crashing; without faults with replies of 72, 36,
//   36 and 128 bytes, the firmware text starting with the configured text.
#include "fuzz/fuzz_input.h"
#include "sim/sensor_model.h"
#include "sim/sim_options.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kvor::sim;
using kvor::fuzz::Require;

// Compares field by field, so a field added to the configuration, its identity or its faults must
// be added here too, or a difference in it goes unnoticed. The error text and the configuration
// count for refusals as well.
bool SameResult(const SimOptionsResult& a, const SimOptionsResult& b) {
    const SimConfig &x = a.config, &y = b.config;
    const SimIdentity &i = x.identity, &j = y.identity;
    const SimFaults &f = x.faults, &g = y.faults;
    return a.ok == b.ok && a.error == b.error && i.family == j.family &&
           i.modelCode == j.modelCode && i.pixelCount == j.pixelCount &&
           i.tableSpan == j.tableSpan && i.firmwareVersion == j.firmwareVersion &&
           i.videoResolution == j.videoResolution && i.familyText == j.familyText &&
           f.silent == g.silent && f.silentAfter == g.silentAfter && f.dropEvery == g.dropEvery &&
           f.lateMs == g.lateMs && f.shortReply == g.shortReply && f.surplus == g.surplus &&
           f.garbage == g.garbage && f.hardwareReplyCode == g.hardwareReplyCode &&
           f.video == g.video && f.vanishAfter == g.vanishAfter && x.baudIndex == y.baudIndex &&
           x.lineSpeed == y.lineSpeed && x.delayMs == y.delayMs && (x.triggerHz == y.triggerHz) &&
           x.seed == y.seed && x.baudCheck == y.baudCheck && x.realtime == y.realtime &&
           x.liveSettings == y.liveSettings;
}

// Zero, false or None means a fault is off, except for the hardware reply code, where 0 already
// counts as a fault and only a negative value is off. The reply delay is not looked at here; the
// caller tests it separately.
bool Healthy(const SimFaults& f) {
    return !f.silent && f.silentAfter == 0 && f.dropEvery == 0 && f.lateMs == 0 &&
           f.shortReply == 0 && f.surplus == 0 && f.garbage == 0 && f.hardwareReplyCode < 0 &&
           f.video == VideoFault::None && f.vanishAfter == 0;
}

void CheckResult(const SimOptionsResult& r) {
    Require(r.ok == r.error.empty(), "a refusal says why, an acceptance has no error");
    // The configuration of a refusal is not held to the ranges and no sensor is built from it.
    if (!r.ok) return;
    const SimConfig& c = r.config;
    Require(c.baudIndex >= 0 && c.baudIndex <= 4, "baud index 0 to 4");
    Require(c.delayMs <= 60000, "delay at most 60 s");
    Require(c.triggerHz >= 0 && c.triggerHz <= 10000, "trigger rate 0 to 10000");
    Require(!c.identity.familyText.empty() && c.identity.familyText.size() <= 72,
            "firmware text 1 to 72 characters");

    SensorModel model(c);
    SimTime now{0};
    // Each request comes 10 ms of simulated time after the one before: firmware at 10 ms, hardware
    // at 20, measurement at 30, the video blocks at 40 to 70.
    const auto ask = [&](std::uint16_t command, std::uint16_t argument) {
        now += std::chrono::milliseconds(10);
        const Frame f = commandFrame(command, argument);
        return model.respond(f, now);
    };
    const std::vector<std::uint8_t> firmware = ask(cmd::Firmware, 0);
    const std::vector<std::uint8_t> hardware = ask(cmd::Hardware, 0);
    const std::vector<std::uint8_t> measurement = ask(cmd::Measure, 0);
    std::vector<std::size_t> video;
    // Four blocks, at offsets 0, 64, 128 and 192.
    for (std::uint16_t offset = 0; offset < 256; offset += 64)
        video.push_back(ask(cmd::Video, offset).size());
    model.tick(now + std::chrono::seconds(1));
    model.takeOutput();
    // Faulty or delayed configurations have by now run through all the requests and the tick,
    // which is their whole test; the reply sizes below are required only without faults and delay.
    if (!Healthy(c.faults) || c.delayMs != 0) return;
    const std::string& text = c.identity.familyText;
    // The size comparison must come first: std::equal reads as many reply bytes as the text has,
    // at most 72 by the check above. The cast matters where char is signed: a text byte 0xB5 would
    // otherwise compare as -75 against 181.
    Require(firmware.size() == kFirmwareTextBytes &&
                std::equal(text.begin(), text.end(), firmware.begin(),
                           [](char c, std::uint8_t b) { return std::uint8_t(c) == b; }),
            "the firmware text: 72 bytes, starting with the configured text");
    Require(hardware.size() == kFrameBytes && measurement.size() == kFrameBytes,
            "hardware and measurement replies: one frame each");
    Require(std::all_of(video.begin(), video.end(),
                        [](std::size_t n) { return n == kVideoBlockBytes; }),
            "video blocks of 128 bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SimOptionsResult commaForm = parseSimOptions(text);
    CheckResult(commaForm);
    std::vector<std::string> items;
    // For "a=1,,b=2" the items are "a=1" (0 to 3) and "b=2" (5 to 8); the empty one at 4 is
    // skipped. Without a further comma the end of the text closes the item, and the step past it
    // ends the loop, also for empty text.
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        if (comma > from) items.emplace_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    Require(SameResult(parseSimSettings(items), commaForm),
            "the comma form gives what its items give as a list");

    // Cut at NUL, an item may itself contain commas, which the comma form can never pass on.
    const std::vector<std::string> list = kvor::fuzz::SplitAtNul(std::span(data, size));
    CheckResult(parseSimSettings(list));
    return 0;
}
