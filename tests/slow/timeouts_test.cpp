// Exchanges that end in the real 1.5 s reply time-out.
#include "support/scripted_sensor.h"
#include "support/sim_sensor.h"

#include "identification.h"
#include "live_values.h"
#include "command_buttons.h"
#include "parameter_sets.h"
#include "sensor_identity.h"
#include "transfer.h"

#include <cstring>
#include <thread>

namespace {

using kvor::sim::SimConfig;

// Drives connecting, reading and sending against sensors that answer late or not at all, then
// checks what the operator sees and what data survives. The simulated sensor is silenced through
// its fault settings, either from the start or after a set count; the scripted one delays its
// replies by a chosen time. Outcomes are read from the status lines, the dialog's visibility and
// the stored values.
TEST_F(SimSensorTest, SilentSensorOpensTheConnectionDialog) {
    SimConfig config;
    config.faults.silent = true;
    StartSensor(config);
    ConnectSequence(1);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Timeout-RS-232...");
    EXPECT_EQ(GetCtrlString(POPUP, POPUP_TEXTstatus), "Timeout-RS-232...");
    EXPECT_TRUE(PanelVisible(POPUP));
    EXPECT_TRUE(GetCtrlDimmed(PANEL, MAIN_BTNRun));
}

// The sensor falls silent at each step of the identification in turn.
class SilentStep : public SimSensorTest,
                   public ::testing::WithParamInterface<std::pair<uint32_t, const char*>> {};

TEST_P(SilentStep, IdentificationReportsTheStep) {
    SimConfig config;
    // With 2 the sequence fails at the firmware step, with 3 it gets one step further and fails at
    // the hardware step.
    config.faults.silentAfter = GetParam().first;
    StartSensor(config);
    DimmButtons(0);
    ConnectSequence(1);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), GetParam().second);
    EXPECT_EQ(GetCtrlString(POPUP, POPUP_TEXTstatus), GetParam().second);
    // Unlike with a sensor silent from the start, the connection dialog stays closed, though its
    // status text is still set.
    EXPECT_FALSE(PanelVisible(POPUP));
    EXPECT_EQ(identity.evaluationFamily, 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, SilentStep,
                         ::testing::Values(std::pair{2u, "Error reading firmware-info!"},
                                           std::pair{3u, "Error reading HARDWARE-info!"}));

TEST_F(SimSensorTest, ParameterReadTimeOutKeepsTheBlocksAndStillFillsThePages) {
    SimConfig config;
    config.faults.silent = true;
    StartSensor(config);
    // The store and the page start with different values, 600 and 1, so finding 600 on the page
    // afterwards proves that it was refilled despite the failed read.
    params.std0.word[word::TeachValue] = 600;
    SetCtrlVal(PARA2, PARA2_NEDITTeach, 1);
    const ParameterStore before = params;
    PushGET(TARGET_RAM, 1);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Timeout-RS-232...");
    EXPECT_EQ(GetCtrlString(POPUP, POPUP_TEXTstatus), "Timeout-RS-232...");
    EXPECT_EQ(0, std::memcmp(&before, &params, sizeof params));
    EXPECT_EQ(GetCtrlInt(PARA2, PARA2_NEDITTeach), 600) << "the pages show the PC's copy";
}

// A reply that completes within the time-out counts; one that comes later
// does not.
TEST_F(PanelsTest, ReplyTimeOutIsOneAndAHalfSeconds) {
    // Declared before the sensor, whose handler refers to it, so that it is destroyed after the
    // sensor. The handler loads it for each frame, which lets the test change the delay without a
    // new sensor.
    std::atomic<int> delayMs{1400};
    ScriptedSensor sensor([&delayMs](const ScriptedSensor::Frame& f) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
        return ScriptedSensor::Reply(f[3], {0, 321});
    });
    MapComPort(1, sensor.path());
    SetDefaults();
    ASSERT_GE(OpenSerialPort(1, 1), 0);
    PushSEND(TARGET_RAM, 0);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Transmission successful - Line Ok!");
    // The same send is repeated with only the delay changed: 1400 ms falls 100 ms inside the limit
    // of 1500 ms, 1600 ms falls 100 ms beyond it.
    delayMs = 1600;
    PushSEND(TARGET_RAM, 0);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Timeout-RS-232...");
}

} // namespace
