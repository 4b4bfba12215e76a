// The trace of the line: one text line per frame or raw block in and out,
//   SECONDS DIR HEX  # WHAT
// e.g. "0.012345 TX 00 55 00 08 00 00 ...  # measurement request". DIR is TX
// or RX; a raw reply (firmware text, video block) is one RX line. Written by
// --trace FILE and shown by the line monitor.
#pragma once

#include "protocol/channel.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace kvor::protocol {

class TrafficLog {
  public:
    // The line for what the channel's monitor was told, without a newline.
    // Replies are described by the request they answer, so the log follows
    // the requests in order.
    std::string line(double seconds, Traffic kind, const uint8_t* bytes, int size);

  private:
    int lastCommand_ = -1;
    int lastArgument_ = 0;
};

// The trace of a channel written to a file as it happens, a line at a time,
// so that a program that dies leaves its trace up to that moment.
class TraceFile {
  public:
    TraceFile() = default;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
    ~TraceFile() { close(); }

    // Appends the channel's traffic to the file (made when missing), with
    // the seconds since this call; false when it cannot be written.
    bool open(const std::string& path, Channel& channel, link::EventLoop& loop);
    void close();

  private:
    std::FILE* file_ = nullptr;
    Channel* channel_ = nullptr;
    TrafficLog log_;
};

// What a command frame asks for: "measurement request", "read RAM block 1".
std::string DescribeRequest(const uint8_t* frame);

} // namespace kvor::protocol
