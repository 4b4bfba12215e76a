// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/virtual_event_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvor::sim {

namespace {

using Duration = VirtualEventLoop::Duration;

// Seconds as a duration; out-of-range values saturate, NaN counts as 0.
Duration toDuration(double seconds) {
    constexpr double kLimit = 9.0e9; // just below the range of 64-bit nanoseconds
    // Has to come before the clamp, which would hand NaN on to llround.
    if (std::isnan(seconds)) return Duration{0};
    const double clamped = std::clamp(seconds, -kLimit, kLimit);
    return Duration(std::llround(clamped * 1e9));
}

} // namespace

double VirtualEventLoop::timer() const { return static_cast<double>(now_.count()) / 1e9; }

void VirtualEventLoop::delay(double seconds) {
    if (seconds <= 0) return;
    doPauseWork(); // in no virtual time
    now_ += toDuration(seconds);
}

void VirtualEventLoop::processSystemEvents() { process(kLongestWait); }

void VirtualEventLoop::waitForEvents(double deadline) {
    // Rounded up, and a nanosecond at least: a wait for a deadline still
    // ahead always ends with the clock at or past it.
    if (!(deadline > timer())) return process(Duration{0});
    // The limit keeps an infinite or very large deadline within 64-bit nanoseconds.
    const Duration end = Duration(std::llround(std::ceil(std::min(deadline, 9.0e9) * 1e9)));
    process(std::max(Duration{1}, end - now_));
}

void VirtualEventLoop::process(Duration longestWait) {
    if (idleHook_) {
        const Task hook = idleHook_; // the hook may replace itself
        hook();
    }
    // If something was due, the clock stays where it is and the caller gets control back.
    if (runDue()) return;
    Duration next = now_ + std::max(longestWait, Duration{0});
    // With the clock at 10 ms and a longest wait of 3 ms, a task at 11 ms moves it to 11 ms; one
    // at 20 ms leaves it at 13 ms with nothing run.
    if (!tasks_.empty()) next = std::min(next, tasks_.begin()->first.when);
    now_ = std::max(now_, next);
    runDue();
}

bool VirtualEventLoop::runDue() {
    bool ran = false;
    while (!tasks_.empty() && tasks_.begin()->first.when <= now_) {
        // Taken out of both maps before it runs, so the task may change the schedule freely, and
        // cancelling itself returns false. The first entry is looked up afresh each round: a task
        // scheduled for the current time still runs in this call.
        auto node = tasks_.extract(tasks_.begin());
        whenOf_.erase(node.key().seq);
        ran = true;
        node.mapped()(); // may schedule, cancel or process further
    }
    return ran;
}

void VirtualEventLoop::runUntil(double when) {
    const Duration end = toDuration(when);
    while (now_ < end || (!tasks_.empty() && tasks_.begin()->first.when <= now_)) {
        // Steps of kLongestWait at most, so the idle hook keeps running through long quiet
        // stretches, and the step is cut short at `end`.
        process(std::min(kLongestWait, end - now_));
    }
}

int VirtualEventLoop::run() {
    // A quit() made before run() is honoured: nothing is processed and its code is returned.
    if (!quitRequested_) doPauseWork(SIZE_MAX);
    while (!quitRequested_) {
        processSystemEvents();
    }
    return quitCode_;
}

void VirtualEventLoop::quit(int code) {
    quitCode_ = code;
    quitRequested_ = true;
}

VirtualEventLoop::TaskId VirtualEventLoop::at(Duration when, Task task) {
    // The number is both the task's id and the tie-break in Slot, so two tasks at 5 ms run in the
    // order of their numbers.
    const std::uint64_t seq = nextSeq_++;
    tasks_.emplace(Slot{when, seq}, std::move(task));
    whenOf_.emplace(seq, when);
    return TaskId{seq};
}

VirtualEventLoop::TaskId VirtualEventLoop::at(double when, Task task) {
    return at(toDuration(when), std::move(task));
}

VirtualEventLoop::TaskId VirtualEventLoop::after(Duration delay, Task task) {
    return at(now_ + std::max(delay, Duration{0}), std::move(task));
}

VirtualEventLoop::TaskId VirtualEventLoop::after(double seconds, Task task) {
    return after(toDuration(seconds), std::move(task));
}

bool VirtualEventLoop::cancel(TaskId id) {
    const auto seq = static_cast<std::uint64_t>(id);
    // The id holds no time, but the key in tasks_ starts with it, so the time is looked up here
    // first.
    const auto found = whenOf_.find(seq);
    if (found == whenOf_.end()) return false;
    tasks_.erase(Slot{found->second, seq});
    whenOf_.erase(found);
    return true;
}

std::optional<Duration> VirtualEventLoop::nextTaskTime() const {
    if (tasks_.empty()) return std::nullopt;
    return tasks_.begin()->first.when;
}

} // namespace kvor::sim
