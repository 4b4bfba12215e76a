// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the port, the sensor's baud-rate change, and a port that vanishes.
#include "support/session_fixture.h"

#include "core/frames.h"
#include "protocol/connection.h"

namespace {

using namespace kvor;
using namespace kvor::core;

// No case closes the port again, so the second one starts with the port the first one opened. The
// isOpen() check therefore also demands that a failed attempt leaves no earlier port open.
TEST_F(SessionTest, OpenShowsThePortAndTheResultInBothPlaces) {
    line = std::make_unique<sim::MemoryLine>(clock);
    // The error is what the simulated line returns on opening. Ports 0 and 256 have none, so their
    // text has to come from the check of the number itself.
    const struct {
        int port;
        std::optional<link::PortError> error;
        const char* text;
    } cases[] = {{3, std::nullopt, "RS232-Init successful!"},
                 {1, link::PORT_NOT_FOUND, "No serial port found"},
                 {1, link::PORT_CANNOT_OPEN, "Cannot open port"},
                 {0, std::nullopt, "Invalid port number"},
                 {256, std::nullopt, "Invalid port number"}};
    for (const auto& c : cases) {
        line->failOpens(c.error);
        const int result = protocol::OpenSerialPort(session, c.port, 1);
        EXPECT_EQ(result >= 0, std::string(c.text) == "RS232-Init successful!") << c.text;
        EXPECT_EQ(link.isOpen(), result >= 0);
        EXPECT_EQ(screen.lastStatus(), c.text);
        EXPECT_EQ(screen.dialogStatus.back(), c.text);
        // The number is shown even when it is refused: "port 0" and "port 256" are expected too.
        EXPECT_TRUE(screen.called("port " + std::to_string(c.port)));
    }
}

// Command 190 goes out at the old rate; once the sensor acknowledges, the
// port is open at the new one.
TEST_F(SessionTest, BaudRateChangeReopensAtTheNewRate) {
    sim::SimConfig config;
    config.baudCheck = true;
    StartSensor(config);
    EXPECT_EQ(line->openBaudRate(), 19200);
    // A leftover word, so that the zeros expected in the frame prove that the payload was cleared
    // before sending.
    session.channel.payload.word[4] = 77;
    // Index 4 stands for 115200 baud, the rate the port must have afterwards.
    link.settings.baudIndex = 4;
    protocol::ChangeBaudRate(session);
    const std::vector<sim::Frame> frames = line->writtenFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Code(frames[0]), CMD_BAUDRATE);
    EXPECT_EQ(Argument(frames[0]), 4);
    for (int k = 0; k < 15; ++k) EXPECT_EQ(DataWord(frames[0], k), 0) << "a cleared payload";
    EXPECT_EQ(line->openBaudRate(), 115200);
    EXPECT_EQ(line->lineBaudIndex(), 4);
    EXPECT_TRUE(screen.called("baud changed"));
    EXPECT_EQ(screen.lastStatus(), "Baudrate-change OK!");
    EXPECT_TRUE(link.receiveNotificationOn());
}

TEST_F(SessionTest, UnansweredBaudRateChangeKeepsTheOldRate) {
    sim::SimConfig config;
    config.faults.silent = true;
    StartSensor(config);
    // Index 3 is asked for but never acknowledged, so the port must stay at 19200.
    link.settings.baudIndex = 3;
    protocol::ChangeBaudRate(session);
    EXPECT_EQ(screen.lastStatus(), "Timeout: changing RS-232-baudrate...");
    EXPECT_EQ(screen.dialogStatus.back(), "Timeout: changing RS-232-baudrate...");
    EXPECT_EQ(line->openBaudRate(), 19200);
    EXPECT_FALSE(screen.called("baud changed"));
}

// A vanished device closes the port once and says so; later exchanges end
// in their time-outs.
TEST_F(SessionTest, VanishedDeviceClosesThePortAndSaysSo) {
    StartSensor();
    line->vanish();
    // Nothing is written between the loss and the checks: handling the pending events must be
    // enough to close the port.
    clock.processSystemEvents();
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(link.receiveNotificationOn());
    EXPECT_EQ(screen.lastStatus(), "RS232-Port lost - device removed!");
    EXPECT_EQ(screen.dialogStatus.back(), "RS232-Port lost - device removed!");
    // Writing a whole frame of 36 bytes to the closed port must report failure through a negative
    // result.
    EXPECT_LT(link.ComWrt(session.channel.txBuffer(), 36), 0);
}

} // namespace
