// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/traffic_log.h"

#include "core/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kvor::protocol {

using namespace core;

std::string TraceSeconds(double seconds) {
    // Room for any double in full: a time stamp is never cut.
    char time[330];
    // The largest double has 309 digits before the point; with a sign, the point, six decimals and
    // the closing zero that makes 318 characters.
    std::snprintf(time, sizeof time, "%.6f", seconds);
    return time;
}

const char* TraceDirection(Traffic kind) { return kind == Traffic::FrameOut ? "TX" : "RX"; }

std::string TraceHex(const uint8_t* bytes, int size) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Three characters per byte, one more than the text needs since the first byte has no space
    // before it. A negative size counts as zero here, as its conversion to size_t would ask for a
    // huge reservation.
    text.reserve(size_t(std::max(size, 0)) * 3);
    for (int i = 0; i < size; ++i) {
        if (i) text += ' ';
        // High half first: 0x5A gives "5", then "A".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::string TraceLine(const TrafficEntry& e) {
    return TraceSeconds(e.seconds) + " " + TraceDirection(e.kind) + " " +
           TraceHex(e.bytes, e.size) + "  # " + TraceWhat(e);
}

TrafficEntry TrafficLog::entry(double seconds, Traffic kind, const uint8_t* bytes, int size) {
    // The context must take the bytes before its command is read: a request is then labelled with
    // itself, a reply with the request before it.
    context_.take(kind, bytes, size);
    return {seconds, kind, context_.command(), context_.argument(), bytes, size, context_.cl()};
}

std::string TrafficLog::line(double seconds, Traffic kind, const uint8_t* bytes, int size) {
    return TraceLine(entry(seconds, kind, bytes, size));
}

// --- TraceFile -------------------------------------------------------------------

bool TraceFile::open(const std::string& path, Channel& channel, link::EventLoop& loop) {
    // The earlier file goes first and the failure text is cleared after it, so that failed()
    // speaks of the new file alone.
    closeFile(true);
    failure_.clear();
    file_ = OpenRegularFile(path, OpenMode::Append);
    if (!file_) return false;
    attach(channel, loop);
    return true;
}

void TraceFile::watch(Channel& channel, link::EventLoop& loop, Watcher watcher) {
    watcher_ = std::move(watcher);
    attach(channel, loop);
}

void TraceFile::attach(Channel& channel, link::EventLoop& loop) {
    // A second open() or watch() on the same channel keeps the monitor and its start time. Another
    // channel gets a new monitor, whose seconds start at zero again.
    if (channel_ == &channel) return;
    if (channel_) channel_->setMonitor({});
    channel_ = &channel;
    const double t0 = loop.timer();
    // The monitor holds this object and the loop by reference, so both must outlive it or close()
    // must come first.
    channel.setMonitor([this, &loop, t0](Traffic kind, const uint8_t* bytes, int size) {
        told(loop.timer() - t0, kind, bytes, size);
    });
}

void TraceFile::told(double seconds, Traffic kind, const uint8_t* bytes, int size) {
    // Made even without a file or watcher, because the log has to see each request to name the
    // replies that follow.
    const TrafficEntry e = log_.entry(seconds, kind, bytes, size);
    if (file_) {
        const std::string text = TraceLine(e) + "\n";
        if (std::fputs(text.c_str(), file_) < 0 || std::fflush(file_) != 0) closeFile(false);
    }
    if (watcher_) watcher_(e);
}

void TraceFile::closeFile(bool written) {
    if (!file_) return;
    // Saved before fclose, which may overwrite errno with its own result.
    const int error = written ? 0 : errno;
    const bool closed = std::fclose(file_) == 0;
    // Cleared before the handler runs, so a handler that calls close() finds no file to close a
    // second time.
    file_ = nullptr;
    if (written && closed) return;
    failure_ = std::strerror(error ? error : errno);
    if (onFailure_) onFailure_();
}

void TraceFile::close() {
    if (channel_) channel_->setMonitor({});
    closeFile(true);
    // With the channel forgotten, the next open() or watch() sets a monitor again and restarts the
    // clock.
    channel_ = nullptr;
    watcher_ = nullptr;
}

// --- TrafficRing -----------------------------------------------------------------

TrafficRing::TrafficRing(size_t capacity, size_t byteCapacity)
    : slotCount_(std::max<size_t>(capacity, 1)), byteCount_(std::max<size_t>(byteCapacity, 1)),
      // Left as they are: untouched memory is not yet the program's.
      slots_(new Slot[slotCount_]), bytes_(new uint8_t[byteCount_]) {}

namespace {

// Reads one byte of every page and writes it back: the system hands the page
// over, and what the ring holds there already stays.
void TouchPages(void* memory, size_t size) {
    constexpr size_t kPage = 4096;
    // Volatile, as the compiler could otherwise drop a write that changes nothing.
    auto* bytes = static_cast<volatile unsigned char*>(memory);
    for (size_t i = 0; i < size; i += kPage) bytes[i] = bytes[i];
}

} // namespace

void TrafficRing::takeMemory() {
    TouchPages(slots_.get(), slotCount_ * sizeof(Slot));
    TouchPages(bytes_.get(), byteCount_);
}

void TrafficRing::popOldest() {
    // first() is end_ - count_, so lowering the count alone moves it on by one; slot and bytes
    // stay until overwritten.
    --count_;
    ++dropped_;
}

void TrafficRing::push(const TrafficEntry& e) {
    // A slot keeps the size in 16 bits, hence the second limit of 65535.
    const size_t n = std::min(size_t(std::max(e.size, 0)), std::min(byteCount_, size_t(65535)));
    // The bytes go on behind the newest entry's, or from the start of the
    // buffer when they do not fit before its end. The oldest entries lie
    // right behind the write position: those in the way go.
    const size_t from = write_, at = write_ + n <= byteCount_ ? write_ : 0, to = at + n;
    // With 100 bytes, a write position of 90 and 20 new bytes, the entry wraps to 0..19, and
    // entries starting at 90 or later or below 20 go. At position 30 it fits, and those starting
    // at 30 to 49 go.
    const auto inTheWay = [&](size_t offset) {
        return at == from ? offset >= from && offset < to : offset >= from || offset < to;
    };
    while (count_ > 0 && (count_ == slotCount_ || inTheWay(slot(first()).offset))) popOldest();
    const size_t offset = count_ == 0 ? 0 : at;
    if (n > 0) std::copy_n(e.bytes, n, bytes_.get() + offset);
    // The entry's number picks the slot: with 100000 slots, entry 100000 reuses slot 0. The
    // command stays signed so that -1 survives.
    slots_[end_ % slotCount_] = {
        e.seconds,          uint32_t(offset), uint16_t(n), uint16_t(e.argument),
        int16_t(e.command), uint8_t(e.kind),  e.cl};
    write_ = offset + n;
    ++end_;
    ++count_;
}

void TrafficRing::clear() {
    // end_ is left alone, so numbering goes on and a number is not given twice.
    count_ = 0;
    dropped_ = 0;
    write_ = 0;
}

TrafficEntry TrafficRing::at(uint64_t n) const {
    const Slot& s = slot(n);
    return {s.seconds, Traffic(s.kind), s.command, s.argument, bytes_.get() + s.offset, s.size,
            s.cl};
}

} // namespace kvor::protocol
