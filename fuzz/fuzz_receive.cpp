// SPDX-License-Identifier: GPL-3.0-or-later
// The receive side under any byte stream: a session on the in-memory line
// runs the exchanges the input names (any request, echo, GET, SEND,
// measurement, firmware, hardware, video block, teach, reset, idle time with
// the notification on or off, a notification of any kind at any moment), and
// the far end answers each with the bytes, pieces and delays the input holds
// (fuzz/fuzz_line.h).
//
// Properties:
// - nothing crashes or leaks, and every step ends within its time-outs;
// - the reply kind is always one of the four kinds;
// - a frame reply that counts starts with the sync word or the echo mark;
// - a frame behind bytes that hold no frame start, followed by anything,
//   arriving in any pieces within the time-out, is the reply: the receive
//   buffer holds exactly its 36 bytes and the payload is its unpacking;
// - a hardware reply that is accepted leaves a pixel count with a video
//   step and a full scale of 256 or 1024;
// - a video block is stored only at the four block offsets, and nothing
//   outside its 64 words changes;
// - the status text is valid UTF-8 of at most 72 characters, the firmware
//   text at most 72 bytes without a NUL.
#include "core/catalogue.h"
#include "core/frames.h"
#include "core/live_values.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_line.h"
#include "protocol/acquisition.h"
#include "protocol/channel.h"
#include "protocol/identification.h"
#include "protocol/teach.h"
#include "protocol/transfer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::protocol;
using kvor::fuzz::FuzzInput;
using kvor::fuzz::FuzzLine;
using kvor::fuzz::Require;

constexpr int kMaxSteps = 24;

bool FrameExpected(Expect e) {
    return e == Expect::AnyFrame || e == Expect::ParameterFrame || e == Expect::MeasurementFrame;
}

bool StartsAFrame(const uint8_t* rx) { return rx[0] == 0x00 && (rx[1] == 0x55 || rx[1] == 0xAA); }

void AnyRequest(FuzzInput& in, FuzzLine& f) {
    Request r;
    r.command = in.byte();
    r.argument = in.byte();
    r.expect = Expect(in.byte() % 5);
    r.rawBytes = in.byte();
    r.flush = in.flag() ? Flush::Both : Flush::InputOnly;
    r.forTheLoop = in.flag();
    Channel& ch = f.session.channel;
    const Outcome out = ch.exchange(r);
    if (r.expect == Expect::Nothing)
        Require(out.replied || out.lost, "no reply expected: replied while the port is there");
    if (out.replied && FrameExpected(r.expect))
        Require(StartsAFrame(ch.rxBuffer()), "a frame reply starts with sync or echo mark");
    if (out.replied && r.expect == Expect::ParameterFrame)
        Require(ch.replyKind == REPLY_PARAMETER, "parameter reply of kind 1");
    if (out.replied && r.expect == Expect::MeasurementFrame)
        Require(ch.replyKind == REPLY_MEASUREMENT, "measurement reply of kind 8");
    if (r.expect == Expect::RawBytes) {
        if (out.replied) Require(out.waiting >= r.rawBytes, "raw reply: enough bytes waiting");
        const int n = ch.readRaw(out.waiting);
        Require(n >= 0 && n <= kBufferSize, "raw read within the receive buffer");
    }
}

// A frame behind bytes without a frame start, cut into pieces that all
// arrive within the time-out: it must be the reply, whatever the cuts.
void FrameInPieces(FuzzInput& in, FuzzLine& f) {
    std::vector<uint8_t> stream = in.bytes(in.byte() % 64);
    for (std::size_t i = 0; i + 1 < stream.size(); ++i)
        if (stream[i] == 0x00 && (stream[i + 1] == 0x55 || stream[i + 1] == 0xAA)) stream[i] = 1;
    uint8_t frame[kFrameSize] = {0x00, uint8_t(in.flag() ? 0xAA : 0x55)};
    const std::vector<uint8_t> body = in.bytes(kFrameSize - 2);
    std::copy(body.begin(), body.end(), frame + 2);
    stream.insert(stream.end(), frame, frame + kFrameSize);
    const std::vector<uint8_t> surplus = in.bytes(in.byte() % 64);
    stream.insert(stream.end(), surplus.begin(), surplus.end());

    const int pieces = in.byte() % 4 + 1;
    std::vector<std::size_t> cuts{0, stream.size()};
    std::vector<int> delays;
    for (int i = 0; i < pieces; ++i) {
        if (i > 0) cuts.push_back(in.byte() * stream.size() / 256);
        delays.push_back(10 * (in.byte() % 140)); // all within 1.4 s
    }
    std::sort(cuts.begin(), cuts.end());
    std::sort(delays.begin(), delays.end());
    std::vector<sim::Output> reply;
    for (int i = 0; i < pieces; ++i) {
        sim::Output o;
        o.bytes.assign(stream.begin() + std::ptrdiff_t(cuts[size_t(i)]),
                       stream.begin() + std::ptrdiff_t(cuts[size_t(i) + 1]));
        o.delay = std::chrono::milliseconds(delays[size_t(i)]);
        reply.push_back(std::move(o));
    }

    // Nothing of earlier replies is still on its way.
    f.drain();
    f.link.SetReceiveNotification(true);
    Channel& ch = f.session.channel;
    PayloadRecord expected = ch.payload;
    const int kind = ParseResponseFrame(frame, expected);
    f.plan(std::move(reply));
    const Outcome out = ch.exchange({CMD_ECHO, 0, Expect::AnyFrame});
    if (!out.written) return; // the far end hung up earlier
    Require(out.replied, "a frame in pieces within the time-out is a reply");
    Require(std::memcmp(ch.rxBuffer(), frame, kFrameSize) == 0,
            "the reply is exactly the frame behind the bytes without a frame start");
    Require(ch.replyKind == kind, "the reply kind is the frame's");
    Require(std::memcmp(&ch.payload, &expected, sizeof expected) == 0,
            "the payload is the frame's unpacking");
}

void VideoBlock(FuzzInput& in, FuzzLine& f) {
    const int offset = int(in.byte()) - 8;
    const VideoProfile before = f.session.videoCycle;
    const int stored = ReadVideoBlock(f.session, offset);
    const bool blockOffset = offset >= 0 && offset <= 192 && offset % 64 == 0;
    Require(!stored || blockOffset, "a video block is stored only at the block offsets");
    for (int i = 0; i < int(before.size()); ++i)
        if (!stored || i < offset || i >= offset + 64)
            Require(f.session.videoCycle[size_t(i)] == before[size_t(i)],
                    "nothing outside the stored block changes");
}

void Hardware(FuzzLine& f) {
    if (!ReadHardwareInfo(f.session)) return;
    const SensorIdentity& id = f.session.identity;
    Require(VideoStepOf(id.pixelCount) != 0 && f.session.videoXStep == VideoStepOf(id.pixelCount),
            "an accepted hardware reply leaves a pixel count with a video step");
    Require(id.videoFullScale == 256 || id.videoFullScale == 1024, "full scale 256 or 1024");
}

void Step(FuzzInput& in, FuzzLine& f) {
    Session& s = f.session;
    switch (in.byte() % 14) {
    case 0: AnyRequest(in, f); break;
    case 1: FrameInPieces(in, f); break;
    case 2: EchoCheck(s); break;
    case 3: PushGET(s, in.flag() ? TARGET_EEPROM : TARGET_RAM, in.flag()); break;
    case 4: PushSEND(s, in.flag() ? TARGET_EEPROM : TARGET_RAM, in.flag()); break;
    case 5: RequestMeasurement(s); break;
    case 6: ReadFirmwareInfo(s); break;
    case 7: Hardware(f); break;
    case 8: VideoBlock(in, f); break;
    case 9: f.clock.runUntil(f.clock.timer() + 0.02 * in.byte()); break;
    case 10: f.link.SetReceiveNotification(in.flag()); break;
    case 11: Teach(s); break;
    case 12: ResetMaxMin(s); break;
    case 13: s.channel.OnSerialReceive(in.byte()); break; // a notification of any kind
    }
    const int kind = s.channel.replyKind;
    Require(kind == REPLY_NONE || kind == REPLY_PARAMETER || kind == REPLY_MEASUREMENT ||
                kind == REPLY_RECORDER,
            "the reply kind is one of the four");
    Require(fuzz::ValidUtf8(s.statusText, 72), "status text: UTF-8, at most 72 characters");
    Require(s.identity.firmwareText.size() <= 72 &&
                s.identity.firmwareText.find('\0') == std::string::npos,
            "firmware text: at most 72 bytes, no NUL");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    FuzzLine f(in);
    Require(f.open(), "the in-memory port opens");
    for (int step = 0; step < kMaxSteps && !in.empty(); ++step) {
        const double t0 = f.clock.timer();
        Step(in, f);
        // The longest step: a teach with two reads, each waiting out its time-out,
        // or an idle time of 5.1 s, or a drain and an exchange.
        Require(f.clock.timer() - t0 < 12.0, "every wait ends");
    }
    return 0;
}
