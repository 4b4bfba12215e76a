#include "teach.h"

#include "com232.h"
#include "frames.h"
#include "graph_widget.h"
#include "live_values.h"
#include "panel_binding.h"
#include "parameter_sets.h"
#include "sensor_identity.h"
#include "transfer.h"
#include "ui.h"

namespace {

constexpr double kBlockPause = 0.1;
constexpr double kTeachCursorHeight = 0.75;

bool WaitForAcknowledge() {
    return WaitForReply([] { return replyKind == REPLY_PARAMETER; });
}

// The exchange flushed whatever the measurement loop was waiting for; ask it
// to send its next request.
void RearmRunLoop() {
    if (runState == RUN_RUNNING) replyKind = REPLY_MEASUREMENT;
}

} // namespace

int CC_ButtonTeach(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    FlushInQ();
    FlushOutQ();
    if (ClLayoutInEffect())
        GetPanelValuesCL();
    else
        GetPanelValues();
    replyKind = REPLY_NONE;
    ParaToFrame(0);
    BuildCommandFrame(CMD_TEACH, 0);
    ComWrt(txBuffer, kFrameSize);
    ProcessSystemEvents();
    Status("New setpoint value teached!");

    if (WaitForAcknowledge()) {
        // The sensor's new set-point is in its RAM, whatever target the radio
        // buttons name; the second read shows both blocks on the pages.
        PushGET(TARGET_RAM, 0);
        Delay(kBlockPause);
        PushGET(TARGET_RAM, 1);
    } else {
        Status("Timeout RS232-Line!");
        runState = RUN_STOPPED;
    }

    // The set-point of the layout in effect: after the read-back it holds the
    // sensor's new value, after a time-out what the pages hold. (A CL sensor
    // reads back into the CL copy only; the standard copy would be stale.)
    const uint16_t teach = Block(LayoutInEffect(), 0).word[word::TeachValue];
    if (GraphWidget* bar = Graph(PANEL, MAIN_GRAPHBar))
        bar->setCursorPosition(1, teach, kTeachCursorHeight);

    RearmRunLoop();
    return 0;
}

int CC_ButtonReset(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    FlushInQ();
    FlushOutQ();
    replyKind = REPLY_NONE;
    // The payload record goes out as it is: the words of the last reply.
    BuildCommandFrame(CMD_RESET_MAXMIN, 0);
    ComWrt(txBuffer, kFrameSize);
    ProcessSystemEvents();
    Status("Reset Max/Min values...");

    Status(WaitForAcknowledge() ? "Reset of analog-output Max/Min OK!" : "Timeout-RS-232...");
    RearmRunLoop();
    return 0;
}

void RegisterTeachHandlers() {
    SetCtrlHandler(PARA2, PARA2_ButtonTeach, CC_ButtonTeach);
    SetCtrlHandler(PANEL, MAIN_ButtonReset, CC_ButtonReset);
}
