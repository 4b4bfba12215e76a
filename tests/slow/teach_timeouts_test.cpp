// Teach, reset and X-FLASH write frames that the sensor never answers.
#include "support/panels.h"
#include "support/scripted_sensor.h"

#include "frames.h"
#include "graph_widget.h"
#include "linearisation.h"
#include "live_values.h"
#include "sensor_identity.h"
#include "teach.h"

namespace {

class TeachSilent : public PanelsTest {
  protected:
    void SetUp() override {
        PanelsTest::SetUp();
        MapComPort(1, sensor.path());
        SetDefaults();
        ASSERT_GE(OpenSerialPort(1, 1), 0);
    }
    ScriptedSensor sensor{[](const ScriptedSensor::Frame&) { return std::vector<uint8_t>{}; }};
};

// A teach without reply ends the measurement loop; the blocks are not read
// back and cursor 1 goes to the Teach-Value the pages hold.
TEST_F(TeachSilent, TeachTimeOutEndsTheRunLoop) {
    runState = RUN_RUNNING;
    SetCtrlVal(PARA2, PARA2_NEDITTeach, 300);
    CC_ButtonTeach(PARA2, PARA2_ButtonTeach, EVENT_COMMIT);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Timeout RS232-Line!");
    EXPECT_EQ(runState, RUN_STOPPED);
    EXPECT_EQ(replyKind, REPLY_NONE);
    EXPECT_EQ(sensor.commands(), std::vector<uint16_t>{CMD_TEACH});
    double x = 0, y = 0;
    Graph(PANEL, MAIN_GRAPHBar)->cursorPosition(1, &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 0.75);
}

// A reset without reply leaves the loop running and re-armed; only the main
// status line tells.
TEST_F(TeachSilent, ResetTimeOutKeepsTheRunLoopGoing) {
    runState = RUN_RUNNING;
    SetCtrlVal(POPUP, POPUP_TEXTstatus, "dialog");
    CC_ButtonReset(PANEL, MAIN_ButtonReset, EVENT_COMMIT);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Timeout-RS-232...");
    EXPECT_EQ(GetCtrlString(POPUP, POPUP_TEXTstatus), "dialog");
    EXPECT_EQ(runState, RUN_RUNNING);
    EXPECT_EQ(replyKind, REPLY_MEASUREMENT);
}

// The words of an earlier acknowledgement (here those of a completed write)
// must not make an unanswered frame look like the end of the sequence.
TEST_F(TeachSilent, UnansweredXFlashFrameIsNotTakenForCompletion) {
    identity.modelCode = 80;
    identity.tableSpan = 2048;
    payload.word[0] = 248;
    payload.word[1] = 9;
    SetCtrlVal(PANEL, MAIN_NUMMax, 7);
    Graph(PANEL, MAIN_GRAPHBar)->deleteAllPlots();
    WriteXFLASH(16, 3);
    EXPECT_EQ(GetCtrlString(PANEL, MAIN_StatusLine), "Timeout-RS-232...");
    EXPECT_EQ(GetCtrlInt(PANEL, MAIN_NUMMax), 7);
    const auto rects = Graph(PANEL, MAIN_GRAPHBar)->rectangles();
    ASSERT_EQ(rects.size(), 1);
    EXPECT_EQ(rects[0].x2, 256 + 16);
    EXPECT_EQ(rects[0].fill, QColor(0, 255, 0));
}

} // namespace
