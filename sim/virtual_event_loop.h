// SPDX-License-Identifier: GPL-3.0-or-later
// An event loop on a virtual clock, for tests: a wait of 1.5 s for a reply
// passes in microseconds, and everything happens in the same order on every
// run. Work arrives as scheduled tasks (a test's "press STOP at 0.6 s", the
// in-memory line's byte arrivals); the clock only moves when the loop waits
// for the next of them or when delay() pauses.
#pragma once

#include "link/event_loop.h"

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

namespace kvor::sim {

class VirtualEventLoop final : public link::EventLoop {
  public:
    using Task = std::function<void()>;
    using Duration = std::chrono::nanoseconds; // virtual time since the loop was made
    // Names a scheduled task, for cancel().
    enum class TaskId : std::uint64_t {};

    // The longest a processing waits for the next event when nothing is due.
    static constexpr Duration kLongestWait = std::chrono::milliseconds(3);

    VirtualEventLoop() = default;
    VirtualEventLoop(const VirtualEventLoop&) = delete;
    VirtualEventLoop& operator=(const VirtualEventLoop&) = delete;

    // Runs the idle hook, then every task that is due. When none is, moves
    // the clock to the next task, but by kLongestWait at most, and runs what
    // is due then.
    void processSystemEvents() override;
    // Runs the idle hook and what is due; when nothing is, moves the clock to
    // the next task or the deadline, whichever comes first, and runs what is
    // due then.
    void waitForEvents(double deadline) override;
    // Virtual seconds, from 0.
    double timer() const override;
    // Does the next piece of work put aside (in no virtual time), moves
    // the clock on and runs no task: what becomes due meanwhile waits for the
    // next processing.
    void delay(double seconds) override;
    int run() override;
    void quit(int code) override;
    bool quitRequested() const override { return quitRequested_; }

    Duration now() const { return now_; }

    // Schedules `task` at a virtual time (seconds, or a duration); a time
    // already past makes it due at once. Tasks due at the same time run in
    // the order they were scheduled.
    TaskId at(double when, Task task);
    TaskId at(Duration when, Task task);
    TaskId after(double seconds, Task task);
    TaskId after(Duration delay, Task task);
    // Drops a task that has not run yet. Result: whether it was still pending.
    bool cancel(TaskId id);
    std::size_t pendingTasks() const { return tasks_.size(); }
    std::optional<Duration> nextTaskTime() const;

    // Processes events until the clock reads `when` and nothing is due; the
    // clock then reads exactly `when` (or later, if it was there already).
    void runUntil(double when);
    // Runs at the start of every processing, e.g. to let Qt handle its
    // posted events in tests of widgets.
    void setIdleHook(Task hook) { idleHook_ = std::move(hook); }

  private:
    struct Slot {
        Duration when;
        std::uint64_t seq;
        auto operator<=>(const Slot&) const = default;
    };

    void process(Duration longestWait);
    bool runDue();

    Duration now_{0};
    std::uint64_t nextSeq_ = 1;
    std::map<Slot, Task> tasks_;
    std::unordered_map<std::uint64_t, Duration> whenOf_; // pending tasks by sequence number
    Task idleHook_;
    bool quitRequested_ = false;
    int quitCode_ = 0;
};

} // namespace kvor::sim
