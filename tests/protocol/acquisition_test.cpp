// SPDX-License-Identifier: GPL-3.0-or-later
// RUN and VIDEO against the simulated sensor on the virtual clock: one
// request outstanding at a time, the re-arm after a nested exchange, the
// time-outs, and the video profile in four raw blocks.
#include "support/session_fixture.h"

#include "core/frames.h"
#include "core/live_values.h"
#include "protocol/acquisition.h"
#include "protocol/teach.h"
#include "protocol/transfer.h"

#include <algorithm>
#include <functional>

namespace {

using namespace kvor;
using namespace kvor::core;
using kvor::sim::SimConfig;

// A sensor on a line that takes real line time: 19200 baud.
SimConfig PacedSensor() {
    SimConfig c;
    c.lineSpeed = true;
    c.identity.pixelCount = 1024;
    return c;
}

class Acquisition : public SessionTest {
  protected:
    sim::VirtualEventLoop::TaskId StopAt(double t) {
        return clock.at(t, [this] { session.setRunState(RUN_STOPPED); });
    }
    // How many frames of the command the PC wrote.
    int Count(uint16_t code) const {
        int n = 0;
        for (uint16_t c : Commands()) n += c == code;
        return n;
    }
};

TEST_F(Acquisition, RunRequestsOneFrameAfterTheOtherUntilStopped) {
    StartSensor(PacedSensor());
    session.memoryTarget = TARGET_EEPROM;
    StopAt(1.0);
    protocol::PushRUN(session);
    EXPECT_EQ(session.memoryTarget, TARGET_RAM);
    EXPECT_TRUE(screen.called("run started"));
    EXPECT_EQ(screen.calls.back(), "stopped");
    EXPECT_EQ(session.runState(), RUN_STOPPED);
    // 72 bytes at 19200 baud make a cycle of 37.5 ms: about 26 in a second,
    // every one of them drawn.
    const int requests = Count(CMD_MEASURE);
    EXPECT_GE(requests, 24);
    EXPECT_LE(requests, 28);
    EXPECT_GE(screen.measurements, requests - 1);
    EXPECT_NE(screen.lastStatus(), "Timeout RS232-Line!");
    EXPECT_GT(session.live.rightEdge, session.live.leftEdge);
}

// The first request sends the payload as it stands; every later one PARA0,
// whose set-point the last measurement frame brought.
TEST_F(Acquisition, RunRequestsCarryParaZeroWithTheSensorsSetpoint) {
    StartSensor(PacedSensor());
    line->withModel([](sim::SensorModel& m) {
        sim::ParaBlock p0 = m.block(sim::Memory::Ram, 0);
        p0[sim::para0::TeachValue] = 321;
        m.setBlock(sim::Memory::Ram, 0, p0);
    });
    session.channel.payload.word[0] = 4711;
    StopAt(0.3);
    protocol::PushRUN(session);
    std::vector<sim::Frame> requests;
    for (const sim::Frame& f : line->writtenFrames())
        if (Code(f) == CMD_MEASURE) requests.push_back(f);
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(DataWord(requests[0], 0), 4711);
    for (size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(DataWord(requests[i], word::TeachValue), 321) << i;
        EXPECT_EQ(DataWord(requests[i], word::Power), session.params.std0.word[word::Power]);
    }
}

TEST_F(Acquisition, SensorFallingSilentEndsRunAfterTheTimeOut) {
    SimConfig config = PacedSensor();
    config.faults.silentAfter = 5;
    StartSensor(config);
    protocol::PushRUN(session);
    EXPECT_EQ(screen.lastStatus(), "Timeout RS232-Line!");
    EXPECT_EQ(session.runState(), RUN_STOPPED);
    EXPECT_EQ(Count(CMD_MEASURE), 6);
    // The last request went out at about 5 cycles; RUN ended 1.5 s later.
    EXPECT_NEAR(clock.timer(), 5 * 0.0375 + 0.01875 + 1.5, 0.03);
}

// SEND, GET, TEACH and RESET run nested in the RUN loop: each flushes the
// request in flight and then asks the loop for the next one, so RUN goes on.
TEST_F(Acquisition, NestedExchangesReArmTheLoop) {
    const struct {
        const char* name;
        void (*press)(protocol::Session&);
        std::vector<uint16_t> exchange;
    } cases[] = {
        {"SEND",
         [](protocol::Session& s) { protocol::SendBothBlocks(s, TARGET_RAM); },
         {CMD_WRITE_RAM, CMD_WRITE_RAM}},
        {"GET",
         [](protocol::Session& s) { protocol::GetBothBlocks(s, TARGET_RAM); },
         {CMD_READ_RAM, CMD_READ_RAM}},
        {"TEACH",
         [](protocol::Session& s) { protocol::Teach(s); },
         {CMD_TEACH, CMD_READ_RAM, CMD_READ_RAM}},
        {"RESET", [](protocol::Session& s) { protocol::ResetMaxMin(s); }, {CMD_RESET_MAXMIN}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen = RecordingScreen{};
        StartSensor(PacedSensor());
        const double start = clock.timer();
        clock.at(start + 0.3, [&] { c.press(session); });
        StopAt(start + 1.5);
        protocol::PushRUN(session);
        EXPECT_NE(screen.lastStatus(), "Timeout RS232-Line!");
        // Measurement requests, the nested exchange, and measurement requests
        // again at once.
        std::vector<uint16_t> sent = Commands();
        auto nested = std::search(sent.begin(), sent.end(), c.exchange.begin(), c.exchange.end());
        ASSERT_NE(nested, sent.end());
        EXPECT_TRUE(std::all_of(sent.begin(), nested, [](uint16_t x) { return x == CMD_MEASURE; }));
        const auto after = nested + std::ptrdiff_t(c.exchange.size());
        ASSERT_NE(after, sent.end()) << "RUN went on after the nested exchange";
        EXPECT_TRUE(std::all_of(after, sent.end(), [](uint16_t x) { return x == CMD_MEASURE; }));
        EXPECT_GT(screen.measurements, 20);
    }
}

// The reply of a nested exchange belongs to that exchange: RUN never unpacks
// it as a measurement, so the set-point that every later request carries
// (measurement requests send PARA0) is the sensor's own — after TEACH, the one
// just taught. A sensor that applies the live settings it is sent shows it.
TEST_F(Acquisition, SetpointSurvivesNestedExchanges) {
    const struct {
        const char* name;
        void (*press)(protocol::Session&);
    } cases[] = {
        {"SEND", [](protocol::Session& s) { protocol::SendBothBlocks(s, TARGET_RAM); }},
        {"GET", [](protocol::Session& s) { protocol::GetBothBlocks(s, TARGET_RAM); }},
        {"TEACH", [](protocol::Session& s) { protocol::Teach(s); }},
        {"RESET", [](protocol::Session& s) { protocol::ResetMaxMin(s); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimConfig config = PacedSensor();
        config.liveSettings = true;
        StartSensor(config);
        // The first request of a loop sends the payload as it stands: here PARA0.
        session.ParaToFrame(0);
        const double start = clock.timer();
        size_t framesBefore = 0;
        uint16_t setpoint = 0;
        clock.at(start + 0.3, [&] {
            c.press(session);
            framesBefore = line->writtenFrames().size();
            line->withModel([&](sim::SensorModel& m) {
                setpoint = m.block(sim::Memory::Ram, 0)[sim::para0::TeachValue];
            });
        });
        StopAt(start + 1.0);
        protocol::PushRUN(session);

        const std::vector<sim::Frame> frames = line->writtenFrames();
        ASSERT_GT(frames.size(), framesBefore + 3) << "RUN went on";
        for (size_t i = framesBefore; i < frames.size(); ++i) {
            ASSERT_EQ(Code(frames[i]), CMD_MEASURE);
            EXPECT_EQ(DataWord(frames[i], word::TeachValue), setpoint) << i;
        }
        line->withModel([&](sim::SensorModel& m) {
            EXPECT_EQ(m.block(sim::Memory::Ram, 0)[sim::para0::TeachValue], setpoint);
        });
        EXPECT_EQ(session.params.std0.word[word::TeachValue], setpoint);
        EXPECT_EQ(session.channel.frameReady, 0);
    }
}

// The same four pressed while VIDEO waits, for its measurement frame or for
// a video block: the nested exchange consumes its own reply, and VIDEO asks
// for its measurement again. The read-outs and the set-point never take the
// nested reply's words, and VIDEO goes on drawing.
TEST_F(Acquisition, NestedExchangesDuringVideoLeaveItsMeasurementsAlone) {
    const struct {
        const char* name;
        void (*press)(protocol::Session&);
        std::vector<uint16_t> exchange;
    } presses[] = {
        {"SEND",
         [](protocol::Session& s) { protocol::SendBothBlocks(s, TARGET_RAM); },
         {CMD_WRITE_RAM, CMD_WRITE_RAM}},
        {"GET",
         [](protocol::Session& s) { protocol::GetBothBlocks(s, TARGET_RAM); },
         {CMD_READ_RAM, CMD_READ_RAM}},
        {"TEACH",
         [](protocol::Session& s) { protocol::Teach(s); },
         {CMD_TEACH, CMD_READ_RAM, CMD_READ_RAM}},
        {"RESET", [](protocol::Session& s) { protocol::ResetMaxMin(s); }, {CMD_RESET_MAXMIN}},
    };
    for (const uint16_t waitingFor : {CMD_MEASURE, CMD_VIDEO_BLOCK}) {
        for (const auto& c : presses) {
            SCOPED_TRACE(std::string(c.name) + (waitingFor == CMD_MEASURE
                                                    ? " in the measurement wait"
                                                    : " in a block wait"));
            screen = RecordingScreen{};
            session.params = core::ParameterStore{};
            StartSensor(PacedSensor());
            // PARA1 word 5 differs from every set-point the sensor holds.
            line->withModel([](sim::SensorModel& m) {
                sim::ParaBlock p1 = m.block(sim::Memory::Ram, 1);
                p1[5] = 4000;
                m.setBlock(sim::Memory::Ram, 1, p1);
            });
            uint16_t setpoint = 0;
            int videosBefore = -1;
            size_t framesBefore = 0;
            std::function<void()> pressInTheWait = [&] {
                const std::vector<sim::Frame> frames = line->writtenFrames();
                if (frames.size() > 10 && session.channel.waiting() &&
                    Code(frames.back()) == waitingFor) {
                    c.press(session);
                    framesBefore = line->writtenFrames().size();
                    videosBefore = screen.videos;
                    line->withModel([&](sim::SensorModel& m) {
                        setpoint = m.block(sim::Memory::Ram, 0)[sim::para0::TeachValue];
                    });
                    return;
                }
                clock.after(0.0005, pressInTheWait);
            };
            clock.after(0.0005, pressInTheWait);
            StopAt(clock.timer() + 3.0);
            protocol::PushVIDEO(session);

            ASSERT_GE(videosBefore, 0) << "pressed";
            EXPECT_FALSE(screen.called("status Timeout RS232-Line!"));
            const std::vector<sim::Frame> frames = line->writtenFrames();
            // The nested exchange's frames, then VIDEO's cycles again from a
            // measurement request.
            ASSERT_GT(frames.size(), framesBefore + 5);
            for (size_t i = 0; i < c.exchange.size(); ++i)
                EXPECT_EQ(Code(frames[framesBefore - c.exchange.size() + i]), c.exchange[i]);
            for (size_t i = framesBefore; i + 4 < frames.size(); i += 5) {
                EXPECT_EQ(Code(frames[i]), CMD_MEASURE) << i;
                for (int b = 0; b < 4; ++b)
                    EXPECT_EQ(Code(frames[i + 1 + size_t(b)]), CMD_VIDEO_BLOCK) << i;
            }
            EXPECT_GT(screen.videos, videosBefore + 3);
            EXPECT_EQ(session.params.std0.word[word::TeachValue], setpoint);
            EXPECT_NE(session.live.leftEdge, 4000);
            EXPECT_GT(session.live.rightEdge, session.live.leftEdge);
        }
    }
}

// A drawn profile is always the four blocks of one cycle: here each cycle's
// blocks carry the cycle's number, and the third cycle loses a block. At no
// moment does the profile mix two cycles or hold a failed cycle's values.
TEST_F(Acquisition, VideoProfileIsAlwaysOneWholeCycle) {
    int cycle = 0;
    StartScripted([&](const sim::Frame& f) {
        if (Code(f) == CMD_MEASURE) {
            ++cycle;
            return std::vector<sim::Output>{Reply(CMD_MEASURE, {100, 200}, 0.005)};
        }
        if (Code(f) != CMD_VIDEO_BLOCK) return std::vector<sim::Output>{Reply(Code(f))};
        if (cycle == 3 && Argument(f) == 128) return std::vector<sim::Output>{};
        sim::Output block;
        for (int i = 0; i < 64; ++i) block.bytes.insert(block.bytes.end(), {0, uint8_t(cycle)});
        block.delay = std::chrono::milliseconds(5);
        return std::vector<sim::Output>{block};
    });
    std::vector<uint16_t> seen;
    bool mixed = false;
    std::function<void()> look = [&] {
        const VideoProfile& p = session.videoProfile;
        mixed |= std::any_of(p.begin(), p.end(), [&](uint16_t v) { return v != p[0]; });
        if (seen.empty() || seen.back() != p[0]) seen.push_back(p[0]);
        if (session.runState() == RUN_RUNNING) clock.after(0.001, look);
    };
    clock.after(0.001, look);
    StopAt(clock.timer() + 2.5);
    protocol::PushVIDEO(session);

    EXPECT_FALSE(mixed);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 3), 0) << "the failed cycle is not shown";
    EXPECT_GE(seen.size(), 4u);
    EXPECT_GE(cycle, 5);
}

// A teach that is not answered ends RUN; a reset that is not answered does
// not.
TEST_F(Acquisition, UnansweredTeachEndsRunUnansweredResetDoesNot) {
    for (const bool teach : {true, false}) {
        SCOPED_TRACE(teach ? "TEACH" : "RESET");
        screen = RecordingScreen{};
        const uint16_t silentFor = teach ? CMD_TEACH : CMD_RESET_MAXMIN;
        StartScripted([silentFor](const sim::Frame& f) {
            if (Code(f) == silentFor) return std::vector<sim::Output>{};
            if (Code(f) == CMD_MEASURE) return std::vector<sim::Output>{Reply(8, {}, 0.01)};
            return std::vector<sim::Output>{Reply(Code(f))};
        });
        const double start = clock.timer();
        clock.at(start + 0.2, [&] {
            if (teach)
                protocol::Teach(session);
            else
                protocol::ResetMaxMin(session);
        });
        const auto stop = StopAt(start + 3.0);
        protocol::PushRUN(session);
        clock.cancel(stop);
        if (teach) {
            EXPECT_LT(clock.timer() - start, 2.0);
            EXPECT_TRUE(screen.called("status Timeout RS232-Line!"));
        } else {
            EXPECT_GE(clock.timer() - start, 3.0 - 1e-9);
            EXPECT_TRUE(screen.called("status Timeout-RS-232..."));
            EXPECT_FALSE(screen.called("status Timeout RS232-Line!"));
        }
    }
}

TEST_F(Acquisition, VideoFetchesTheProfileInFourBlocksAfterEachMeasurement) {
    StartSensor(PacedSensor());
    session.memoryTarget = TARGET_FILE;
    StopAt(0.5);
    protocol::PushVIDEO(session);
    EXPECT_TRUE(screen.called("video started"));
    EXPECT_EQ(screen.calls.back(), "stopped");
    const std::vector<sim::Frame> frames = line->writtenFrames();
    ASSERT_GE(frames.size(), 5u);
    for (size_t i = 0; i + 4 < frames.size(); i += 5) {
        EXPECT_EQ(Code(frames[i]), CMD_MEASURE) << i;
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(Code(frames[i + 1 + b]), CMD_VIDEO_BLOCK);
            EXPECT_EQ(Argument(frames[i + 1 + b]), 64 * b);
        }
    }
    EXPECT_GE(screen.videos, 1);
    EXPECT_TRUE(link.receiveNotificationOn());
    // The profile shows the target: some samples are far above the dark level.
    EXPECT_GT(*std::max_element(session.videoProfile.begin(), session.videoProfile.end()), 200);
}

// Broken blocks skip the drawing of their cycle but not the loop.
TEST_F(Acquisition, BrokenVideoBlocksSkipTheirCycle) {
    const struct {
        sim::VideoFault fault;
        const char* text;
    } cases[] = {{sim::VideoFault::Missing, "Timeout-RS-232 while reading 64 data-words!"},
                 {sim::VideoFault::Long, "More than 64 data-words !"},
                 {sim::VideoFault::Short, "Timeout-RS-232 while reading 64 data-words!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        screen = RecordingScreen{};
        // Unpaced, so that an overlong block is there whole when the wait
        // ends; the sensor's answer time lets the clock move.
        SimConfig config;
        config.delayMs = 2;
        config.faults.video = c.fault;
        StartSensor(config);
        session.videoProfile[5] = 4242;
        StopAt(clock.timer() + 4.0);
        protocol::PushVIDEO(session);
        EXPECT_TRUE(screen.called("status " + std::string(c.text)));
        EXPECT_EQ(screen.videos, 0);
        EXPECT_GE(Count(CMD_MEASURE), 2) << "the loop goes on";
        EXPECT_EQ(session.videoProfile[5], 4242);
    }
}

} // namespace
