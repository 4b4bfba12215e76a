// SPDX-License-Identifier: GPL-3.0-or-later
// The connect sequence against the simulated sensor: what goes out in which
// order, what the screen is told, and how each failure ends it.
#include "support/session_fixture.h"

#include "core/frames.h"
#include "protocol/identification.h"

namespace {

using namespace kvor;
using namespace kvor::core;
using kvor::sim::SimConfig;

SimConfig Sensor(uint16_t family, uint16_t model, uint16_t firmware = 316) {
    SimConfig c;
    c.identity.family = family;
    c.identity.modelCode = model;
    c.identity.firmwareVersion = firmware;
    return c;
}

TEST_F(SessionTest, ConnectIdentifiesTheSensorAndReadsBothBlocks) {
    SimConfig config = Sensor(1, 10080);
    config.identity.pixelCount = 4096;
    StartSensor(config);
    const double t0 = clock.timer();
    protocol::ConnectSequence(session);

    const std::vector<uint16_t> sent{CMD_DUMMY,    CMD_ECHO,     CMD_FIRMWARE,
                                     CMD_HARDWARE, CMD_READ_RAM, CMD_READ_RAM};
    EXPECT_EQ(Commands(), sent);
    const std::vector<sim::Frame> frames = line->writtenFrames();
    EXPECT_EQ(Argument(frames[4]), 0);
    EXPECT_EQ(Argument(frames[5]), 1);
    // Five pauses of 0.05 s between the steps, and no wait beyond the replies
    // (the dummy frame processes events once: one idle step of 3 ms).
    EXPECT_GE(clock.timer() - t0, 0.25);
    EXPECT_LT(clock.timer() - t0, 0.26);

    const SensorIdentity& id = session.identity;
    EXPECT_EQ(id.evaluationFamily, 2);
    EXPECT_EQ(id.pixelCount, 4096);
    EXPECT_EQ(id.videoFullScale, 1024);
    EXPECT_EQ(id.evaluationHigh, 4096);
    EXPECT_EQ(session.videoXStep, 16);
    EXPECT_EQ(id.firmwareText.compare(0, 8, "K-VOR-MX"), 0);
    EXPECT_EQ(screen.pageFills, 1);
    EXPECT_TRUE(screen.called("undimmed"));
    EXPECT_TRUE(screen.called("send undimmed"));
    ASSERT_FALSE(screen.dialogStatus.empty());
    EXPECT_EQ(screen.lastStatus(), protocol::FirmwareTextForDisplay(id));
    EXPECT_EQ(screen.dialogStatus.back(), screen.lastStatus());
}

TEST_F(SessionTest, SilentSensorOpensTheConnectionDialog) {
    SimConfig config;
    config.faults.silent = true;
    StartSensor(config);
    const double t0 = clock.timer();
    protocol::ConnectSequence(session);
    EXPECT_EQ(Commands(), (std::vector<uint16_t>{CMD_DUMMY, CMD_ECHO}));
    EXPECT_NEAR(clock.timer() - t0, 0.05 + 1.5, 0.01);
    EXPECT_TRUE(screen.called("echo failed"));
    EXPECT_TRUE(screen.called("dimmed"));
    EXPECT_EQ(screen.lastStatus(), "Timeout-RS-232...");
    EXPECT_EQ(screen.dialogStatus.back(), "Timeout-RS-232...");
    EXPECT_EQ(session.identity.evaluationFamily, 0);
}

// The sensor falls silent at each step in turn: the sequence says where.
TEST_F(SessionTest, IdentificationReportsTheStepThatFailed) {
    const struct {
        uint32_t answered;
        const char* text;
        std::vector<uint16_t> sent;
    } cases[] = {
        {2, "Error reading firmware-info!", {CMD_DUMMY, CMD_ECHO, CMD_FIRMWARE}},
        {3, "Error reading HARDWARE-info!", {CMD_DUMMY, CMD_ECHO, CMD_FIRMWARE, CMD_HARDWARE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SimConfig config;
        config.faults.silentAfter = c.answered;
        screen = RecordingScreen{};
        StartSensor(config);
        protocol::ConnectSequence(session);
        EXPECT_EQ(Commands(), c.sent);
        EXPECT_EQ(screen.lastStatus(), c.text);
        EXPECT_EQ(screen.dialogStatus.back(), c.text);
        EXPECT_FALSE(screen.called("echo failed"));
        EXPECT_EQ(screen.pageFills, 0);
    }
}

// A sensor of a sibling family: its message, the buttons dimmed, no further
// reads; too old a firmware: its message, dimmed, no block reads.
TEST_F(SessionTest, ForeignFamilyAndOldFirmwareStopTheSequence) {
    SimConfig foreign;
    foreign.identity.familyText = "K-VOR-PQ";
    StartSensor(foreign);
    protocol::ConnectSequence(session);
    EXPECT_EQ(Commands(), (std::vector<uint16_t>{CMD_DUMMY, CMD_ECHO, CMD_FIRMWARE}));
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0], "Attention !!!: Incompatible hardware detected!\nPlease use "
                                  "K-VOR-PQ-Reruz software version!");
    EXPECT_TRUE(screen.called("dimmed"));

    screen = RecordingScreen{};
    StartSensor(Sensor(1, 80, 309));
    protocol::ConnectSequence(session);
    EXPECT_EQ(Commands(), (std::vector<uint16_t>{CMD_DUMMY, CMD_ECHO, CMD_FIRMWARE, CMD_HARDWARE}));
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.lastStatus(), "Please use K-VOR-MX-Reruz Version 3.0x !");
    EXPECT_EQ(screen.calls.back(), "dialog Please use K-VOR-MX-Reruz Version 3.0x !");
    EXPECT_EQ(screen.pageFills, 0);
}

// A hardware family without model information: the evaluation range and
// the video scale of the unknown sensor, SEND dimmed.
TEST_F(SessionTest, UnknownHardwareFamilyDimsSend) {
    StartSensor(Sensor(2, 80));
    protocol::ConnectSequence(session);
    EXPECT_TRUE(screen.called("send dimmed"));
    EXPECT_EQ(session.identity.videoFullScale, 1024);
    EXPECT_EQ(session.identity.evaluationHigh, 1024);
    EXPECT_EQ(session.identity.evaluationFamily, 0);
}

} // namespace
