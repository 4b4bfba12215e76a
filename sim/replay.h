// SPDX-License-Identifier: GPL-3.0-or-later
// A sensor replayed from a trace of the line (kvor-sim --replay TRACE): a
// customer's trace becomes a sensor on the bench. Every request of the trace
// with what came back to it, up to the next request, is one exchange; a
// request that arrives is answered with the bytes of the next exchange the
// trace holds for the same request (the same command and argument), in the
// trace's order. A request the trace answered with nothing (a dummy frame,
// a time-out) is answered with nothing again. Bytes that came before the
// first request, and frames the sensor sent by itself, belong to the
// request before them.
#pragma once

#include "core/trace_reader.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kvor::sim {

class ReplayScript {
  public:
    // Takes the entries of a trace in order.
    void add(const core::TraceRecord& record);
    // Reads a trace file. 0, or a core::TraceReadError, or kNoRequests when
    // the file holds no request; `error` then says what went wrong.
    static constexpr int kNoRequests = -100;
    int load(const std::filesystem::path& path, std::string* error = nullptr,
             core::TraceReadSummary* summary = nullptr);

    // The reply the trace holds for the next request like this one, taken
    // from the script; empty when it holds no more of them.
    std::optional<std::vector<std::uint8_t>> replyTo(std::span<const std::uint8_t> request);

    // Exchanges read, and those not replayed yet.
    std::size_t exchanges() const { return exchanges_; }
    std::size_t left() const { return left_; }

  private:
    using Key = std::pair<std::uint16_t, std::uint16_t>; // command, argument
    std::map<Key, std::deque<std::vector<std::uint8_t>>> replies_;
    std::vector<std::uint8_t>* current_ = nullptr; // the reply being read
    std::size_t exchanges_ = 0, left_ = 0;
};

} // namespace kvor::sim
