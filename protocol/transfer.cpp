#include "transfer.h"

#include "app_paths.h"
#include "com232.h"
#include "frames.h"
#include "live_values.h"
#include "panel_binding.h"
#include "parameter_file.h"
#include "parameter_sets.h"
#include "sensor_identity.h"
#include "ui.h"

const char* const kParameterFileWriteFailedText = "Error writing parameter-file!";

namespace {

constexpr double kBlockPause = 0.1;
const char* const kParameterFileName = "K-VOR-PARA.ini";

bool WaitForParameterFrame() {
    return WaitForReply([] { return replyKind == REPLY_PARAMETER; });
}

void ShowResult(bool replied) {
    if (replied)
        ShowStatus();
    else
        ShowStatusBoth();
}

bool ChooseParameterFile(const char* title, FileButton button, std::string* path) {
    return ChooseFile(title, kParameterFileName, "*.ini", button, path);
}

// A radio button switched on selects its target; switched off, RAM.
int TargetRadio(int control, int event, int target) {
    if (event == EVENT_VAL_CHANGED) SetMemoryTarget(GetCtrlInt(PANEL, control) ? target : TARGET_RAM);
    return 0;
}

} // namespace

void SetMemoryTarget(int target) {
    memoryTarget = target;
    SetCtrlVal(PANEL, MAIN_RBTRam, target == TARGET_RAM ? 1 : 0);
    SetCtrlVal(PANEL, MAIN_RBTEeprom, target == TARGET_EEPROM ? 1 : 0);
    SetCtrlVal(PANEL, MAIN_RBTFile, target == TARGET_FILE ? 1 : 0);
}

void PushGET(int target, int index) {
    if (target != TARGET_FILE) {
        const int command = target == TARGET_RAM ? CMD_READ_RAM : CMD_READ_EEPROM;
        ParaToFrame(index);
        FlushInQ();
        FlushOutQ();
        BuildCommandFrame(command, index);
        replyKind = REPLY_NONE;
        if (ComWrt(txBuffer, kFrameSize) == kFrameSize) Status("Waiting for parameter-frame ...");
        const bool replied = WaitForParameterFrame();
        if (replied) {
            FrameToPara(index);
            SetStatusText("Parameter-frame received! - Line Ok!");
        } else {
            SetStatusText("Timeout-RS-232...");
        }
        ShowResult(replied);
    }
    if (index == 1) {
        if (ClLayoutInEffect())
            SetPanelValuesCL();
        else
            SetPanelValues();
    }
}

void PushSEND(int target, int index) {
    const int command = target == TARGET_EEPROM ? CMD_WRITE_EEPROM : CMD_WRITE_RAM;
    ParaToFrame(index);
    BuildCommandFrame(command, index);
    FlushInQ();
    replyKind = REPLY_NONE;
    if (ComWrt(txBuffer, kFrameSize) == kFrameSize)
        Status(index == 0 ? "Transmit para0 ..." : "Transmit para1 ...");
    const bool replied = WaitForParameterFrame();
    SetStatusText(replied ? "Transmission successful - Line Ok!" : "Timeout-RS-232...");
    ShowResult(replied);
}

int CC_BTNGet(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    const int target = memoryTarget;
    if (target == TARGET_FILE) {
        std::string path;
        if (!ChooseParameterFile("K-VOR-MX-Series-Parameter-File", BUTTON_LOAD, &path)) {
            Status("Parameter not read from file!");
            return 0;
        }
        // A file that cannot be read changes nothing and must not be
        // reported as read.
        Status(ReadParaFromFileI(path) == 0 ? "Parameter read from file!"
                                            : "Parameter not read from file!");
    }
    PushGET(target, 0);
    Delay(kBlockPause);
    PushGET(target, 1);
    Delay(kBlockPause);
    // The exchange flushed the measurement loop's outstanding request; ask
    // for the next frame as SEND, teach and reset do.
    if (target != TARGET_FILE && runState == RUN_RUNNING) replyKind = REPLY_MEASUREMENT;
    return 0;
}

int CC_BTNSend(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    Status("Transmit...");
    if (identity.evaluationFamily == 3)
        GetPanelValuesCL();
    else
        GetPanelValues();
    const int target = memoryTarget;
    if (target == TARGET_FILE) {
        std::string path;
        if (!ChooseParameterFile("K-VOR-MX-Series Parameter File", BUTTON_OK, &path)) {
            Status("Parameter saving to file failed!");
            return 0;
        }
        if (ParameterFileExists(path) &&
            !ConfirmPopup("ATTENTION!", "Parameter-File already exists - overwrite ?")) {
            Status("Parameter not saved to file!");
            return 0;
        }
        Status(SendParaToFileI(path) == 0 ? "Parameter saved to file!"
                                          : kParameterFileWriteFailedText);
        return 0;
    }
    PushSEND(target, 0);
    Delay(kBlockPause);
    PushSEND(target, 1);
    if (runState == RUN_RUNNING) replyKind = REPLY_MEASUREMENT;
    return 0;
}

int CC_RBTRam(int, int control, int event) { return TargetRadio(control, event, TARGET_RAM); }
int CC_RBTEeprom(int, int control, int event) {
    return TargetRadio(control, event, TARGET_EEPROM);
}
int CC_RBTFile(int, int control, int event) { return TargetRadio(control, event, TARGET_FILE); }

void RegisterTransferHandlers() {
    SetCtrlHandler(PANEL, MAIN_BTNGet, CC_BTNGet);
    SetCtrlHandler(PANEL, MAIN_BTNSend, CC_BTNSend);
    SetCtrlHandler(PANEL, MAIN_RBTRam, CC_RBTRam);
    SetCtrlHandler(PANEL, MAIN_RBTEeprom, CC_RBTEeprom);
    SetCtrlHandler(PANEL, MAIN_RBTFile, CC_RBTFile);
}
