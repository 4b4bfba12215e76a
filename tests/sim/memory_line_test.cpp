// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual event loop and the in-memory serial line with the simulated
// sensor (or a scripted far end) behind it, driven through the port interface
// the way the serial link drives it.
#include "sim/frame_helpers.h"
#include "sim/memory_line.h"
#include "sim/sensor_model.h"
#include "sim/virtual_event_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace kvor;
using namespace kvor::sim;
using namespace kvor::sim::test;
using namespace std::chrono_literals;

namespace {

using Log = std::vector<std::pair<std::string, double>>;

// Time of `bytes` bytes on the line at `baudRate`.
double onLine(int bytes, int baudRate) { return bytes * 10.0 / baudRate; }

// Builds the words expected in an echo reply: sync, echo code, argument, then the data from word 3
// on, with zeros in the rest. With argument 3 and data 7, 8, 9, words 2 to 5 are 3, 7, 8, 9. At
// most 15 data words fit, as the copy has no bound of its own.
FrameWords echoWords(std::uint16_t argument, std::initializer_list<std::uint16_t> data = {}) {
    FrameWords w{};
    w[0] = kSync;
    w[1] = kEchoCode;
    w[2] = argument;
    std::copy(data.begin(), data.end(), w.begin() + 3);
    return w;
}

// The PC's side as the serial link uses it: a port from the line's factory,
// and the virtual times at which the port announced arrivals or a lost device.
struct Pc {
    // The first call fetches the factory, the second makes the port. The callbacks write
    // this->loop because plain loop would name the constructor's parameter. They also hold this,
    // so a Pc has to stay where it was constructed.
    Pc(VirtualEventLoop& loop, MemoryLine& line) : loop(loop), port(line.portFactory()()) {
        port->onBytesArrived([this] { arrivals.push_back(this->loop.timer()); });
        port->onDeviceLost([this] { lost.push_back(this->loop.timer()); });
    }

    // Returns 0 on success, otherwise one of the link::PORT_ codes.
    int open(int baudRate = 19200) { return port->open("COM1", baudRate); }
    // Returns the number of bytes taken, or link::PORT_NOT_OPEN on a closed port. It processes no
    // events, so a reply is announced only once the loop is run.
    int send(const std::vector<std::uint8_t>& bytes) {
        return port->write(bytes.data(), static_cast<int>(bytes.size()));
    }
    // Waits as the link does: processes events until `count` bytes are
    // waiting or `timeout` seconds have passed, then reads all there is.
    std::vector<std::uint8_t> receive(std::size_t count, double timeout = 1.5) {
        // The time-out counts virtual seconds. They pass because processSystemEvents() moves the
        // clock, so the loop ends even if no byte comes; the caller then gets fewer than count
        // bytes, perhaps none.
        const double start = loop.timer();
        while (port->bytesWaiting() < static_cast<int>(count) && loop.timer() - start < timeout) {
            loop.processSystemEvents();
        }
        return readAll();
    }
    std::vector<std::uint8_t> readAll() {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(port->bytesWaiting()));
        const int n = port->read(bytes.data(), static_cast<int>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(n));
        return bytes;
    }

    VirtualEventLoop& loop;
    std::unique_ptr<link::Port> port;
    // One entry per announcement, not per byte: a reply delivered whole adds a single time, a
    // paced one a time for each byte.
    std::vector<double> arrivals;
    std::vector<double> lost;
};

// ---------------------------------------------------------------- the loop

TEST(VirtualEventLoop, TasksRunInTimeOrderAtTheirTimes) {
    VirtualEventLoop loop;
    Log log;
    // Makes a task that logs its name and the time it ran. The name is captured by value because
    // the task runs after note() has returned and its parameter is gone.
    auto note = [&](std::string name) {
        return [&log, &loop, name] { log.emplace_back(name, loop.timer()); };
    };
    loop.at(0.2, note("late"));
    loop.at(0.1, note("first at 0.1"));
    loop.at(0.1, note("second at 0.1"));
    loop.after(0.05, note("earliest"));
    loop.at(150ms, note("as a duration"));

    loop.runUntil(1.0);

    EXPECT_EQ(log, (Log{{"earliest", 0.05},
                        {"first at 0.1", 0.1},
                        {"second at 0.1", 0.1},
                        {"as a duration", 0.15},
                        {"late", 0.2}}));
    // The clock goes on to the requested end although the last task ran at 0.2.
    EXPECT_EQ(loop.timer(), 1.0);
}

// One processing advances to the next task or by 3 ms, whichever is sooner, and the end of the
// step belongs to it: a task at 0.003 runs, one at 0.0035 stays pending while the clock stops at
// 0.003.
TEST(VirtualEventLoop, ProcessingWaitsForTheNextTaskButAt3msAtMost) {
    struct Case {
        const char* name;
        std::optional<double> taskIn; // seconds from now
        double clockMoves;
        bool taskRuns;
    };
    const Case cases[] = {
        {"nothing scheduled", std::nullopt, 0.003, false},
        {"task within the step", 0.001, 0.001, true},
        {"task at the end of the step", 0.003, 0.003, true},
        {"task beyond the step", 0.0035, 0.003, false},
        {"task due already", 0.0, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualEventLoop loop;
        // Starting away from zero shows that the step is measured from the current time.
        loop.delay(1.0);
        bool ran = false;
        if (c.taskIn) loop.after(*c.taskIn, [&] { ran = true; });
        loop.processSystemEvents();
        EXPECT_DOUBLE_EQ(loop.timer(), 1.0 + c.clockMoves);
        EXPECT_EQ(ran, c.taskRuns);
    }
}

TEST(VirtualEventLoop, DueTasksRunTogetherWithTheDueTasksTheySchedule) {
    VirtualEventLoop loop;
    std::vector<std::string> log;
    // Task a adds one task for the same instant and one for 1 ms later. The first joins the
    // running round but queues behind b, which was scheduled before it; the second has to wait for
    // the next processing.
    loop.at(0.0, [&] {
        log.push_back("a");
        loop.after(0.0, [&] { log.push_back("due from a"); });
        loop.after(0.001, [&] { log.push_back("later from a"); });
    });
    loop.at(0.0, [&] { log.push_back("b"); });

    loop.processSystemEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "due from a"}));
    EXPECT_EQ(loop.timer(), 0.0);

    // No task is due at 0.0 any more, so this call moves the clock to 0.001 and runs the remaining
    // one.
    loop.processSystemEvents();
    EXPECT_EQ(log.back(), "later from a");
    EXPECT_EQ(loop.timer(), 0.001);
}

TEST(VirtualEventLoop, DelayMovesTheClockAndRunsNothing) {
    VirtualEventLoop loop;
    bool ran = false;
    loop.at(0.1, [&] { ran = true; });
    // Stands for code that is busy without processing events: the task's time, 0.1, passes while
    // the clock jumps to 0.5.
    loop.delay(0.5);
    EXPECT_EQ(loop.timer(), 0.5);
    EXPECT_FALSE(ran);

    loop.processSystemEvents();
    EXPECT_TRUE(ran);
    EXPECT_EQ(loop.timer(), 0.5) << "what became due meanwhile runs without waiting";
}

TEST(VirtualEventLoop, CancelledTaskNeitherRunsNorShortensTheWait) {
    VirtualEventLoop loop;
    bool ran = false;
    const auto id = loop.at(0.001, [&] { ran = true; });
    EXPECT_TRUE(loop.cancel(id));
    EXPECT_FALSE(loop.cancel(id));
    EXPECT_EQ(loop.pendingTasks(), 0u);

    // A cancelled entry still counted as the next task would stop the clock at 0.001 instead of
    // after the full 3 ms.
    loop.processSystemEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(loop.timer(), 0.003);

    // The clock stands at 0.003, so the next processing reaches 0.004 and runs this task before
    // the attempt to cancel it.
    const auto done = loop.at(0.004, [] {});
    loop.processSystemEvents();
    EXPECT_FALSE(loop.cancel(done)) << "a task that ran is no longer pending";
}

TEST(VirtualEventLoop, WaitingOneAndAHalfSecondsTakesNoRealTime) {
    VirtualEventLoop loop;
    const auto realStart = std::chrono::steady_clock::now();
    int steps = 0;
    while (loop.timer() < 1.5) {
        loop.processSystemEvents();
        ++steps;
    }
    // Compared exactly, so rounding errors gathered over the 500 steps of 3 ms would show here.
    EXPECT_EQ(loop.timer(), 1.5);
    EXPECT_EQ(steps, 500) << "3 ms per processing with nothing to do";
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, 100ms);
}

TEST(VirtualEventLoop, RunReturnsTheCodeGivenToQuit) {
    VirtualEventLoop loop;
    // Quitting from inside a task ends run() at that task's time, so the clock stays at 0.6.
    loop.at(0.6, [&] { loop.quit(7); });
    EXPECT_FALSE(loop.quitRequested());
    EXPECT_EQ(loop.run(), 7);
    EXPECT_EQ(loop.timer(), 0.6);
    EXPECT_TRUE(loop.quitRequested());

    bool ran = false;
    loop.after(0.1, [&] { ran = true; });
    EXPECT_EQ(loop.run(), 7) << "quit already requested: returns at once";
    EXPECT_FALSE(ran);
    EXPECT_EQ(loop.timer(), 0.6);
}

TEST(VirtualEventLoop, IdleHookRunsFirstInEveryProcessing) {
    VirtualEventLoop loop;
    Log log;
    loop.setIdleHook([&] { log.emplace_back("hook", loop.timer()); });
    loop.at(0.002, [&] { log.emplace_back("task", loop.timer()); });
    loop.processSystemEvents();
    loop.processSystemEvents();
    // The hook sees the time before the step: 0.0 in the first call, which then moves to the task
    // at 0.002, and 0.002 in the second, which finds no task and goes the full 3 ms to 0.005.
    EXPECT_EQ(log, (Log{{"hook", 0.0}, {"task", 0.002}, {"hook", 0.002}}));
    EXPECT_EQ(loop.timer(), 0.005);
}

// ---------------------------------------------------------------- the line

TEST(MemoryLine, EchoAndMeasurementThroughAPort) {
    VirtualEventLoop loop;
    MemoryLine line(loop);
    Pc pc(loop, line);
    ASSERT_EQ(pc.open(), 0);
    EXPECT_TRUE(pc.port->isOpen());
    EXPECT_EQ(line.openBaudRate(), 19200);

    ASSERT_EQ(pc.send(request(cmd::Echo, 3, {7, 8, 9})), 36);
    EXPECT_TRUE(pc.arrivals.empty()) << "arrivals are announced by event processing, not write()";
    // The reply has no delay, so its announcement is already due and runs without moving the
    // clock.
    loop.processSystemEvents();
    EXPECT_EQ(pc.arrivals, std::vector<double>{0.0});
    const auto echo = pc.readAll();
    ASSERT_EQ(echo.size(), kFrameBytes);
    EXPECT_EQ(wordsOf(echo), echoWords(3, {7, 8, 9}));

    ASSERT_EQ(pc.send(request(cmd::Measure)), 36);
    const auto reply = pc.receive(kFrameBytes);
    ASSERT_EQ(reply.size(), kFrameBytes);
    const FrameWords w = wordsOf(reply);
    EXPECT_EQ(w[1], cmd::Measure);
    ASSERT_TRUE(line.model()->lastMeasurement());
    // Compares the transmitted value with the one the model keeps, so the test needs no fixed
    // measuring result.
    EXPECT_EQ(w[4], line.model()->lastMeasurement()->measValue);

    // The line keeps the requests in the order they were written, and the model has counted the
    // same two.
    EXPECT_EQ(line.writtenFrames(),
              (std::vector<Frame>{commandFrame(cmd::Echo, 3, std::vector<std::uint16_t>{7, 8, 9}),
                                  commandFrame(cmd::Measure, 0)}));
    EXPECT_EQ(line.model()->framesReceived(), 2u);
}

// The two delays add up: 40 ms and 100 ms bring the reply 0.14 s after the request. Without a
// delay it is there at the time of the request.
TEST(MemoryLine, RepliesArriveAfterTheSensorsDelay) {
    struct Case {
        std::uint32_t delayMs;
        std::uint32_t lateMs;
        double after;
    };
    for (const Case c : {Case{0, 0, 0.0}, Case{0, 250, 0.25}, Case{40, 100, 0.14}}) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delayMs << " ms, late " << c.lateMs);
        VirtualEventLoop loop;
        SimConfig config;
        config.delayMs = c.delayMs;
        config.faults.lateMs = c.lateMs;
        MemoryLine line(loop, config);
        Pc pc(loop, line);
        ASSERT_EQ(pc.open(), 0);
        loop.delay(1.0);
        pc.send(request(cmd::Echo, 1));
        if (c.after > 0) {
            // Stops 0.1 ms early to show that the reply is not there too soon; receive() then
            // takes the clock to the arrival.
            loop.runUntil(1.0 + c.after - 0.0001);
            EXPECT_EQ(pc.port->bytesWaiting(), 0);
        }
        EXPECT_EQ(pc.receive(kFrameBytes).size(), kFrameBytes);
        EXPECT_NEAR(loop.timer(), 1.0 + c.after, 1e-9);
    }
}

// Faults count replies per sensor: silentAfter = 1 lets one reply through and then no more, while
// dropEvery = 2 loses the second of the three and answers the third again.
TEST(MemoryLine, FaultySensorsLeaveRequestsUnanswered) {
    struct Case {
        const char* name;
        SimFaults faults;
        std::vector<bool> answered; // for three echo requests in a row
    };
    SimFaults silent;
    silent.silent = true;
    SimFaults silentAfterOne;
    silentAfterOne.silentAfter = 1;
    SimFaults dropSecond;
    dropSecond.dropEvery = 2;
    const Case cases[] = {
        {"silent", silent, {false, false, false}},
        {"silent after one", silentAfterOne, {true, false, false}},
        {"every second reply dropped", dropSecond, {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualEventLoop loop;
        SimConfig config;
        config.faults = c.faults;
        MemoryLine line(loop, config);
        Pc pc(loop, line);
        ASSERT_EQ(pc.open(), 0);
        std::vector<bool> answered;
        // The argument differs from request to request, so a reply that belongs to an earlier one
        // would not pass as the answer.
        for (std::uint16_t i = 0; i < 3; ++i) {
            const double start = loop.timer();
            pc.send(request(cmd::Echo, i));
            const auto reply = pc.receive(kFrameBytes);
            answered.push_back(reply.size() == kFrameBytes && wordsOf(reply) == echoWords(i));
            if (!answered.back()) {
                EXPECT_TRUE(reply.empty());
                // At least, not exactly: the wait advances in steps of up to 3 ms and may end just
                // past the time-out.
                EXPECT_GE(loop.timer() - start, 1.5) << "the whole time-out passed";
            }
        }
        EXPECT_EQ(answered, c.answered);
        // Unanswered requests were still written to the line, so they are recorded too.
        EXPECT_EQ(line.writtenFrames().size(), 3u);
    }
}

TEST(MemoryLine, DistortedRepliesReachThePcAsTheSensorSendsThem) {
    struct Case {
        const char* name;
        SimFaults faults;
        std::size_t garbage; // random bytes before the reply
        std::size_t kept;    // bytes of the echo frame
        std::size_t surplus; // 0xA5 bytes after it
    };
    SimFaults shortReply;
    shortReply.shortReply = 20;
    SimFaults surplus;
    surplus.surplus = 3;
    SimFaults garbage;
    garbage.garbage = 5;
    const Case cases[] = {
        {"short", shortReply, 0, 20, 0},
        {"surplus", surplus, 0, 36, 3},
        {"garbage first", garbage, 5, 36, 0},
    };
    const Frame echo = encodeFrame(echoWords(9));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualEventLoop loop;
        SimConfig config;
        config.faults = c.faults;
        MemoryLine line(loop, config);
        Pc pc(loop, line);
        ASSERT_EQ(pc.open(), 0);
        pc.send(request(cmd::Echo, 9));
        // Runs for a fixed time instead of using receive(), which waits for a byte count and would
        // sit out its time-out on the short reply of 20 bytes.
        loop.runUntil(0.1);
        const auto got = pc.readAll();
        ASSERT_EQ(got.size(), c.garbage + c.kept + c.surplus);
        // Skips the garbage, whose bytes are random, and compares as much of the echo as was kept.
        // With garbage = 5 the frame starts at byte 5 of the 41 received.
        EXPECT_TRUE(std::equal(echo.begin(), echo.begin() + static_cast<std::ptrdiff_t>(c.kept),
                               got.begin() + static_cast<std::ptrdiff_t>(c.garbage)));
        // Without surplus the range is empty and the check holds trivially.
        EXPECT_TRUE(std::all_of(got.end() - static_cast<std::ptrdiff_t>(c.surplus), got.end(),
                                [](std::uint8_t b) { return b == 0xA5; }));
    }
}

// What a flush removes is decided by the clock, not by the announcements: bytes whose arrival time
// has passed count as received even if no event has been processed since.
TEST(MemoryLine, FlushDiscardsWhatArrivedDuringAPauseButNotWhatIsStillOnItsWay) {
    VirtualEventLoop loop;
    SimConfig config;
    config.faults.lateMs = 100;
    MemoryLine line(loop, config);
    Pc pc(loop, line);
    ASSERT_EQ(pc.open(), 0);

    pc.send(request(cmd::Echo, 1));
    loop.delay(0.2); // the reply arrives at 0.1, unannounced yet
    pc.port->flushInput();
    EXPECT_EQ(pc.port->bytesWaiting(), 0);
    loop.runUntil(0.5);
    EXPECT_EQ(pc.port->bytesWaiting(), 0) << "the late announcement brings nothing back";

    // Sent at 0.5 and due at 0.6, so the flush at 0.55 finds no input and must leave the reply
    // alone.
    pc.send(request(cmd::Echo, 2));
    loop.delay(0.05);
    pc.port->flushInput();
    const auto reply = pc.receive(kFrameBytes);
    ASSERT_EQ(reply.size(), kFrameBytes);
    EXPECT_EQ(wordsOf(reply), echoWords(2));
    EXPECT_NEAR(loop.timer(), 0.6, 1e-9);
}

TEST(MemoryLine, ClosingDropsRepliesStillOnTheirWay) {
    VirtualEventLoop loop;
    SimConfig config;
    config.faults.lateMs = 100;
    MemoryLine line(loop, config);
    Pc pc(loop, line);
    ASSERT_EQ(pc.open(), 0);
    pc.send(request(cmd::Echo, 1));
    // Closes halfway, with the reply due at 0.1.
    loop.runUntil(0.05);
    pc.port->close();
    EXPECT_FALSE(pc.port->isOpen());
    // Zero stands for no open port.
    EXPECT_EQ(line.openBaudRate(), 0);
    EXPECT_EQ(pc.send(request(cmd::Echo, 2)), link::PORT_NOT_OPEN);

    // Reopened at 0.05, before the old reply is due, so a delivery not tied to the closed opening
    // would land in the new input.
    ASSERT_EQ(pc.open(), 0);
    loop.runUntil(0.5);
    EXPECT_EQ(pc.port->bytesWaiting(), 0);
    EXPECT_TRUE(pc.arrivals.empty());
    EXPECT_EQ(loop.pendingTasks(), 0u) << "no stale delivery is left behind";
    EXPECT_EQ(line.writtenFrames().size(), 1u) << "a write to a closed port goes nowhere";
}

TEST(MemoryLine, EveryOpenGetsAFreshPortToTheSameSensor) {
    VirtualEventLoop loop;
    MemoryLine line(loop);
    auto factory = line.portFactory();
    // Fifteen values fill the data words 3 to 17 of a frame, so the first and last are found at
    // words 3 and 17 of the reply below.
    const ParaBlock block{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

    auto first = factory();
    // The given code is returned by open() until std::nullopt restores normal opening.
    line.failOpens(link::PORT_CANNOT_OPEN);
    EXPECT_EQ(first->open("COM3", 19200), link::PORT_CANNOT_OPEN);
    EXPECT_FALSE(first->isOpen());
    line.failOpens(std::nullopt);
    ASSERT_EQ(first->open("COM3", 19200), 0);
    const auto write = request(cmd::WriteRam, 0, block);
    first->write(write.data(), static_cast<int>(write.size()));
    // Lets the write command's acknowledgement arrive and leaves it unread, so the first port
    // holds input that the second must not inherit.
    loop.runUntil(0.01);

    auto second = factory();
    EXPECT_EQ(second->open("COM3", 38400), link::PORT_CANNOT_OPEN) << "the device is busy";
    first->close();
    ASSERT_EQ(second->open("COM3", 38400), 0);
    EXPECT_EQ(line.openBaudRate(), 38400);
    EXPECT_EQ(second->bytesWaiting(), 0) << "the first port's input stays with it";
    // Reading the block back over the second port shows that the sensor's memory outlived the
    // change of port.
    const auto read = request(cmd::ReadRam, 0);
    second->write(read.data(), static_cast<int>(read.size()));
    loop.runUntil(0.02);
    std::vector<std::uint8_t> reply(kFrameBytes);
    ASSERT_EQ(second->read(reply.data(), static_cast<int>(reply.size())), 36);
    EXPECT_EQ(wordsOf(reply)[1], cmd::ReadRam);
    EXPECT_EQ(wordsOf(reply)[3], 1);
    EXPECT_EQ(wordsOf(reply)[17], 15);
}

TEST(MemoryLine, BytesArePacedAtTheLineRate) {
    // The indexes of 9600, 19200 and 115200 baud.
    for (const int index : {0, 1, 4}) {
        const int rate = baudRateOf(index);
        SCOPED_TRACE(rate);
        VirtualEventLoop loop;
        SimConfig config;
        // With lineSpeed set, both directions take the time their bytes need, at ten bits a byte:
        // 36 bytes at 9600 baud take 37.5 ms.
        config.lineSpeed = true;
        config.baudIndex = index;
        MemoryLine line(loop, config);
        Pc pc(loop, line);
        ASSERT_EQ(pc.open(rate), 0);
        pc.send(request(cmd::Echo, 4));
        const auto reply = pc.receive(kFrameBytes);
        ASSERT_EQ(reply.size(), kFrameBytes);
        EXPECT_EQ(wordsOf(reply), echoWords(4));

        // The request crosses first, then the reply follows byte by byte.
        const double requestDone = onLine(36, rate);
        // Every byte is announced by itself. At 9600 baud the first comes about 1.04 ms after the
        // request is across, and the last at 75 ms.
        ASSERT_EQ(pc.arrivals.size(), 36u);
        EXPECT_NEAR(pc.arrivals.front(), requestDone + onLine(1, rate), 1e-9);
        EXPECT_NEAR(pc.arrivals.back() - requestDone, onLine(36, rate), 1e-9);
        EXPECT_NEAR(loop.timer(), pc.arrivals.back(), 1e-9);
    }
}

// A flush during sending keeps the request from becoming a whole frame: after 10 ms at 9600 baud,
// time for only 9 of its 36 bytes has passed.
TEST(MemoryLine, FlushOutputDropsBytesStillCrossingTheLine) {
    VirtualEventLoop loop;
    SimConfig config;
    config.lineSpeed = true;
    config.baudIndex = 0;
    MemoryLine line(loop, config);
    Pc pc(loop, line);
    ASSERT_EQ(pc.open(9600), 0);
    pc.send(request(cmd::Echo, 1)); // 37.5 ms on the line
    loop.runUntil(0.01);
    pc.port->flushOutput();
    loop.runUntil(0.5);
    EXPECT_EQ(line.model()->framesReceived(), 0u);
    EXPECT_EQ(pc.port->bytesWaiting(), 0);

    // The answer also shows that the broken-off request does not spoil the frame after it. Had the
    // line stayed busy for the dropped bytes, the reply would come later than 75 ms after sending.
    pc.send(request(cmd::Echo, 2));
    EXPECT_EQ(pc.receive(kFrameBytes).size(), kFrameBytes);
    EXPECT_NEAR(loop.timer(), 0.5 + 2 * onLine(36, 9600), 1e-9) << "the line was free at once";
}

TEST(MemoryLine, BaudChangeSwitchesTheSensorOnceItsAcknowledgementIsOut) {
    VirtualEventLoop loop;
    SimConfig config;
    config.lineSpeed = true;
    // Makes the sensor ignore what is sent at a rate other than its own; the second half of the
    // test depends on it.
    config.baudCheck = true;
    MemoryLine line(loop, config);
    Pc pc(loop, line);
    ASSERT_EQ(pc.open(19200), 0);

    pc.send(request(cmd::Baud, 4));
    // Request and acknowledgement take 18.75 ms each, 37.5 ms together.
    const double ackDone = 2 * onLine(36, 19200);
    // A byte lasts about 0.52 ms, so 0.1 ms before the end the last one is still on its way. The
    // sensor has to stay at 19200 (index 1) until then, or the PC could not read the
    // acknowledgement to its end.
    loop.runUntil(ackDone - 0.0001);
    EXPECT_EQ(pc.port->bytesWaiting(), 35);
    EXPECT_EQ(line.lineBaudIndex(), 1);
    loop.runUntil(ackDone);
    EXPECT_EQ(line.lineBaudIndex(), 4);
    const auto ack = pc.readAll();
    ASSERT_EQ(ack.size(), kFrameBytes);
    EXPECT_EQ(wordsOf(ack)[1], cmd::Baud);
    EXPECT_EQ(wordsOf(ack)[2], 4);

    // Still at 19200 the PC is not understood.
    pc.send(request(cmd::Echo, 1));
    EXPECT_TRUE(pc.receive(kFrameBytes, 0.5).empty());
    // The one frame received is the baud command; the echo request was not counted.
    EXPECT_EQ(line.model()->framesReceived(), 1u);

    // The PC follows by closing and opening again at the new rate, as the rate is given only to
    // open().
    pc.port->close();
    ASSERT_EQ(pc.open(115200), 0);
    EXPECT_EQ(line.openBaudRate(), 115200);
    const double start = loop.timer();
    pc.send(request(cmd::Echo, 2));
    const auto reply = pc.receive(kFrameBytes);
    ASSERT_EQ(reply.size(), kFrameBytes);
    EXPECT_EQ(wordsOf(reply), echoWords(2));
    EXPECT_NEAR(loop.timer() - start, 2 * onLine(36, 115200), 1e-9);
}

// The sensor goes after its second reply. A PC that reads the reply learns of the loss 20 ms after
// it; if the reply is left unread, the loss is held back for a full second.
TEST(MemoryLine, VanishingSensorLetsThePcReadItsLastReplyFirst) {
    struct Case {
        const char* name;
        bool readsReply;
        double lostAfter; // from the last reply
    };
    for (const Case c : {Case{"reply read", true, 0.020}, Case{"reply left unread", false, 1.0}}) {
        SCOPED_TRACE(c.name);
        VirtualEventLoop loop;
        SimConfig config;
        config.faults.vanishAfter = 2;
        MemoryLine line(loop, config);
        Pc pc(loop, line);
        ASSERT_EQ(pc.open(), 0);
        pc.send(request(cmd::Echo, 1));
        ASSERT_EQ(pc.receive(kFrameBytes).size(), kFrameBytes);

        loop.delay(0.1);
        // The reply has no delay, so the time of sending is also the time it arrives.
        const double replyAt = loop.timer();
        pc.send(request(cmd::Echo, 2));
        if (c.readsReply) {
            EXPECT_EQ(wordsOf(pc.receive(kFrameBytes)), echoWords(2));
        }
        // The limit of 2 s ends the loop if the loss is never announced, and the size check below
        // then fails.
        while (pc.lost.empty() && loop.timer() < replyAt + 2.0) {
            loop.processSystemEvents();
        }
        ASSERT_EQ(pc.lost.size(), 1u);
        EXPECT_NEAR(pc.lost[0] - replyAt, c.lostAfter, 1e-9);
        EXPECT_FALSE(pc.port->isOpen());
        EXPECT_EQ(pc.port->bytesWaiting(), 0);
        EXPECT_EQ(pc.send(request(cmd::Echo, 3)), link::PORT_NOT_OPEN);

        // Another second gives a repeated announcement the time to show up.
        loop.runUntil(loop.timer() + 1.0);
        EXPECT_EQ(pc.lost.size(), 1u) << "the loss is announced once";
        EXPECT_TRUE(line.vanished());
        // Neither the old port nor a new one from the factory can be opened once the device is
        // gone.
        EXPECT_EQ(pc.open(), link::PORT_NOT_FOUND);
        EXPECT_EQ(line.portFactory()()->open("COM1", 19200), link::PORT_NOT_FOUND);
    }
}

TEST(MemoryLine, VanishingNowClosesThePortAndTellsItFromEventProcessing) {
    VirtualEventLoop loop;
    MemoryLine line(loop);
    Pc pc(loop, line);
    ASSERT_EQ(pc.open(), 0);
    int lost = 0;
    // The handler destroys the port that is announcing the loss, so the announcing code must not
    // use the port after the call. Keep the reset last here, since it may take the handler with
    // it.
    pc.port->onDeviceLost([&] {
        ++lost;
        EXPECT_FALSE(pc.port->isOpen());
        pc.port.reset(); // the link may drop the port right there
    });

    // The port is closed at once, but the PC is told only when events are processed, so no
    // callback runs inside vanish().
    line.vanish();
    EXPECT_FALSE(pc.port->isOpen());
    EXPECT_EQ(lost, 0);
    loop.processSystemEvents();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(pc.port, nullptr);
    loop.runUntil(1.0);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(line.portFactory()()->open("COM1", 19200), link::PORT_NOT_FOUND);
}

TEST(MemoryLine, TriggeredRecorderFramesArriveWhileThePcWaits) {
    VirtualEventLoop loop;
    SimConfig config;
    config.triggerHz = 10.0;
    MemoryLine line(loop, config);
    Pc pc(loop, line);
    ASSERT_EQ(pc.open(), 0);
    // Starts from the block in the sensor's RAM and changes one entry, so writing it back keeps
    // the other parameters. The variable para1 does not hide the scope of that name: before ::
    // only namespaces, types and templates are looked up.
    ParaBlock para1 = line.model()->block(Memory::Ram, 1);
    para1[para1::Rs232Mode] = 1;
    pc.send(request(cmd::WriteRam, 1, para1));
    ASSERT_EQ(wordsOf(pc.receive(kFrameBytes))[1], cmd::WriteRam);
    // receive() may return with the bytes there but their announcement still pending; left to run
    // later, it would count as an eleventh arrival.
    loop.processSystemEvents(); // the acknowledgement's announcement
    pc.arrivals.clear();

    loop.runUntil(1.0);
    const auto bytes = pc.readAll();
    // Triggers at 10 Hz fall on 0.1, 0.2 and so on to 1.0, and the last one still belongs to
    // runUntil(1.0).
    ASSERT_EQ(bytes.size(), 10 * kFrameBytes);
    ASSERT_EQ(pc.arrivals.size(), 10u);
    for (std::size_t k = 0; k < 10; ++k) {
        const FrameWords w = wordsOf(bytes, k * kFrameBytes);
        EXPECT_EQ(w[1], cmd::RecorderTriggered);
        EXPECT_EQ(w[8], wordsOf(bytes)[8] + k) << "the sample counter counts on";
        EXPECT_NEAR(pc.arrivals[k], 0.1 * static_cast<double>(k + 1), 1e-9);
    }

    // Frames sent while no port is open are lost.
    pc.port->close();
    loop.runUntil(1.5);
    // Reopened at 1.5, after the frames from 1.1 on were lost. The next one is due at 1.6, so the
    // input is still empty at 1.55.
    ASSERT_EQ(pc.open(), 0);
    loop.runUntil(1.55);
    EXPECT_EQ(pc.port->bytesWaiting(), 0);
    loop.runUntil(1.6);
    EXPECT_EQ(pc.port->bytesWaiting(), 36);
}

TEST(MemoryLine, SensorChangedByTheTestActsOnTheLine) {
    VirtualEventLoop loop;
    SimConfig config;
    config.triggerHz = 10.0;
    MemoryLine line(loop, config);
    Pc pc(loop, line);
    ASSERT_EQ(pc.open(), 0);
    loop.runUntil(1.0);
    // Switches the mode directly in the model, with no request crossing the line, so the line
    // itself has to notice that frames are now due.
    line.withModel([](SensorModel& model) {
        ParaBlock para1 = model.block(Memory::Ram, 1);
        para1[para1::Rs232Mode] = 1;
        model.setBlock(Memory::Ram, 1, para1);
    });
    loop.runUntil(1.35);
    // The frames of 1.1, 1.2 and 1.3; the triggers of the first second, before the mode was set,
    // sent none.
    EXPECT_EQ(pc.port->bytesWaiting(), 3 * 36);
}

TEST(MemoryLine, ScriptedFarEndAnswersWholeFramesInSeveralParts) {
    VirtualEventLoop loop;
    auto farEnd = std::make_unique<ScriptedFarEnd>([](const Frame& f) -> std::vector<Output> {
        if (decodeFrame(f)[1] != cmd::Echo) return {};
        return {Output{{1, 2, 3}, 10ms}, Output{{4, 5}, 50ms}, Output{{6}, 0ms}};
    });
    // Taken before the move, because farEnd is empty afterwards. The line owns the object, so the
    // pointer is good as long as the line lives.
    const ScriptedFarEnd* scripted = farEnd.get();
    MemoryLine line(loop, std::move(farEnd));
    // A scripted far end has no simulated sensor behind it, so model() is null.
    EXPECT_EQ(line.model(), nullptr);
    Pc pc(loop, line);
    ASSERT_EQ(pc.open(), 0);

    const auto echo = request(cmd::Echo, 1);
    pc.port->write(echo.data(), 20);
    loop.runUntil(0.1);
    EXPECT_TRUE(scripted->frames().empty()) << "an incomplete frame is not handed over";
    // Completes the frame at 0.1, which is when the delays of the parts begin to count.
    pc.port->write(echo.data() + 20, 16);
    const auto reply = pc.receive(6);
    EXPECT_EQ(reply, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    // Each part after its delay, and never before the one ahead of it is out.
    ASSERT_EQ(pc.arrivals.size(), 3u);
    // Delays run from the request, not from the part before: 50 ms gives 0.15, not 0.16. The third
    // part, with no delay, would be due at 0.1 but waits for the second and arrives with it.
    EXPECT_NEAR(pc.arrivals[0], 0.11, 1e-9);
    EXPECT_NEAR(pc.arrivals[1], 0.15, 1e-9);
    EXPECT_NEAR(pc.arrivals[2], 0.15, 1e-9);
    EXPECT_EQ(scripted->frames(), std::vector<Frame>{commandFrame(cmd::Echo, 1)});

    // The script returns no parts for this command, so the PC gets no bytes, yet the frame is
    // recorded.
    pc.send(request(cmd::Measure));
    EXPECT_TRUE(pc.receive(1, 0.5).empty());
    EXPECT_EQ(scripted->frames().size(), 2u);
}

// The inner block destroys the line while a reply due at 0.1 is still scheduled in the loop, which
// lives on. Neither that delivery nor the port may then reach into the destroyed line.
TEST(MemoryLine, PortOutlivingTheLineFailsQuietly) {
    VirtualEventLoop loop;
    std::unique_ptr<link::Port> port;
    {
        SimConfig config;
        config.faults.lateMs = 100;
        MemoryLine line(loop, config);
        port = line.portFactory()();
        ASSERT_EQ(port->open("COM1", 19200), 0);
        const auto echo = request(cmd::Echo, 1);
        port->write(echo.data(), static_cast<int>(echo.size()));
    }
    loop.runUntil(0.5); // the reply's delivery finds the line gone
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(port->bytesWaiting(), 0);
    const std::uint8_t byte = 0;
    // The port behaves like one whose device is gone: writing reports a closed port and opening
    // finds no device.
    EXPECT_EQ(port->write(&byte, 1), link::PORT_NOT_OPEN);
    EXPECT_EQ(port->open("COM1", 19200), link::PORT_NOT_FOUND);
}

} // namespace
