// SPDX-License-Identifier: GPL-3.0-or-later
// The event loop of the Qt application and the real monotonic clock.
#pragma once

#include "link/event_loop.h"

#include <QElapsedTimer>
#include <QTimer>

namespace kvor::link {

// Needs a QCoreApplication (or QApplication) for as long as it lives.
class QtEventLoop : public EventLoop {
  public:
    QtEventLoop();

    void processSystemEvents() override;
    void waitForEvents(double deadline) override;
    double timer() const override;
    void delay(double seconds) override;
    int run() override;
    void quit(int code) override;
    bool quitRequested() const override { return quitRequested_; }

  private:
    QElapsedTimer clock_;
    QTimer wake_; // bounds the waits
    bool quitRequested_ = false;
    int quitCode_ = 0;
};

} // namespace kvor::link
