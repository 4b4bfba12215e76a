// SPDX-License-Identifier: GPL-3.0-or-later
// Runs Qt's events (real timers among them) until `done` holds or
// `timeoutMs` has passed; true when it holds. For GoogleTest assertions:
// QTest's QTRY_ macros return from the test without failing it.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

inline bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}
