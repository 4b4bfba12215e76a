// SPDX-License-Identifier: GPL-3.0-or-later
// Configuration of the simulated sensor: who it claims to be, how it misbehaves
// and how the line underneath it behaves.
#pragma once

#include <cstdint>
#include <string>

namespace kvor::sim {

// What the sensor reports about itself (firmware text and hardware information).
struct SimIdentity {
    std::uint16_t family = 1; // 1 standard family, 4 CL/HS family
    std::uint16_t modelCode = 80;
    std::uint16_t pixelCount = 4096;
    std::uint16_t tableSpan = 2048;
    std::uint16_t firmwareVersion = 316;
    std::uint16_t videoResolution = 1024; // 1024 or 256 full scale
    std::string familyText = "K-VOR-MX";  // leading text of the firmware text (up to 72 chars)
};

enum class VideoFault { None, Missing, Short, Long };

// Misbehaviour on demand. Every field off (zero / None / false) is a healthy sensor.
struct SimFaults {
    bool silent = false;                 // never answers
    std::uint32_t silentAfter = 0;       // answers the first N frames, then nothing
    std::uint32_t dropEvery = 0;         // every Nth reply is not sent
    std::uint32_t lateMs = 0;            // every reply is held back this long
    std::uint32_t shortReply = 0;        // every reply is cut to this many bytes
    std::uint32_t surplus = 0;           // this many extra bytes follow every reply
    std::uint32_t garbage = 0;           // this many random bytes precede every reply
    std::int32_t hardwareReplyCode = -1; // reply code of the hardware reply (-1: the normal 10)
    VideoFault video = VideoFault::None; // video blocks missing, 127 or 129 bytes long
    std::uint32_t vanishAfter = 0;       // the port disappears after the Nth frame
};

struct SimConfig {
    SimIdentity identity;
    SimFaults faults;
    int baudIndex = 1;         // line rate the sensor starts at: 0..4 = 9600..115200
    bool lineSpeed = false;    // pace every byte at 10 bit times of the current rate
    std::uint32_t delayMs = 0; // time the sensor takes before it starts to answer
    double triggerHz = 10.0;   // external trigger rate for RS-232-Mode 1
    std::uint32_t seed = 1;    // noise generator seed
    bool baudCheck = false;    // ignore bytes while the client's line speed differs
    bool realtime = false;     // serve at real-time priority when permitted
    // Take over the PARA0 words that come with every measurement and recorder
    // request (commands 8 and 18) into RAM: a sensor that applies the live
    // settings it is sent.
    bool liveSettings = false;
};

// Baud rate of a baud index (0..4); any other index gives 19200.
constexpr int baudRateOf(int baudIndex) {
    switch (baudIndex) {
    case 0: return 9600;
    case 2: return 38400;
    case 3: return 57600;
    case 4: return 115200;
    default: return 19200;
    }
}

} // namespace kvor::sim
