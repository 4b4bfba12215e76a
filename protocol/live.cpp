/*
 * Runs the measurement and video loops and unpacks replies into the live values. PushRUN and
 * PushVIDEO repeat while runState is RUN_RUNNING and process events themselves, so the stop button
 * or a time-out ends them by changing runState. Framed replies show up in replyKind, frameReady
 * and payload while events are processed. Video blocks are raw bytes read straight from the input
 * queue, so PushVIDEO turns the receive notification off around them.
 */
#include "live.h"

#include "com232.h"
#include "frames.h"
#include "graphs.h"
#include "graph_widget.h"
#include "identification.h"
#include "live_values.h"
#include "parameter_sets.h"
#include "sensor_identity.h"
#include "transfer.h"
#include "ui.h"

#include <string>

namespace {

constexpr int kVideoBlockBytes = 128;
constexpr int kVideoBlockWords = 64;

void DimAcquisition(bool teachToo) {
    SetCtrlDimmed(PANEL, MAIN_BTNRun, true);
    SetCtrlDimmed(PANEL, MAIN_BTNVideo, true);
    if (teachToo) SetCtrlDimmed(PARA2, PARA2_ButtonTeach, true);
}

void DrawBar() {
    if (identity.evaluationFamily == 3)
        PlotVIDEOBarGraphCL();
    else
        PlotVIDEOBarGraphV303();
}

void DrawMeasurement() {
    DrawBar();
    if (identity.evaluationFamily == 3)
        PlotRAWGraphCL();
    else
        PlotRAWGraphV303();
}

void FlushBoth() {
    FlushInQ();
    FlushOutQ();
}

bool Rs232ModeTwo() {
    return params.std1.word[word::Rs232Mode] == 2 || params.cl1.word[word::Rs232Mode] == 2;
}

} // namespace

int RequestMeasurement() {
    FlushBoth();
    BuildCommandFrame(CMD_MEASURE, 0);
    // Both flags are cleared before the write, so that an earlier frame cannot end the wait below.
    frameReady = 0;
    replyKind = REPLY_NONE;
    if (ComWrt(txBuffer, kFrameSize) == kFrameSize) Status("Line Ok!");
    const double t0 = Timer();
    for (;;) {
        ProcessSystemEvents();
        // Tested before the time-out, so a reply taken in by the last event pass still counts.
        if (replyKind == REPLY_MEASUREMENT) return REPLY_MEASUREMENT;
        if (Timer() - t0 > kReplyTimeout || QuitRequested()) {
            Status("Timeout RS232-Line!");
            runState = RUN_STOPPED;
            return 0;
        }
    }
}

void UnpackMeasurementFrame() {
    const uint16_t* w = payload.word;
    live.leftEdge = w[0];
    live.rightEdge = w[1];
    live.measValue = w[2];
    // Two words form one 32-bit value, low word first: w[3] = 0x86A0 and w[4] = 1 give 100000.
    live.measValueUm = uint32_t(w[3]) | (uint32_t(w[4]) << 16);
    // The teach value goes into both parameter sets, whichever evaluation family is active.
    params.cl0.word[word::TeachValue] = w[5];
    params.std0.word[word::TeachValue] = w[5];
    live.hwTolerance = w[6];
    live.edgeCount = w[7];
    live.sideLevelA = w[8];
    live.sideLevelB = w[9];
    live.actualPower = w[10];
    live.maxValue = w[11];
    live.minValue = w[12];
    live.outputState = w[13];
    live.aux14 = w[14];
    live.aux15 = w[15];
}

// Carries fewer values than a measurement frame and in another order; live values not set here
// keep what the last measurement frame gave them.
void UnpackRecorderFrame() {
    const uint16_t* w = payload.word;
    live.measValue = w[0];
    live.leftEdge = w[1];
    live.rightEdge = w[2];
    live.measValueUm = uint32_t(w[3]) | (uint32_t(w[4]) << 16);
    live.edgeCount = w[5];
    live.aux15 = w[6];
}

void PushSTOP() {
    runState = RUN_STOPPED;
    SetCtrlDimmed(PANEL, MAIN_BTNRun, false);
    SetCtrlDimmed(PANEL, MAIN_BTNVideo, false);
    SetCtrlDimmed(PARA2, PARA2_ButtonTeach, false);
}

void PushRUN() {
    ShowSharedGraph(GRAPH_ROLL);
    SetCtrlVisible(PANEL, MAIN_TOGGButtonZoom, true);
    DimAcquisition(false);
    SetMemoryTarget(TARGET_RAM);
    runState = RUN_RUNNING;
    frameReady = 0;
    replyKind = REPLY_NONE;
    double t0 = Timer();
    // The result is not needed: a time-out sets runState to stopped, and the loop is then not
    // entered.
    RequestMeasurement();
    while (runState == RUN_RUNNING) {
        if (frameReady == 1) {
            UnpackMeasurementFrame();
            DrawMeasurement();
            frameReady = 0;
            FlushBoth();
        }
        // A measurement frame arrived, or another handler asks for the next.
        if (replyKind == REPLY_MEASUREMENT) {
            FlushBoth();
            ParaToFrame(0);
            BuildCommandFrame(CMD_MEASURE, 0);
            // Cleared before the write so that the coming reply is not wiped out. The time-out
            // starts anew with every request.
            replyKind = REPLY_NONE;
            t0 = Timer();
            ComWrt(txBuffer, kFrameSize);
        }
        if (Timer() - t0 > kReplyTimeout) {
            Status("Timeout RS232-Line!");
            runState = RUN_STOPPED;
            break;
        }
        // Replies and button clicks are taken in here. Without this call neither the reply flags
        // nor runState would change, and the loop would run into its time-out.
        ProcessSystemEvents();
    }
    // Runs on every way out of the loop, so the buttons are enabled after a time-out too. After
    // the stop button it only repeats the same settings.
    PushSTOP();
    replyKind = REPLY_NONE;
    frameReady = 0;
    FlushBoth();
}

int ReadVideoBlock(int offset) {
    FlushOutQ();
    FlushInQ();
    PutWord(txBuffer, 0, kSyncWord);
    PutWord(txBuffer, 1, CMD_VIDEO_BLOCK);
    PutWord(txBuffer, 2, uint16_t(offset));
    for (int w = 3; w <= 16; ++w) PutWord(txBuffer, w, 0); // data word 14 keeps its value
    ComWrt(txBuffer, kFrameSize);
    // Offsets 0, 64, 128 and 192 give blocks 0 to 3. One such as 100 gives -1, which shows as x
    // and is refused after the read.
    const int block = offset % kVideoBlockWords == 0 && offset <= 192 ? offset / kVideoBlockWords : -1;
    Status(std::string("Waiting for Data[64] Block ") +
           (block >= 0 ? std::to_string(block) : std::string("x")) + " ...");
    int waiting = 0;
    // The condition also stores the queue length, so the read below takes all that was waiting at
    // the last look.
    if (!WaitForReply([&] { return (waiting = GetInQLen()) >= kVideoBlockBytes; })) {
        Status("Timeout-RS-232 while reading 64 data-words!");
        return 0;
    }
    const int n = ComRd(rxBuffer, waiting);
    // The wait ends at 128 bytes or more, but only exactly 128 make a block: 130 bytes are read
    // and then refused.
    if (n != kVideoBlockBytes || block < 0) {
        Status("More than 64 data-words !");
        return 0;
    }
    for (int i = 0; i < kVideoBlockWords; ++i) VideoProfile[offset + i] = GetWord(rxBuffer, i);
    Status("Data[64] block received!");
    return 1;
}

void PushVIDEO() {
    ShowSharedGraph(GRAPH_VIDEO);
    SetCtrlVisible(PANEL, MAIN_TOGGButtonZoom, false);
    DimAcquisition(true);
    runState = RUN_RUNNING;
    while (runState == RUN_RUNNING) {
        if (RequestMeasurement() == REPLY_MEASUREMENT) {
            UnpackMeasurementFrame();
            SetReceiveNotification(false);
            FlushBoth();
            // The chain stops at the first block that fails. An incomplete profile is not drawn,
            // and the loop goes on with a new request unless it was stopped.
            const bool whole = ReadVideoBlock(0) && ReadVideoBlock(64) && ReadVideoBlock(128) &&
                               ReadVideoBlock(192);
            // Must be on again before the next request, whose measurement frame comes in through
            // the notification.
            SetReceiveNotification(true);
            if (whole) {
                GraphWidget* video = Graph(PANEL, MAIN_GRAPHVideo);
                if (video) video->setAxisRange(GraphWidget::XAxis, 1, identity.pixelCount);
                DrawBar();
                if (video) video->setAxisRange(GraphWidget::LeftYAxis, 1, identity.videoFullScale);
                PlotVIDEOCurve(VideoProfile, VideoThresholdLine, VideoXScale);
            }
        } else {
            runState = RUN_STOPPED;
        }
        // Gives the stop button a chance to change runState between two rounds.
        ProcessSystemEvents();
    }
    PushSTOP();
    SetReceiveNotification(true);
    FlushOutQ();
    FlushInQ();
}

int CC_BTNRun(int, int, int event) {
    // The press sends the dummy frame, and the commit then starts the run. PushRUN does not return
    // until that run has ended.
    if (event == EVENT_LEFT_CLICK) SendDummyFrame(linkSettings.comPort);
    if (event == EVENT_COMMIT) PushRUN();
    return 0;
}

int CC_BTNStop(int, int, int event) {
    if (event == EVENT_LEFT_CLICK || event == EVENT_KEYPRESS) {
        // Set at the press already, so a running loop can end without waiting for the commit,
        // which enables the buttons.
        runState = RUN_STOPPED;
        if (Rs232ModeTwo()) SendDummyFrame(linkSettings.comPort);
    } else if (event == EVENT_COMMIT) {
        runState = RUN_STOPPED;
        PushSTOP();
    }
    return 0;
}

int CC_BTNVideo(int, int, int event) {
    if (event == EVENT_COMMIT) {
        SetMemoryTarget(TARGET_RAM);
        PushVIDEO();
    }
    return 0;
}

// Its state is read by the roll graph; right clicks bring its help.
int CC_TOGGButtonZoom(int, int, int) { return 0; }

void RegisterLiveHandlers() {
    SetCtrlHandler(PANEL, MAIN_BTNRun, CC_BTNRun);
    SetCtrlHandler(PANEL, MAIN_BTNStop, CC_BTNStop);
    SetCtrlHandler(PANEL, MAIN_BTNVideo, CC_BTNVideo);
    SetCtrlHandler(PANEL, MAIN_TOGGButtonZoom, CC_TOGGButtonZoom);
}
