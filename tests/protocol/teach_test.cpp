// SPDX-License-Identifier: GPL-3.0-or-later
// TEACH and the max/min reset: what goes out and what comes back.
#include "support/session_fixture.h"

#include "core/frames.h"
#include "protocol/teach.h"

namespace {

using namespace kvor;
using namespace kvor::core;

// The sensor takes its measured position as the set-point; the PC reads both
// blocks back from RAM, whatever the memory target, and moves the cursor.
TEST_F(SessionTest, TeachReadsTheNewSetpointBackFromRam) {
    for (const uint16_t model : {uint16_t(80), uint16_t(20020)}) {
        SCOPED_TRACE(model);
        screen = RecordingScreen{};
        sim::SimConfig config;
        config.identity.modelCode = model;
        config.identity.family = model > 20000 ? 4 : 1;
        StartSensor(config);
        session.identity.modelCode = model;
        session.memoryTarget = TARGET_EEPROM;
        screen = RecordingScreen{};
        protocol::Teach(session);

        EXPECT_EQ(Commands(), (std::vector<uint16_t>{CMD_TEACH, CMD_READ_RAM, CMD_READ_RAM}));
        const ParameterBlock& p0 = session.params.Block(session.layout(), 0);
        uint16_t sensorTeach = 0;
        line->withModel([&](sim::SensorModel& m) {
            sensorTeach = m.block(sim::Memory::Ram, 0)[sim::para0::TeachValue];
        });
        EXPECT_EQ(p0.word[word::TeachValue], sensorTeach);
        EXPECT_EQ(screen.calls.front(), "read pages") << "the pages are read before the command";
        EXPECT_TRUE(screen.called("status New setpoint value teached!"));
        EXPECT_EQ(screen.pageFills, 1);
        EXPECT_TRUE(screen.called("cursor " + std::to_string(sensorTeach)));
        EXPECT_EQ(screen.lastStatus(), "Parameter-frame received! - Line Ok!");
    }
}

TEST_F(SessionTest, UnansweredTeachStopsAndKeepsTheBlocks) {
    StartScripted([](const sim::Frame&) { return std::vector<sim::Output>{}; });
    session.params.std0.word[word::TeachValue] = 600;
    session.setRunState(RUN_RUNNING);
    protocol::Teach(session);
    EXPECT_EQ(Commands(), std::vector<uint16_t>{CMD_TEACH});
    EXPECT_EQ(screen.lastStatus(), "Timeout RS232-Line!");
    EXPECT_EQ(session.runState(), RUN_STOPPED);
    EXPECT_TRUE(screen.called("cursor 600")) << "the cursor still moves, to the old set-point";
}

// RESET sends the payload as it stands: the words of the last reply.
TEST_F(SessionTest, ResetSendsTheWordsOfTheLastReply) {
    StartScripted([](const sim::Frame& f) {
        return std::vector<sim::Output>{Reply(Code(f), {0, 10, 11, 12, 13, 14})};
    });
    session.channel.payload.word[3] = 999;
    protocol::ResetMaxMin(session); // the payload goes out, then takes the reply's words
    protocol::ResetMaxMin(session);
    const std::vector<sim::Frame> frames = line->writtenFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(DataWord(frames[0], 3), 999);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(DataWord(frames[1], k), 10 + k) << k;
    EXPECT_EQ(screen.lastStatus(), "Reset of analog-output Max/Min OK!");
}

} // namespace
