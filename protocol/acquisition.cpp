// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/acquisition.h"

#include "core/tr_noop.h"
#include "protocol/transfer.h"

#include <string>

namespace kvor::protocol {

using namespace core;

namespace {

constexpr int kVideoBlockBytes = 128;
constexpr int kVideoBlockWords = 64;

} // namespace

bool Rs232ModeTwo(const ParameterStore& params) {
    return params.std1.word[word::Rs232Mode] == 2 || params.cl1.word[word::Rs232Mode] == 2;
}

namespace {

// Command 8 with the payload as it stands; "Line Ok!" once all 36 bytes
// went out.
Request MeasurementRequest() {
    Request request{CMD_MEASURE, 0, Expect::MeasurementFrame};
    request.forTheLoop = true;
    return request;
}

void SendMeasurementRequest(Session& s) {
    s.channel.frameReady = 0;
    if (s.channel.send(MeasurementRequest())) s.status(KVOR_TR_NOOP("Status", "Line Ok!"));
}

// The wait for the measurement frame of request `number`; on time-out the
// loop ends. An interrupted wait (a nested exchange took the line) is no
// time-out: the caller asks again.
Outcome AwaitMeasurement(Session& s, uint64_t number) {
    const Outcome out = s.channel.waitFor(MeasurementRequest(), number);
    if (!out.replied && !out.interrupted) {
        s.status(s.lineFailure(KVOR_TR_NOOP("Status", "Timeout RS232-Line!")));
        s.setRunState(RUN_STOPPED);
    }
    return out;
}

} // namespace

int RequestMeasurement(Session& s) {
    SendMeasurementRequest(s);
    return AwaitMeasurement(s, s.channel.lastRequest()).replied ? REPLY_MEASUREMENT : 0;
}

void PushSTOP(Session& s) {
    s.setRunState(RUN_STOPPED);
    s.screen().acquisitionStopped();
}

void PushRUN(Session& s) {
    s.screen().runStarted();
    SetMemoryTarget(s, TARGET_RAM);
    s.setRunState(RUN_RUNNING);
    Channel& ch = s.channel;
    ch.replyKind = REPLY_NONE;
    // The first request carries the payload as it stands.
    SendMeasurementRequest(s);
    uint64_t mine = ch.lastRequest();
    double t0 = s.loop.timer();
    for (;;) {
        // Asleep until the reply (or STOP) comes, or just past the time-out.
        s.loop.waitForEvents(t0 + ch.replyTimeout + 0.001);
        if (s.runState() != RUN_RUNNING) break;
        // Only the reply to the loop's own request is a measurement: a
        // nested exchange consumed its own.
        const bool arrived = ch.frameReady == 1 && ch.replyKind == REPLY_MEASUREMENT;
        if (arrived) {
            UnpackMeasurementFrame(ch.payload, s.live, s.params);
            ch.frameReady = 0;
        }
        // The reply arrived, or a nested exchange took the line (and flushed
        // the request away): the next request goes out before anything is
        // drawn, so that the line never stands idle while the screen is busy.
        if (arrived || ch.lastRequest() != mine) {
            s.ParaToFrame(0);
            t0 = s.loop.timer();
            ch.send(MeasurementRequest());
            mine = ch.lastRequest();
            ch.frameReady = 0;
        }
        if (arrived) s.screen().drawMeasurement();
        if (s.loop.timer() - t0 > ch.replyTimeout || s.link.lost()) {
            s.status(s.lineFailure(KVOR_TR_NOOP("Status", "Timeout RS232-Line!")));
            s.setRunState(RUN_STOPPED);
            break;
        }
    }
    PushSTOP(s);
    ch.replyKind = REPLY_NONE;
    ch.frameReady = 0;
    ch.flushBoth();
}

int ReadVideoBlock(Session& s, int offset) {
    uint8_t* tx = s.channel.txBuffer();
    PutWord(tx, 0, kSyncWord);
    PutWord(tx, 1, CMD_VIDEO_BLOCK);
    PutWord(tx, 2, uint16_t(offset));
    for (int w = 3; w <= 16; ++w) PutWord(tx, w, 0); // data word 14 keeps its value
    const int block =
        offset % kVideoBlockWords == 0 && offset <= 192 ? offset / kVideoBlockWords : -1;
    Request request{CMD_VIDEO_BLOCK, offset, Expect::RawBytes, kVideoBlockBytes};
    request.prebuilt = true;
    const Outcome out = s.channel.exchange(request, [&](bool) {
        s.status(std::string("Waiting for Data[64] Block ") +
                 (block >= 0 ? std::to_string(block) : std::string("x")) + " ...");
    });
    if (out.interrupted) return 0; // the nested exchange has said what it did
    if (!out.replied) {
        s.status(
            s.lineFailure(KVOR_TR_NOOP("Status", "Timeout-RS-232 while reading 64 data-words!")));
        return 0;
    }
    const int n = s.channel.readRaw(out.waiting);
    if (n != kVideoBlockBytes || block < 0) {
        s.status(KVOR_TR_NOOP("Status", "More than 64 data-words !"));
        return 0;
    }
    for (int i = 0; i < kVideoBlockWords; ++i)
        s.videoCycle[size_t(offset + i)] = GetWord(s.channel.rxBuffer(), i);
    s.status(KVOR_TR_NOOP("Status", "Data[64] block received!"));
    return 1;
}

bool ReadVideoProfile(Session& s) {
    s.link.SetReceiveNotification(false);
    s.channel.flushBoth();
    const bool whole = ReadVideoBlock(s, 0) && ReadVideoBlock(s, 64) && ReadVideoBlock(s, 128) &&
                       ReadVideoBlock(s, 192);
    s.link.SetReceiveNotification(true);
    // Only a whole profile of one cycle is ever shown.
    if (whole) s.videoProfile = s.videoCycle;
    return whole;
}

void PushVIDEO(Session& s) {
    s.screen().videoStarted();
    s.setRunState(RUN_RUNNING);
    SendMeasurementRequest(s);
    uint64_t mine = s.channel.lastRequest();
    while (s.runState() == RUN_RUNNING) {
        const Outcome out = AwaitMeasurement(s, mine);
        if (out.interrupted) {
            // A nested exchange took the line and consumed its own reply;
            // the loop asks for its measurement again, with PARA0 as RUN's
            // requests carry it (the payload holds that exchange's words).
            if (s.runState() == RUN_RUNNING) {
                s.ParaToFrame(0);
                SendMeasurementRequest(s);
                mine = s.channel.lastRequest();
            }
            continue;
        }
        if (out.replied) {
            UnpackMeasurementFrame(s.channel.payload, s.live, s.params);
            const bool whole = ReadVideoProfile(s);
            // What is pending (STOP among it) comes first; then the next
            // request goes out before the profile is drawn.
            s.loop.waitForEvents(s.loop.timer());
            if (s.runState() == RUN_RUNNING) {
                SendMeasurementRequest(s);
                mine = s.channel.lastRequest();
            }
            if (whole) s.screen().drawVideo();
        }
        s.loop.processSystemEvents();
    }
    PushSTOP(s);
    s.link.SetReceiveNotification(true);
    s.channel.flushBoth();
}

} // namespace kvor::protocol
