// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt event loop as the waits see it: an idle processing returns within a
// few milliseconds, a pending event ends it at once, pauses process nothing
// but do the work put aside for them, and a quit asked for before the loop
// runs makes it return at once.
#include "link/qt_event_loop.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {

using kvor::link::QtEventLoop;

TEST(QtEventLoop, IdleProcessingWaitsAFewMillisecondsAtMost) {
    QtEventLoop loop;
    const double t0 = loop.timer();
    for (int i = 0; i < 10; ++i) loop.processSystemEvents();
    const double each = (loop.timer() - t0) / 10;
    EXPECT_GT(each, 0.001) << "it waits for an event instead of spinning";
    EXPECT_LT(each, 0.02);
}

TEST(QtEventLoop, PendingEventsRunAtTheNextProcessing) {
    QtEventLoop loop;
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    const double t0 = loop.timer();
    while (!ran && loop.timer() - t0 < 1) loop.processSystemEvents();
    EXPECT_TRUE(ran);
    EXPECT_LT(loop.timer() - t0, 0.01);
}

TEST(QtEventLoop, DelayPausesWithoutProcessing) {
    QtEventLoop loop;
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    const double t0 = loop.timer();
    loop.delay(0.05);
    EXPECT_GE(loop.timer() - t0, 0.05);
    EXPECT_FALSE(ran);
    loop.processSystemEvents();
    EXPECT_TRUE(ran);
}

// Start-up puts work aside for the connect sequence's pauses: one piece in
// each, still without processing events, and every pause lasts its time at
// least; what is left is done when the loop runs.
TEST(QtEventLoop, PausesDoTheWorkPutAsideOnePieceEach) {
    QtEventLoop loop;
    std::vector<int> done;
    bool eventRan = false;
    QTimer::singleShot(0, [&] { eventRan = true; });
    for (int piece = 1; piece <= 3; ++piece)
        loop.doInPause(&done, [&done, piece] { done.push_back(piece); });
    loop.doInPause(&done, [&] {
        const double t0 = loop.timer();
        while (loop.timer() - t0 < 0.03) {
        }
        done.push_back(4);
    });
    const double t0 = loop.timer();
    loop.delay(0.05);
    EXPECT_EQ(done, std::vector<int>({1}));
    loop.delay(0.05);
    loop.delay(0.05);
    EXPECT_EQ(done, std::vector<int>({1, 2, 3}));
    loop.delay(0.05); // the piece of 30 ms, then the rest of the pause
    EXPECT_EQ(done, std::vector<int>({1, 2, 3, 4}));
    EXPECT_GE(loop.timer() - t0, 0.2);
    EXPECT_FALSE(eventRan);

    // An owner that goes first takes its work back; the others' stays.
    int gone = 0;
    loop.doInPause(&done, [&] { done.push_back(5); });
    loop.doInPause(&gone, [&] { done.push_back(-1); });
    loop.doInPause(&done, [&] { done.push_back(6); });
    loop.forgetPauseWork(&gone);
    QTimer::singleShot(0, [&] { loop.quit(0); });
    loop.run();
    EXPECT_EQ(done, std::vector<int>({1, 2, 3, 4, 5, 6}));
}

TEST(QtEventLoop, QuitBeforeRunReturnsAtOnceWithItsCode) {
    QtEventLoop loop;
    EXPECT_FALSE(loop.quitRequested());
    loop.quit(7);
    EXPECT_TRUE(loop.quitRequested());
    EXPECT_EQ(loop.run(), 7);
}

TEST(QtEventLoop, QuitFromAnEventEndsTheRunningLoop) {
    QtEventLoop loop;
    QTimer::singleShot(10, [&] { loop.quit(3); });
    EXPECT_EQ(loop.run(), 3);
}

} // namespace
