// SPDX-License-Identifier: GPL-3.0-or-later
// The channel to the sensor: the payload record, the transmit and receive
// buffers and the reply state, and the one exchange pattern that every
// command follows: fill or keep the payload record, build the frame, flush
// the queues, clear replyKind, write the 36 bytes, then process events until
// the expected reply is there or the reply time-out has passed.
#pragma once

#include "core/frames.h"
#include "core/trace_reader.h"
#include "link/event_loop.h"
#include "link/serial_link.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace kvor::protocol {

// Event mask of the receive notification: a whole frame (36 bytes from a
// sync word on) is there.
constexpr int kReceiveCountEvent = 0x0001;

// Which queues a request flushes before it writes.
enum class Flush { Both, InputOnly };

// What a request waits for after the write.
enum class Expect {
    Nothing,          // no reply
    AnyFrame,         // any kind of frame
    ParameterFrame,   // a frame of kind 1
    MeasurementFrame, // a frame of kind 8
    RawBytes,         // a raw reply: at least rawBytes waiting (notification off)
};

struct Request {
    int command = 0;
    int argument = 0;
    Expect expect = Expect::ParameterFrame;
    int rawBytes = 0;
    Flush flush = Flush::Both;
    // The frame is already built in the transmit buffer (commands that leave
    // data words unwritten); otherwise it is built from the payload record.
    bool prebuilt = false;
    // The measurement loop's own request: its reply stays for the loop to
    // unpack (frameReady stays set). Every other exchange consumes its reply,
    // so that a nested exchange during RUN is never taken for a measurement.
    bool forTheLoop = false;
};

struct Outcome {
    bool written = false; // all 36 bytes went out
    bool replied = false; // the expected reply came within the time-out
    // Another request went out while this one waited (an exchange run by a
    // handler nested in the wait): the queues were flushed, and what came
    // meanwhile was that exchange's reply. This request's reply is not
    // coming; a loop sends its request again.
    bool interrupted = false;
    // The port's device vanished: no reply can come, the wait ended at once.
    bool lost = false;
    int waiting = 0; // RawBytes: bytes waiting when the wait ended
};

// What went over the line, for a monitor: a frame written, a frame
// received, a raw reply read (firmware text, video block), or bytes dropped
// while looking for a frame start (the trace's own kinds).
using Traffic = core::Traffic;
using Monitor = std::function<void(Traffic, const uint8_t* bytes, int size)>;

class Channel {
  public:
    Channel(link::SerialLink& link, link::EventLoop& loop);
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Words 0..14 are the data words of the next command frame; every frame
    // received is unpacked into it as well.
    core::PayloadRecord payload;
    // Kind of the last frame received (0: none since the last write), and
    // whether a frame arrived since the consumer last looked.
    int replyKind = core::REPLY_NONE;
    int frameReady = 0;

    // How long an exchange waits for its reply, in seconds.
    double replyTimeout = link::kReplyTimeout;
    // Told of every frame and raw block in and out (none: nobody watches).
    void setMonitor(Monitor monitor) { monitor_ = std::move(monitor); }

    uint8_t* txBuffer() { return tx_.data(); }
    const uint8_t* rxBuffer() const { return rx_.data(); }
    // The dummy frame starts from an all-zero transmit buffer.
    void clearTransmitBuffer() { tx_.fill(0); }

    // The receive notification: takes in what is waiting, keeps byte
    // alignment on the sync word (bytes before a frame start are no reply
    // and are dropped), and once a whole frame is there classifies and
    // unpacks it and drops whatever else is waiting. A frame starts with the
    // sync word 85, or with the echo mark 0x00AA, which the echo check
    // accepts in its place.
    void OnSerialReceive(int events);

    // The whole pattern: send, then `afterWrite` (told whether all 36 bytes
    // went out), then the wait; the reply is consumed unless it is the
    // measurement loop's.
    Outcome exchange(const Request& request,
                     const std::function<void(bool written)>& afterWrite = {});
    // Flush, build (unless prebuilt), replyKind := 0, write. True when all 36
    // bytes were written. Every request sent gets the next number. Nothing
    // goes out once the program is asked to quit.
    bool send(const Request& request);
    // The number of the request sent last.
    uint64_t lastRequest() const { return requests_; }
    // Processes events until the expected reply to request number `number`
    // is there, the reply time-out has passed (a reply there at exactly the
    // time-out still counts), another request went out meanwhile
    // (interrupted), or the port was lost; gives up when the program is asked
    // to quit. Without a number: the request sent last.
    Outcome waitFor(const Request& request, uint64_t number);
    Outcome waitFor(const Request& request) { return waitFor(request, requests_); }
    // True while an exchange waits for its reply: what the events processed
    // meanwhile run must not start another.
    bool waiting() const { return waiting_ > 0; }

    // Reads n waiting bytes of a raw reply into the receive buffer.
    int readRaw(int n);
    // Flushes the input queue (with any part of a frame taken in), and the
    // output queue.
    void flushBoth();
    void flushInput();

  private:
    bool arrived(const Request& request, int* waiting);
    // Bytes arrived: the receive-count event once a whole frame may be there.
    void bytesArrived();
    // Drops the bytes before the first possible frame start.
    void alignOnSync();

    link::SerialLink& link_;
    link::EventLoop& loop_;
    std::array<uint8_t, core::kBufferSize> tx_{};
    std::array<uint8_t, core::kBufferSize> rx_{};
    std::vector<uint8_t> pending_; // taken in, not yet a whole frame
    Monitor monitor_;
    int waiting_ = 0;
    uint64_t requests_ = 0;
};

} // namespace kvor::protocol
