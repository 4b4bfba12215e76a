#include "protocol/channel.h"

namespace kvor::protocol {

using namespace core;

Channel::Channel(link::SerialLink& link, link::EventLoop& loop) : link_(link), loop_(loop) {
    link_.onReceive([this](int events) { OnSerialReceive(events); });
}

void Channel::OnSerialReceive(int events) {
    if (!(events & link::kReceiveCountEvent)) return;
    link_.ComRd(rx_.data(), kFrameSize);
    replyKind = ParseResponseFrame(rx_.data(), payload);
    frameReady = 1;
    link_.FlushInQ();
}

void Channel::flushBoth() {
    link_.FlushInQ();
    link_.FlushOutQ();
}

bool Channel::send(const Request& request) {
    if (request.flush == Flush::Both)
        flushBoth();
    else
        link_.FlushInQ();
    if (!request.prebuilt)
        BuildCommandFrame(payload, request.command, request.argument, tx_.data());
    replyKind = REPLY_NONE;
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

Outcome Channel::waitFor(const Request& request) {
    Outcome out;
    const double t0 = loop_.timer();
    for (;;) {
        if (arrived(request, &out.waiting)) {
            out.replied = true;
            return out;
        }
        if (loop_.timer() - t0 > link::kReplyTimeout || loop_.quitRequested()) {
            out.replied = arrived(request, &out.waiting);
            return out;
        }
        loop_.processSystemEvents();
    }
}

Outcome Channel::exchange(const Request& request,
                          const std::function<void(bool written)>& afterWrite) {
    const bool written = send(request);
    if (afterWrite) afterWrite(written);
    Outcome out = waitFor(request);
    out.written = written;
    if (!request.forTheLoop) frameReady = 0;
    return out;
}

int Channel::readRaw(int n) { return link_.ComRd(rx_.data(), n); }

} // namespace kvor::protocol
