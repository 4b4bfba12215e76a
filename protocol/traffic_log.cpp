// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/traffic_log.h"

#include "core/regular_file.h"
#include "link/serial_link.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kvor::protocol {

using namespace core;

namespace {

std::string BlockName(int argument) { return argument == 0 ? "PARA0" : "PARA1"; }

std::string Describe(int command, int argument, const uint8_t* frame) {
    switch (command) {
    case CMD_DUMMY: return "dummy frame";
    case CMD_WRITE_RAM: return "write " + BlockName(argument) + " to RAM";
    case CMD_READ_RAM: return "read " + BlockName(argument) + " from RAM";
    case CMD_WRITE_EEPROM: return "write " + BlockName(argument) + " to EEPROM";
    case CMD_READ_EEPROM: return "read " + BlockName(argument) + " from EEPROM";
    case CMD_ECHO: return "echo check";
    case CMD_TEACH: return "teach";
    case CMD_FIRMWARE: return "firmware request";
    case CMD_MEASURE: return "measurement request";
    case CMD_VIDEO_BLOCK: return "video block request, offset " + std::to_string(argument);
    case CMD_HARDWARE: return "hardware request";
    case CMD_RESET_MAXMIN: return "max/min reset";
    case CMD_RECORDER: return "recorder request";
    case CMD_XFLASH_CLEAR: return "X-FLASH clear";
    case CMD_XFLASH_WRITE:
        return "X-FLASH write, page " + std::to_string(frame ? GetWord(frame, 3) : 0) + " offset " +
               std::to_string(argument);
    case CMD_BAUDRATE: return "baud-rate change to " + std::to_string(link::BaudRateOf(argument));
    default: return "command " + std::to_string(command);
    }
}

// Printable ASCII as it stands, anything else as '.', up to the first zero.
std::string FirmwareText(const uint8_t* bytes, int size) {
    std::string text;
    for (int i = 0; i < size && bytes[i]; ++i)
        text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? char(bytes[i]) : '.';
    return text;
}

} // namespace

std::string DescribeRequest(const uint8_t* frame) {
    return Describe(GetWord(frame, 1), GetWord(frame, 2), frame);
}

std::string TraceSeconds(double seconds) {
    char time[32];
    std::snprintf(time, sizeof time, "%.6f", seconds);
    return time;
}

const char* TraceDirection(Traffic kind) { return kind == Traffic::FrameOut ? "TX" : "RX"; }

std::string TraceHex(const uint8_t* bytes, int size) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(size_t(std::max(size, 0)) * 3);
    for (int i = 0; i < size; ++i) {
        if (i) text += ' ';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::string TraceWhat(const TrafficEntry& e) {
    switch (e.kind) {
    case Traffic::FrameOut: return e.size >= kFrameSize ? DescribeRequest(e.bytes) : "frame";
    case Traffic::FrameIn: {
        const uint16_t code = e.size >= kFrameSize ? GetWord(e.bytes, 1) : 0;
        if (code == CMD_MEASURE) return "measurement frame";
        if (code == 18 || code == 19) return "recorder frame";
        if (e.command >= 0) return "reply to " + Describe(e.command, e.argument, nullptr);
        return "frame, reply code " + std::to_string(code);
    }
    case Traffic::RawIn:
        if (e.command == CMD_FIRMWARE)
            return "firmware text \"" + FirmwareText(e.bytes, e.size) + "\"";
        if (e.command == CMD_VIDEO_BLOCK)
            return "video block, offset " + std::to_string(e.argument);
        return "raw bytes";
    case Traffic::SkippedIn: return "no frame start: skipped";
    }
    return {};
}

std::string TraceLine(const TrafficEntry& e) {
    return TraceSeconds(e.seconds) + " " + TraceDirection(e.kind) + " " +
           TraceHex(e.bytes, e.size) + "  # " + TraceWhat(e);
}

TrafficEntry TrafficLog::entry(double seconds, Traffic kind, const uint8_t* bytes, int size) {
    if (kind == Traffic::FrameOut && size >= kFrameSize) {
        lastCommand_ = GetWord(bytes, 1);
        lastArgument_ = GetWord(bytes, 2);
    }
    return {seconds, kind, lastCommand_, lastArgument_, bytes, size};
}

std::string TrafficLog::line(double seconds, Traffic kind, const uint8_t* bytes, int size) {
    return TraceLine(entry(seconds, kind, bytes, size));
}

// --- TraceFile -------------------------------------------------------------------

bool TraceFile::open(const std::string& path, Channel& channel, link::EventLoop& loop) {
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
    if (channel_ == &channel) return;
    if (channel_) channel_->setMonitor({});
    channel_ = &channel;
    const double t0 = loop.timer();
    channel.setMonitor([this, &loop, t0](Traffic kind, const uint8_t* bytes, int size) {
        told(loop.timer() - t0, kind, bytes, size);
    });
}

void TraceFile::told(double seconds, Traffic kind, const uint8_t* bytes, int size) {
    const TrafficEntry e = log_.entry(seconds, kind, bytes, size);
    if (file_) {
        const std::string text = TraceLine(e) + "\n";
        if (std::fputs(text.c_str(), file_) < 0 || std::fflush(file_) != 0) closeFile(false);
    }
    if (watcher_) watcher_(e);
}

void TraceFile::closeFile(bool written) {
    if (!file_) return;
    const int error = written ? 0 : errno;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (written && closed) return;
    failure_ = std::strerror(error ? error : errno);
    if (onFailure_) onFailure_();
}

void TraceFile::close() {
    if (channel_) channel_->setMonitor({});
    closeFile(true);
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
    auto* bytes = static_cast<volatile unsigned char*>(memory);
    for (size_t i = 0; i < size; i += kPage) bytes[i] = bytes[i];
}

} // namespace

void TrafficRing::takeMemory() {
    TouchPages(slots_.get(), slotCount_ * sizeof(Slot));
    TouchPages(bytes_.get(), byteCount_);
}

void TrafficRing::popOldest() {
    --count_;
    ++dropped_;
}

void TrafficRing::push(const TrafficEntry& e) {
    const size_t n = std::min(size_t(std::max(e.size, 0)), std::min(byteCount_, size_t(65535)));
    // The bytes go on behind the newest entry's, or from the start of the
    // buffer when they do not fit before its end. The oldest entries lie
    // right behind the write position: those in the way go.
    const size_t from = write_, at = write_ + n <= byteCount_ ? write_ : 0, to = at + n;
    const auto inTheWay = [&](size_t offset) {
        return at == from ? offset >= from && offset < to : offset >= from || offset < to;
    };
    while (count_ > 0 && (count_ == slotCount_ || inTheWay(slot(first()).offset))) popOldest();
    const size_t offset = count_ == 0 ? 0 : at;
    if (n > 0) std::copy_n(e.bytes, n, bytes_.get() + offset);
    slots_[end_ % slotCount_] = {e.seconds,          uint32_t(offset),
                                 uint16_t(n),        uint16_t(e.argument),
                                 int16_t(e.command), uint8_t(e.kind)};
    write_ = offset + n;
    ++end_;
    ++count_;
}

void TrafficRing::clear() {
    count_ = 0;
    dropped_ = 0;
    write_ = 0;
}

TrafficEntry TrafficRing::at(uint64_t n) const {
    const Slot& s = slot(n);
    return {s.seconds, Traffic(s.kind), s.command, s.argument, bytes_.get() + s.offset, s.size};
}

} // namespace kvor::protocol
