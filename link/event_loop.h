// SPDX-License-Identifier: GPL-3.0-or-later
// The one thread's event loop and clock, as every wait of the program sees
// them. Everything runs on one thread: a wait for the sensor processes events
// (the port's receive notification, the user's clicks) until its reply is
// there or its time is up. The Qt implementation (qt_event_loop.h) runs the
// application's events on the real clock; the simulated sensor offers a
// virtual one, on which a 1.5 s time-out passes in no time.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace kvor::link {

class EventLoop {
  public:
    virtual ~EventLoop() = default;

    // Processes everything pending; when nothing is pending, waits for the
    // next event, a few milliseconds at most. Waiting loops built on it
    // therefore never spin a core and still see a reply within a millisecond
    // of its arrival.
    virtual void processSystemEvents() = 0;
    // Processes everything pending; when nothing is pending, sleeps until
    // the next event or the deadline (monotonic seconds), whichever comes
    // first. A deadline already past processes what is pending without
    // waiting. The waits for the sensor sleep on it instead of waking every
    // few milliseconds.
    virtual void waitForEvents(double deadline) = 0;
    // Monotonic seconds.
    virtual double timer() const = 0;
    // A plain pause: no event is processed meanwhile. The next piece of work
    // put aside with doInPause() is done first, and the pause then lasts
    // what is left of it (nothing when the piece took longer).
    virtual void delay(double seconds) = 0;
    // Work that can wait for the line to be idle: one piece in each pause,
    // the rest when run() begins. The connect sequence's pauses take what
    // start-up need not do before it, so that the window shows sooner.
    // `owner` names who put the piece aside; an owner that goes before its
    // work is done takes it back with forgetPauseWork().
    void doInPause(const void* owner, std::function<void()> task) {
        pauseWork_.push_back({owner, std::move(task)});
    }
    void forgetPauseWork(const void* owner) {
        std::erase_if(pauseWork_, [owner](const Piece& piece) { return piece.owner == owner; });
    }

    // Runs until quit(); returns at once when quit() was already called.
    // Result: the code given to quit().
    virtual int run() = 0;
    virtual void quit(int code) = 0;
    // Set once quit() was called: waits give up early then.
    virtual bool quitRequested() const = 0;

  protected:
    // Does the next `pieces` of the work put aside, in order.
    void doPauseWork(size_t pieces = 1) {
        for (; pieces > 0 && !pauseWork_.empty(); --pieces) {
            const std::function<void()> task = std::move(pauseWork_.front().task);
            pauseWork_.erase(pauseWork_.begin());
            task();
        }
    }

  private:
    struct Piece {
        const void* owner;
        std::function<void()> task;
    };
    std::vector<Piece> pauseWork_;
};

} // namespace kvor::link
