// SPDX-License-Identifier: GPL-3.0-or-later
// The trace of the line: one text line per frame or raw block in and out,
//   SECONDS DIR HEX  # WHAT
// e.g. "0.012345 TX 00 55 00 08 00 00 ...  # measurement request". DIR is TX
// or RX; a raw reply (firmware text, video block) is one RX line. Written by
// --trace FILE and shown by the line monitor, both through TraceLine.
#pragma once

#include "core/tr_noop.h"
#include "core/trace_reader.h"
#include "protocol/channel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvor::protocol {

// One frame or raw block as it went over the line, with the request it
// belongs to: all its trace line needs, so that the text can be made later,
// when someone reads it. The bytes are borrowed from whoever holds them.
struct TrafficEntry {
    double seconds = 0;
    Traffic kind = Traffic::FrameOut;
    // The request written last (a request: itself); -1 before the first.
    int command = -1;
    int argument = 0;
    const uint8_t* bytes = nullptr;
    int size = 0;
    // The sensor said it has the CL parameter layout (core::TraceContext).
    bool cl = false;
};

// The parts of a trace line, and the whole line without a newline.
std::string TraceSeconds(double seconds);             // "0.012345"
const char* TraceDirection(Traffic kind);             // "TX", "RX"
std::string TraceHex(const uint8_t* bytes, int size); // "00 55 00 08"
std::string TraceWhat(const TrafficEntry& entry);     // "measurement request"
std::string TraceLine(const TrafficEntry& entry);

// WHAT names a request as it asks ("read PARA0 from RAM"), and what came
// back by the request it answers ("reply to read PARA0 from RAM"), followed
// by the fields the bytes hold:
//   measurement frame: value 505, edges 299/505, outputs 1/0, 15360 um, set-point 512, max/min
//   510/490 recorder frame: value 505, edges 299/505, 15360 um, 2 edges reply to read PARA0 from
//   RAM: Power=500 Power-Mode=1 ... (the parameter-file keys) reply to hardware request: family 1,
//   1024 pixels, span 2048, firmware 316, model 80, video 1024 reply to echo check: echo mark
//   firmware text "K-VOR-MX Firmware V3.16 ..."
//   video block, offset 64: min 12 at 70, max 1000 at 100
// Parameter blocks are listed in write requests, in the replies to block
// reads and writes, and in the reply to teach (PARA0). A WHAT is at most
// kTraceWhatLimit characters: a list of items that would be longer ends
// with the last whole item that fits and " ..." (plain ASCII, as the whole
// trace).
inline constexpr std::size_t kTraceWhatLimit = 280;

class TrafficLog {
  public:
    // The entry for what the channel's monitor was told (the bytes are the
    // caller's). Replies are described by the request they answer, so the
    // log follows the requests in order.
    TrafficEntry entry(double seconds, Traffic kind, const uint8_t* bytes, int size);
    // Its line, without a newline.
    std::string line(double seconds, Traffic kind, const uint8_t* bytes, int size);

  private:
    core::TraceContext context_;
};

// The trace of a channel as it happens: written to a file a line at a time
// (so that a program that dies leaves its trace up to that moment), handed
// to a watcher (the line monitor), or both. The seconds count from the first
// open() or watch(), so the file and the watcher see the same entries.
// Shown once when the trace file stops being writable.
inline constexpr const char* kTraceFileErrorText =
    KVOR_TR_NOOP("Status", "Error writing trace-file - trace stopped!");

class TraceFile {
  public:
    using Watcher = std::function<void(const TrafficEntry&)>;

    TraceFile() = default;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
    ~TraceFile() {
        onFailure_ = nullptr; // whoever listened may be gone
        close();
    }

    // Appends the channel's traffic to the file (made when missing); false
    // when it cannot be written.
    bool open(const std::string& path, Channel& channel, link::EventLoop& loop);
    // Hands every entry to `watcher` as well, file or no file.
    void watch(Channel& channel, link::EventLoop& loop, Watcher watcher);
    // No file and no watcher any more; the channel is left alone.
    void close();

    // A write to the file failed (a full disk, a removed medium): the file is
    // closed then, the watcher goes on, and `onFailure` runs once.
    bool failed() const { return !failure_.empty(); }
    // Why, in the system's words ("No space left on device").
    const std::string& failure() const { return failure_; }
    void onFailure(std::function<void()> handler) { onFailure_ = std::move(handler); }

  private:
    void attach(Channel& channel, link::EventLoop& loop);
    void told(double seconds, Traffic kind, const uint8_t* bytes, int size);
    // Closes the file; a write or close that failed is noted.
    void closeFile(bool written);

    std::FILE* file_ = nullptr;
    std::string failure_;
    std::function<void()> onFailure_;
    Channel* channel_ = nullptr;
    Watcher watcher_;
    TrafficLog log_;
};

// The last entries of the line, oldest first, in storage taken once: at
// most `capacity` entries and `byteCapacity` bytes of theirs. A new entry
// pushes out the oldest as many as it needs. Entries are numbered from 0 on
// as they come; the numbers stay with them.
class TrafficRing {
  public:
    static constexpr size_t kEntries = 100'000;
    // Room for that many frames and plenty of raw blocks.
    static constexpr size_t kBytes = 8u << 20;

    explicit TrafficRing(size_t capacity = kEntries, size_t byteCapacity = kBytes);

    // Touches all of the ring's memory once (what it holds stays), so that
    // the system hands it over now rather than page by page as the ring
    // fills: the program's resident size then stays flat while it records.
    void takeMemory();
    // Copies the entry in (bytes beyond the byte capacity are cut).
    void push(const TrafficEntry& entry);
    void clear();

    // The numbers held: first() up to end() - 1.
    uint64_t first() const { return end_ - count_; }
    uint64_t end() const { return end_; }
    size_t size() const { return count_; }
    size_t capacity() const { return slotCount_; }
    // Entries pushed out to make room, since the last clear().
    uint64_t dropped() const { return dropped_; }
    // Entry number n, first() <= n < end(); its bytes live until it is
    // pushed out.
    TrafficEntry at(uint64_t n) const;

  private:
    struct Slot {
        double seconds;
        uint32_t offset; // of the bytes in bytes_
        uint16_t size;
        uint16_t argument;
        int16_t command;
        uint8_t kind;
        bool cl;
    };
    const Slot& slot(uint64_t n) const { return slots_[n % slotCount_]; }
    void popOldest();

    size_t slotCount_, byteCount_;
    std::unique_ptr<Slot[]> slots_;
    std::unique_ptr<uint8_t[]> bytes_;
    size_t write_ = 0; // where the next entry's bytes go
    size_t count_ = 0;
    uint64_t end_ = 0, dropped_ = 0;
};

// What a command frame asks for: "measurement request", "read RAM block 1".
std::string DescribeRequest(const uint8_t* frame);

// The commands of the line, with a name for each kind of request (its
// arguments aside), for choosing among them.
struct CommandKind {
    int command;
    const char* name;
};
inline constexpr CommandKind kCommandKinds[] = {
    {core::CMD_DUMMY, "dummy frame"},
    {core::CMD_WRITE_RAM, "write to RAM"},
    {core::CMD_READ_RAM, "read from RAM"},
    {core::CMD_WRITE_EEPROM, "write to EEPROM"},
    {core::CMD_READ_EEPROM, "read from EEPROM"},
    {core::CMD_ECHO, "echo check"},
    {core::CMD_TEACH, "teach"},
    {core::CMD_FIRMWARE, "firmware request"},
    {core::CMD_MEASURE, "measurement"},
    {core::CMD_VIDEO_BLOCK, "video block"},
    {core::CMD_HARDWARE, "hardware request"},
    {core::CMD_RESET_MAXMIN, "max/min reset"},
    {core::CMD_RECORDER, "recorder"},
    {core::CMD_XFLASH_CLEAR, "X-FLASH clear"},
    {core::CMD_XFLASH_WRITE, "X-FLASH write"},
    {core::CMD_BAUDRATE, "baud-rate change"},
};

} // namespace kvor::protocol
