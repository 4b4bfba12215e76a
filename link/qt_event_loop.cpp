// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/qt_event_loop.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

namespace kvor::link {

namespace {
// Turns waits into Qt event processing, bounded by a one-shot timer. Deadlines are seconds on a
// monotonic clock started at construction, so they come from timer() of the same instance. Pauses
// sleep instead and handle no Qt events.
constexpr int kLongestWaitMs = 3;
}

QtEventLoop::QtEventLoop() {
    clock_.start();
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
}

void QtEventLoop::processSystemEvents() { waitForEvents(timer() + kLongestWaitMs / 1000.0); }

void QtEventLoop::waitForEvents(double deadline) {
    // The single-shot timer bounds the wait; any other event (bytes on the
    // serial line, input, repaints) ends it at once.
    QCoreApplication::sendPostedEvents();
    const double left = deadline - timer();
    // Rounded up so the wait doesn't end early: 3.2 ms left gives 4 ms, a past deadline 0.
    wake_.start(left > 0 ? int(std::ceil(left * 1000.0)) : 0);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    wake_.stop();
}

double QtEventLoop::timer() const { return double(clock_.nsecsElapsed()) / 1e9; }

void QtEventLoop::delay(double seconds) {
    if (seconds <= 0) return;
    const double end = timer() + seconds;
    doPauseWork();
    // Pause work counts towards the delay: 20 ms of it in a 50 ms delay leaves 30 ms of sleep.
    const double left = end - timer();
    if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

int QtEventLoop::run() {
    // QCoreApplication::exit() has no effect before exec() runs, so an earlier quit is caught
    // here.
    if (quitRequested_) return quitCode_;
    doPauseWork(SIZE_MAX);
    return QCoreApplication::exec();
}

void QtEventLoop::quit(int code) {
    quitRequested_ = true;
    quitCode_ = code;
    QCoreApplication::exit(code);
}

} // namespace kvor::link
