// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/channel.h"

#include <algorithm>

namespace kvor::protocol {

using namespace core;

namespace {

constexpr uint8_t kSyncLow = uint8_t(kSyncWord & 0xFF);
constexpr uint8_t kEchoMarkLow = 0xAA;
// A wait wakes this long after its time-out has passed, to see it passed.
constexpr double kWakeAfterTimeout = 0.001;

} // namespace

Channel::Channel(link::SerialLink& link, link::EventLoop& loop) : link_(link), loop_(loop) {
    link_.onReceive([this] { bytesArrived(); });
}

void Channel::bytesArrived() {
    if (int(pending_.size()) + link_.GetInQLen() >= kFrameSize) OnSerialReceive(kReceiveCountEvent);
}

void Channel::alignOnSync() {
    size_t start = 0;
    while (start < pending_.size()) {
        if (pending_[start] == 0x00) {
            if (start + 1 == pending_.size()) break; // the sync word may follow
            const uint8_t low = pending_[start + 1];
            if (low == kSyncLow || low == kEchoMarkLow) break;
        }
        ++start;
    }
    if (start > 0 && monitor_) monitor_(Traffic::SkippedIn, pending_.data(), int(start));
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(start));
}

void Channel::OnSerialReceive(int events) {
    if (!(events & kReceiveCountEvent)) return;
    uint8_t chunk[kBufferSize];
    const int n = link_.ComRd(chunk, int(kBufferSize - pending_.size()));
    pending_.insert(pending_.end(), chunk, chunk + std::max(n, 0));
    alignOnSync();
    if (int(pending_.size()) < kFrameSize) { // the rest of the frame is on its way
        link_.setReadThreshold(kFrameSize - int(pending_.size()));
        return;
    }
    std::copy_n(pending_.begin(), kFrameSize, rx_.begin());
    if (monitor_) monitor_(Traffic::FrameIn, rx_.data(), kFrameSize);
    replyKind = ParseResponseFrame(rx_.data(), payload);
    frameReady = 1;
    flushInput();
}

void Channel::flushInput() {
    pending_.clear();
    link_.FlushInQ();
    link_.setReadThreshold(kFrameSize);
}

void Channel::flushBoth() {
    flushInput();
    link_.FlushOutQ();
}

bool Channel::send(const Request& request) {
    // A program that is ending starts no exchange: its waits give up too.
    if (loop_.quitRequested()) return false;
    if (request.flush == Flush::Both)
        flushBoth();
    else
        flushInput();
    if (!request.prebuilt)
        BuildCommandFrame(payload, request.command, request.argument, tx_.data());
    replyKind = REPLY_NONE;
    ++requests_;
    link_.setReadThreshold(request.expect == Expect::RawBytes ? request.rawBytes : kFrameSize);
    // A frame is heard by the receive notification, also when this exchange
    // runs nested in the wait for a raw reply, which switched it off.
    if (request.expect != Expect::RawBytes && request.expect != Expect::Nothing)
        link_.SetReceiveNotification(true);
    if (monitor_) monitor_(Traffic::FrameOut, tx_.data(), kFrameSize);
    return link_.ComWrt(tx_.data(), kFrameSize) == kFrameSize;
}

bool Channel::arrived(const Request& request, int* waiting) {
    switch (request.expect) {
    case Expect::Nothing: return true;
    case Expect::AnyFrame: return replyKind != REPLY_NONE;
    case Expect::ParameterFrame: return replyKind == REPLY_PARAMETER;
    case Expect::MeasurementFrame: return replyKind == REPLY_MEASUREMENT;
    case Expect::RawBytes: return (*waiting = link_.GetInQLen()) >= request.rawBytes;
    }
    return false;
}

Outcome Channel::waitFor(const Request& request, uint64_t number) {
    ++waiting_;
    struct Done {
        int& n;
        ~Done() { --n; }
    } done{waiting_};
    Outcome out;
    const double t0 = loop_.timer();
    for (;;) {
        if (requests_ != number) {
            out.interrupted = true;
            return out;
        }
        if (link_.lost()) {
            out.lost = true;
            return out;
        }
        if (arrived(request, &out.waiting)) {
            out.replied = true;
            return out;
        }
        if (loop_.timer() - t0 > replyTimeout || loop_.quitRequested()) {
            // What came of a short reply is read too: a port holding its
            // notification for a whole reply lets go of it now.
            link_.setReadThreshold(1);
            loop_.waitForEvents(loop_.timer());
            out.interrupted = requests_ != number;
            out.replied = !out.interrupted && arrived(request, &out.waiting);
            return out;
        }
        // Asleep until bytes come, or just past the time-out.
        loop_.waitForEvents(t0 + replyTimeout + kWakeAfterTimeout);
    }
}

Outcome Channel::exchange(const Request& request,
                          const std::function<void(bool written)>& afterWrite) {
    const bool written = send(request);
    const uint64_t number = requests_;
    if (afterWrite) afterWrite(written);
    Outcome out = waitFor(request, number);
    out.written = written;
    if (!request.forTheLoop) frameReady = 0;
    return out;
}

int Channel::readRaw(int n) {
    const int read = link_.ComRd(rx_.data(), n);
    if (read > 0 && monitor_) monitor_(Traffic::RawIn, rx_.data(), read);
    return read;
}

} // namespace kvor::protocol
