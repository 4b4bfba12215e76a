// SPDX-License-Identifier: GPL-3.0-or-later
// A session on the in-memory line whose far end answers every frame the PC
// writes with a reply read from the fuzz input, on a virtual clock: the
// receive side sees whatever bytes the input holds, cut into the pieces and
// spread over the times the input chooses, through the link's receive
// notification as from a real port.
//
// A reply in the input:
//
//     count            pieces: count % 5 (0: silence)
//     per piece:
//       kind           kind % 4: 0 raw bytes, 1 sync word 00 55 + bytes,
//                      2 echo mark 00 AA + bytes, 3 one byte repeated;
//                      kind 0xFF: the far end hangs up after the piece
//       delay          x 10 ms after the request (the reply time-out is 1.5 s)
//       length         bytes that follow (kind 3: 32 x length copies of the
//                      next byte, up to twice the 4096-byte input queue)
#pragma once

#include "fuzz/fuzz_input.h"
#include "link/serial_link.h"
#include "protocol/connection.h"
#include "protocol/session.h"
#include "sim/memory_line.h"
#include "sim/virtual_event_loop.h"

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvor::fuzz {

inline std::vector<sim::Output> ReadReply(FuzzInput& in) {
    std::vector<sim::Output> out;
    const int pieces = in.byte() % 5;
    for (int i = 0; i < pieces; ++i) {
        const uint8_t kind = in.byte();
        sim::Output o;
        o.delay = std::chrono::milliseconds(10 * in.byte());
        const std::size_t length = in.byte();
        switch (kind % 4) {
        case 1: o.bytes = {0x00, 0x55}; break;
        case 2: o.bytes = {0x00, 0xAA}; break;
        default: break;
        }
        if (kind % 4 == 3) {
            o.bytes.assign(32 * length, in.byte());
        } else {
            const std::vector<uint8_t> body = in.bytes(length);
            o.bytes.insert(o.bytes.end(), body.begin(), body.end());
        }
        o.closeAfter = kind == 0xFF;
        out.push_back(std::move(o));
    }
    return out;
}

// Is the text valid UTF-8 of at most maxChars characters?
inline bool ValidUtf8(const std::string& s, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++chars) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80                ? 1
                              : c >= 0xC2 && c < 0xE0 ? 2
                              : c >= 0xE0 && c < 0xF0 ? 3
                              : c >= 0xF0 && c < 0xF5 ? 4
                                                      : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return chars <= maxChars;
}

class FuzzLine {
  public:
    explicit FuzzLine(FuzzInput& in, protocol::Screen* screen = nullptr) : in_(in) {
        session.setScreen(screen);
    }
    FuzzLine(const FuzzLine&) = delete;
    FuzzLine& operator=(const FuzzLine&) = delete;

    // Opens COM port 1 at baud index 1 on the line; true on success.
    bool open() { return protocol::OpenSerialPort(session, 1, 1) == 0; }

    // The replies to the next frame the PC writes, instead of the input's.
    void plan(std::vector<sim::Output> replies) { planned_.push_back(std::move(replies)); }

    // Lets the virtual time run until everything on its way has arrived
    // (replies come at most 2.55 s late, a hang-up takes at most 1.02 s).
    void drain() { clock.runUntil(clock.timer() + 6.0); }

    // The command codes the PC wrote, in order.
    std::vector<uint16_t> commands() const {
        std::vector<uint16_t> codes;
        for (const sim::Frame& f : line->writtenFrames())
            codes.push_back(uint16_t(f[2] << 8 | f[3]));
        return codes;
    }

    sim::VirtualEventLoop clock;
    std::unique_ptr<sim::MemoryLine> line = std::make_unique<sim::MemoryLine>(
        clock,
        std::make_unique<sim::ScriptedFarEnd>([this](const sim::Frame& f) { return answer(f); }));
    link::SerialLink link{[this] { return line->portFactory()(); }};
    protocol::Session session{link, clock};

  private:
    std::vector<sim::Output> answer(const sim::Frame&) {
        if (planned_.empty()) return ReadReply(in_);
        std::vector<sim::Output> out = std::move(planned_.front());
        planned_.pop_front();
        return out;
    }

    FuzzInput& in_;
    std::deque<std::vector<sim::Output>> planned_;
};

} // namespace kvor::fuzz
