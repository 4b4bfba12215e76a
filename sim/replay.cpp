// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/replay.h"

namespace kvor::sim {

namespace {

// High byte first: word 1 is bytes 2 and 3, so 0x01 0x90 gives 400. The caller must provide at
// least 2 * word + 2 bytes.
std::uint16_t WordAt(std::span<const std::uint8_t> bytes, std::size_t word) {
    return static_cast<std::uint16_t>(bytes[2 * word] << 8 | bytes[2 * word + 1]);
}

} // namespace

// A request opens a new, empty reply and later incoming records are appended to it. Whatever comes
// before the first request finds no open reply and is dropped.
void ReplayScript::add(const core::TraceRecord& record) {
    if (record.kind == core::Traffic::FrameOut) {
        auto& queue = replies_[{WordAt(record.bytes, 1), WordAt(record.bytes, 2)}];
        queue.emplace_back();
        current_ = &queue.back(); // a deque keeps its elements where they are
        ++exchanges_;
        ++left_;
    } else if (current_) {
        current_->insert(current_->end(), record.bytes.begin(), record.bytes.end());
    }
}

int ReplayScript::load(const std::filesystem::path& path, std::string* error,
                       core::TraceReadSummary* summary) {
    const int result = core::ReadTraceFile(
        path, [this](const core::TraceRecord& r) { add(r); }, summary);
    if (result != core::TRACE_READ_OK) {
        if (error) *error = core::TraceReadErrorText(result);
        return result;
    }
    if (exchanges_ == 0) {
        if (error) *error = "no request in it to replay";
        return kNoRequests;
    }
    return 0;
}

std::optional<std::vector<std::uint8_t>>
ReplayScript::replyTo(std::span<const std::uint8_t> request) {
    // Taking replies out below could leave this pointer aimed at a removed element.
    current_ = nullptr; // the script is read
    // Command and argument are words 1 and 2, which end at byte 6.
    if (request.size() < 6) return std::nullopt;
    const auto it = replies_.find({WordAt(request, 1), WordAt(request, 2)});
    if (it == replies_.end() || it->second.empty()) return std::nullopt;
    std::vector<std::uint8_t> reply = std::move(it->second.front());
    it->second.pop_front();
    --left_;
    return reply;
}

} // namespace kvor::sim
