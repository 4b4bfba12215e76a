#include "identification.h"

#include "catalogue.h"
#include "com232.h"
#include "cp1252.h"
#include "frames.h"
#include "graph_widget.h"
#include "live_values.h"
#include "parameter_sets.h"
#include "popup.h"
#include "sensor_identity.h"
#include "command_buttons.h"
#include "transfer.h"
#include "ui.h"

#include <cstring>

namespace {

constexpr int kFirmwareBytes = 72;
constexpr uint16_t kEchoMark = 0x00AA;

const char* const kEdgeLabels[] = {"LEFT-EDGE", "RIGHT-EDGE", "WIDTH"};
const char* const kPeakLabels[] = {"LEFT-PEAK", "RIGHT-PEAK", "PEAK-TO-PEAK"};

struct SiblingFamily {
    const char* name;
    const char* message;
};

const SiblingFamily kSiblings[] = {
    {"K-VOR-PQ", "Incompatible hardware detected!\nPlease use K-VOR-PQ-Reruz software version!"},
    {"K-VOR-ZN", "Incompatible hardware detected!\nPlease use K-VOR-ZN-Reruz software version!"},
};

void ApplyCatalogueRow(const CatalogueEntry& e) {
    identity.evaluationFamily = e.evaluationFamily;
    for (int i = 0; i < 4; ++i) ReplaceTextBoxLine(CALIB, CALIB_TEXTsensorinfo, i, e.lines[i]);
    if (e.setsDecimals) {
        SetCtrlPrecision(PANEL, MAIN_NUMValueMm, e.decimals[0]);
        SetCtrlPrecision(PANEL, MAIN_NUMTolUpMm, e.decimals[1]);
        SetCtrlPrecision(PANEL, MAIN_NUMTolLoMm, e.decimals[2]);
    }
    // Each row says which inputs its model has; a model without a row
    // leaves them as they are.
    SetCtrlDimmed(PARA1, PARA1_DROPhardware, e.dimHardwareMode);
    SetCtrlDimmed(PARA2, PARA2_NUMTriggThreshold, e.dimTriggerThreshold);
    SetCtrlDimmed(CALIB, CALIB_BINSWopmode, e.dimCcdOpMode);
}

void SetEvaluationLabelsAndLimits() {
    const char* const* labels =
        UsesPeakLabels(identity.evaluationFamily, identity.modelCode) ? kPeakLabels : kEdgeLabels;
    for (int i = 0; i < 3; ++i) ReplaceListItemLabel(PARA1, PARA1_DROPevalmode, i, labels[i]);
    identity.evaluationLow = 1;
    identity.evaluationHigh = identity.pixelCount;
}

void SetTriggerItemThree() {
    ReplaceListItemLabel(PARA2, PARA2_DROPtrigmode, 3,
                         identity.firmwareVersion >= 316 ? "LASER ON IN0-HIGH" : "NOT USED");
}

uint16_t FullScaleOf(uint16_t videoResolutionWord) {
    return videoResolutionWord == 1024 ? 1024 : 256;
}

void OpenDialogAfterEchoFailure() {
    SetCtrlVal(PANEL, MAIN_TOGGBTNConnect, 1);
    SetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting, true);
    rememberedLink.kind = GetCtrlInt(POPUP, POPUP_DROPCommType);
    rememberedLink.comPort = GetCtrlInt(POPUP, POPUP_NUMrs232comport);
    rememberedLink.address = GetCtrlString(POPUP, POPUP_EDITIpAdress);
    rememberedLink.tcpPort = GetCtrlString(POPUP, POPUP_TEXTtcpport);
    DisplayPanel(POPUP);
    DimmButtons(1);
}

} // namespace

std::string FirmwareTextForDisplay() {
    std::string text = identity.firmwareText;
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return cp1252ToUtf8(text);
}

int SendDummyFrame(int) {
    std::memset(txBuffer, 0, sizeof txBuffer);
    std::memset(&payload, 0, sizeof payload);
    BuildCommandFrame(CMD_DUMMY, 0);
    FlushOutQ();
    FlushInQ();
    const int written = ComWrt(txBuffer, kFrameSize);
    ProcessSystemEvents();
    const bool ok = written == kFrameSize;
    Status(ok ? "Writing RS-232 dummy frame ok!" : "Error transmit dummy frame!");
    return ok ? 1 : 0;
}

int EchoCheck(int) {
    ParaToFrame(0);
    BuildCommandFrame(CMD_ECHO, 0);
    FlushOutQ();
    FlushInQ();
    ComWrt(txBuffer, kFrameSize);
    replyKind = REPLY_NONE;
    int result = 0;
    if (!WaitForReply([] { return replyKind != REPLY_NONE; })) {
        SetStatusText("Timeout-RS-232...");
        result = -1;
    } else if (replyKind == REPLY_PARAMETER) {
        payload.word[0] = GetWord(rxBuffer, 0);
        payload.word[1] = GetWord(rxBuffer, 1);
        const bool echo = payload.word[1] == kEchoMark || payload.word[0] == kEchoMark;
        SetStatusText(echo ? "Echo Check - Line Ok!" : "read error - not sync byte 0xAA!");
        result = echo ? 1 : 0;
    }
    ShowStatusBoth();
    return result;
}

int ReadFirmwareInfo() {
    SetReceiveNotification(false);
    FlushInQ();
    FlushOutQ();
    BuildCommandFrame(CMD_FIRMWARE, 0);
    ComWrt(txBuffer, kFrameSize);
    SetStatusText("Waiting for firmware info ...");
    ShowStatusBoth();
    int waiting = 0;
    WaitForReply([&] { return (waiting = GetInQLen()) >= kFirmwareBytes; });
    const int n = ComRd(rxBuffer, waiting);
    const char* text = reinterpret_cast<const char*>(rxBuffer);
    const size_t len = n > 0 ? strnlen(text, size_t(n < kFirmwareBytes ? n : kFirmwareBytes)) : 0;
    identity.firmwareText.assign(text, len);
    SetStatusText(FirmwareTextForDisplay());
    SetReceiveNotification(true);
    FlushInQ();
    FlushOutQ();
    replyKind = REPLY_NONE;
    return waiting;
}

int ReadHardwareInfo() {
    BuildCommandFrame(CMD_HARDWARE, 0);
    FlushOutQ();
    FlushInQ();
    replyKind = REPLY_NONE;
    ComWrt(txBuffer, kFrameSize);
    if (!WaitForReply([] { return replyKind != REPLY_NONE; })) SetStatusText("Timeout-RS-232...");
    if (replyKind != REPLY_PARAMETER) return 0;

    identity.hardwareFamily = GetWord(rxBuffer, 2);
    const int reservedWords[] = {3, 4, 5, 8, 9};
    for (int i = 0; i < 5; ++i) identity.reserved[i] = GetWord(rxBuffer, reservedWords[i]);
    identity.pixelCount = GetWord(rxBuffer, 6);
    identity.tableSpan = GetWord(rxBuffer, 7);
    identity.firmwareVersion = GetWord(rxBuffer, 10);
    identity.modelCode = GetWord(rxBuffer, 11);
    const uint16_t videoResolution = GetWord(rxBuffer, 12);
    if (GetWord(rxBuffer, 1) != CMD_HARDWARE) return 0;

    if (GraphWidget* video = Graph(PANEL, MAIN_GRAPHVideo))
        video->setAxisRange(GraphWidget::XAxis, 1, identity.pixelCount);
    if (GraphWidget* data = Graph(PANEL, MAIN_GRAPHData))
        data->setAxisRange(GraphWidget::XAxis, 1, 256);
    int step = VideoStepOf(identity.pixelCount);
    if (step == 0) {
        step = 4;
        identity.pixelCount = 1024;
    }
    FillVideoXScale(step);

    CatalogueEntry row;
    const bool known = LookUpModel(identity.hardwareFamily, identity.modelCode, &row);
    switch (identity.hardwareFamily) {
    case 1:
    case 4:
        if (known) ApplyCatalogueRow(row);
        if (identity.evaluationFamily >= 1 &&
            identity.evaluationFamily <= (identity.hardwareFamily == 4 ? 3 : 2))
            SetEvaluationLabelsAndLimits();
        SetTriggerItemThree();
        identity.videoFullScale = FullScaleOf(videoResolution);
        SetCtrlDimmed(PANEL, MAIN_BTNSend, false);
        break;
    default: {
        const std::string blanks(25, ' ');
        ReplaceTextBoxLine(CALIB, CALIB_TEXTsensorinfo, 0, "No information avialable!");
        for (int i = 1; i < 4; ++i) ReplaceTextBoxLine(CALIB, CALIB_TEXTsensorinfo, i, blanks);
        identity.evaluationLow = 1;
        identity.evaluationHigh = 1024;
        identity.videoFullScale = 1024;
        SetCtrlDimmed(PANEL, MAIN_BTNSend, true);
        break;
    }
    }
    return 1;
}

int ConnectSequence(int port) {
    SendDummyFrame(port);
    Delay(kIdentPause);
    if (EchoCheck(port) != 1) {
        OpenDialogAfterEchoFailure();
    } else {
        Delay(kIdentPause);
        if (ReadFirmwareInfo() < kFirmwareBytes) {
            SetStatusText("Error reading firmware-info!");
        } else if (identity.firmwareText.compare(0, 8, "K-VOR-MX") != 0) {
            DimmButtons(1);
            for (const SiblingFamily& s : kSiblings)
                if (identity.firmwareText.compare(0, 8, s.name) == 0)
                    MessagePopup("Attention !!!", s.message);
        } else {
            DimmButtons(0);
            Delay(kIdentPause);
            if (ReadHardwareInfo() == 0) {
                SetStatusText("Error reading HARDWARE-info!");
            } else if (identity.firmwareVersion < 310) {
                MessagePopup("Attention !!!", "Incompatible firmware-version detected!\nPlease "
                                              "use K-VOR-MX-Reruz software version 3.0x !");
                SetStatusText("Please use K-VOR-MX-Reruz Version 3.0x !");
                DimmButtons(1);
            } else {
                Delay(kIdentPause);
                PushGET(TARGET_RAM, 0);
                Delay(kIdentPause);
                PushGET(TARGET_RAM, 1);
                SetStatusText(FirmwareTextForDisplay());
            }
        }
    }
    ShowStatusBoth();
    return 0;
}
