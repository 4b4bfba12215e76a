// SPDX-License-Identifier: GPL-3.0-or-later
// The linearisation table's way into the sensor's X-FLASH: erase, then every
// page in frames of eight words.
#include "support/session_fixture.h"

#include "core/frames.h"
#include "protocol/table_write.h"

namespace {

using namespace kvor;
using namespace kvor::core;

TEST_F(SessionTest, WholeTableReachesTheFlash) {
    for (const uint16_t model : {uint16_t(80), uint16_t(400)}) {
        SCOPED_TRACE(model);
        screen = RecordingScreen{};
        sim::SimConfig config;
        config.identity.modelCode = model;
        StartSensor(config);
        session.identity.modelCode = model;
        for (size_t i = 0; i < session.linearisationTable.size(); ++i)
            session.linearisationTable[i] = uint16_t(i * 7 + 1);
        protocol::WriteLinearisationTable(session);

        const int words = protocol::TableValueCount(session.identity);
        const std::vector<sim::Frame> frames = line->writtenFrames();
        ASSERT_EQ(int(frames.size()), 1 + words / 8);
        EXPECT_EQ(Code(frames[0]), CMD_XFLASH_CLEAR);
        for (int k = 0; k < 15; ++k) EXPECT_EQ(DataWord(frames[0], k), 0x00AA);
        // The first frame of page 3 carries entries 256..263; data words 9..14
        // keep the erase frame's 0x00AA.
        const sim::Frame& page3 = frames[1 + 32];
        EXPECT_EQ(Code(page3), CMD_XFLASH_WRITE);
        EXPECT_EQ(Argument(page3), 0);
        EXPECT_EQ(DataWord(page3, 0), 3);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(DataWord(page3, 1 + k), (256 + k) * 7 + 1);
        for (int k = 9; k < 15; ++k) EXPECT_EQ(DataWord(page3, k), 0x00AA);

        std::array<uint16_t, 2048> flash{};
        line->withModel([&](sim::SensorModel& m) { flash = m.flashTable(); });
        for (int i = 0; i < words; ++i)
            ASSERT_EQ(flash[size_t(i)], session.linearisationTable[size_t(i)]) << i;
        EXPECT_EQ(screen.lastStatus(), "X-FLASH Data successfully written!");
    }
}

// A frame that is not acknowledged shows the time-out, even when the words
// of an earlier reply would look like the completion.
TEST_F(SessionTest, UnansweredLastFrameIsNotTakenForCompletion) {
    StartScripted([](const sim::Frame& f) {
        if (Code(f) == CMD_XFLASH_WRITE && DataWord(f, 0) == 9 && Argument(f) == 248)
            return std::vector<sim::Output>{};
        // Acknowledge every other frame as if it were the last one.
        return std::vector<sim::Output>{Reply(Code(f), {0, 248, 9})};
    });
    protocol::WriteLinearisationTable(session);
    EXPECT_EQ(screen.lastStatus(), "Timeout-RS-232...");
}

} // namespace
