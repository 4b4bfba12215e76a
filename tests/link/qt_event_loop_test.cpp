// The Qt event loop as the waits see it: an idle processing returns within a
// few milliseconds, a pending event ends it at once, and a quit asked for
// before the loop runs makes it return at once.
#include "link/qt_event_loop.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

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
