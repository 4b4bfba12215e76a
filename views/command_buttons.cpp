#include "views/command_buttons.h"

#include "core/linearisation_file.h"
#include "core/parameter_file.h"
#include "protocol/acquisition.h"
#include "protocol/identification.h"
#include "protocol/table_write.h"
#include "protocol/teach.h"
#include "protocol/transfer.h"
#include "ui/ui.h"

namespace kvor::views {

using namespace core;
using namespace ui;

const char* const kParameterFileWriteFailedText = "Error writing parameter-file!";

namespace {
constexpr const char* kParameterFileName = "K-VOR-PARA.ini";
}

void DimmButtons(int state) {
    const bool dimmed = state != 0;
    for (int c : {MAIN_BTNSend, MAIN_BTNGet, MAIN_BTNVideo, MAIN_BTNRun})
        SetCtrlDimmed(PANEL, c, dimmed);
    SetCtrlDimmed(PARA2, PARA2_ButtonTeach, dimmed);
}

void ShowMemoryTarget(int target) {
    SetCtrlVal(PANEL, MAIN_RBTRam, target == TARGET_RAM ? 1 : 0);
    SetCtrlVal(PANEL, MAIN_RBTEeprom, target == TARGET_EEPROM ? 1 : 0);
    SetCtrlVal(PANEL, MAIN_RBTFile, target == TARGET_FILE ? 1 : 0);
}

CommandButtons::CommandButtons(protocol::Session& session, Paths& paths, PanelBinding& binding,
                               BarGraph& bar)
    : s_(session), paths_(paths), binding_(binding), bar_(bar) {}

// --- RUN, STOP, VIDEO -----------------------------------------------------------

int CommandButtons::CC_BTNRun(int, int, int event) {
    if (event == EVENT_LEFT_CLICK) protocol::SendDummyFrame(s_);
    if (event == EVENT_COMMIT) protocol::PushRUN(s_);
    return 0;
}

int CommandButtons::CC_BTNStop(int, int, int event) {
    if (event == EVENT_LEFT_CLICK || event == EVENT_KEYPRESS) {
        s_.runState = RUN_STOPPED;
        if (protocol::Rs232ModeTwo(s_.params)) protocol::SendDummyFrame(s_);
    } else if (event == EVENT_COMMIT) {
        s_.runState = RUN_STOPPED;
        protocol::PushSTOP(s_);
    }
    return 0;
}

int CommandButtons::CC_BTNVideo(int, int, int event) {
    if (event == EVENT_COMMIT) {
        protocol::SetMemoryTarget(s_, TARGET_RAM);
        protocol::PushVIDEO(s_);
    }
    return 0;
}

// --- GET, SEND and the memory target -----------------------------------------

bool CommandButtons::chooseParameterFile(const char* title, int button, std::string* path) {
    return ChooseFile(paths_, title, kParameterFileName, "*.ini", button, path);
}

int CommandButtons::CC_BTNGet(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    const int target = s_.memoryTarget;
    if (target == TARGET_FILE) {
        std::string path;
        if (!chooseParameterFile("K-VOR-MX-Series-Parameter-File", BUTTON_LOAD, &path)) {
            s_.status("Parameter not read from file!");
            return 0;
        }
        // A file that cannot be read changes nothing and must not be
        // reported as read.
        s_.status(ReadParaFromFileI(path, s_.params, s_.identity) == 0
                      ? "Parameter read from file!"
                      : "Parameter not read from file!");
    }
    protocol::GetBothBlocks(s_, target);
    return 0;
}

int CommandButtons::CC_BTNSend(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    s_.status("Transmit...");
    binding_.readPages(SendLayout(s_.identity));
    const int target = s_.memoryTarget;
    if (target == TARGET_FILE) {
        std::string path;
        if (!chooseParameterFile("K-VOR-MX-Series Parameter File", BUTTON_OK, &path)) {
            s_.status("Parameter saving to file failed!");
            return 0;
        }
        if (ParameterFileExists(path) &&
            !ConfirmPopup("ATTENTION!", "Parameter-File already exists - overwrite ?")) {
            s_.status("Parameter not saved to file!");
            return 0;
        }
        s_.status(SendParaToFileI(path, s_.params, s_.identity) == 0
                      ? "Parameter saved to file!"
                      : kParameterFileWriteFailedText);
        return 0;
    }
    protocol::SendBothBlocks(s_, target);
    return 0;
}

// A radio button switched on selects its target; switched off, RAM.
int CommandButtons::targetRadio(int control, int event, int target) {
    if (event == EVENT_VAL_CHANGED)
        protocol::SetMemoryTarget(s_, GetCtrlInt(PANEL, control) ? target : TARGET_RAM);
    return 0;
}

int CommandButtons::CC_RBTRam(int, int control, int event) {
    return targetRadio(control, event, TARGET_RAM);
}
int CommandButtons::CC_RBTEeprom(int, int control, int event) {
    return targetRadio(control, event, TARGET_EEPROM);
}
int CommandButtons::CC_RBTFile(int, int control, int event) {
    return targetRadio(control, event, TARGET_FILE);
}

// --- TEACH and RESET -----------------------------------------------------------

int CommandButtons::CC_ButtonTeach(int, int, int event) {
    if (event == EVENT_COMMIT) protocol::Teach(s_);
    return 0;
}

int CommandButtons::CC_ButtonReset(int, int, int event) {
    if (event == EVENT_COMMIT) protocol::ResetMaxMin(s_);
    return 0;
}

// --- X-FLASH -------------------------------------------------------------------

int CommandButtons::ReadLinDataFromFile() {
    std::string path;
    if (!ChooseFile(paths_, "K-VOR-MX-Series-Linearisation-File", "XF-LINEAR.DAT", "*.dat",
                    BUTTON_LOAD, &path))
        return 1;
    const int count = protocol::TableValueCount(s_.identity);
    uint16_t values[kLinearisationWords];
    const int result = ReadLinearisationFile(path, count, values);
    if (result != 0) return result;
    FillLinearisationTable(values, count, s_.linearisationTable);
    return 0;
}

int CommandButtons::CC_WriteXFLASH(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    if (ReadLinDataFromFile() != 0) return 0;
    protocol::WriteLinearisationTable(s_);
    return 0;
}

int CommandButtons::CC_ReadXFLASH(int, int, int event) {
    if (event == EVENT_COMMIT) bar_.clear(s_.identity.tableSpan);
    return 0;
}

void CommandButtons::registerHandlers() {
    using C = CommandButtons;
    SetCtrlHandler(PANEL, MAIN_BTNRun, this, &C::CC_BTNRun);
    SetCtrlHandler(PANEL, MAIN_BTNStop, this, &C::CC_BTNStop);
    SetCtrlHandler(PANEL, MAIN_BTNVideo, this, &C::CC_BTNVideo);
    SetCtrlHandler(PANEL, MAIN_BTNGet, this, &C::CC_BTNGet);
    SetCtrlHandler(PANEL, MAIN_BTNSend, this, &C::CC_BTNSend);
    SetCtrlHandler(PANEL, MAIN_RBTRam, this, &C::CC_RBTRam);
    SetCtrlHandler(PANEL, MAIN_RBTEeprom, this, &C::CC_RBTEeprom);
    SetCtrlHandler(PANEL, MAIN_RBTFile, this, &C::CC_RBTFile);
    SetCtrlHandler(PARA2, PARA2_ButtonTeach, this, &C::CC_ButtonTeach);
    SetCtrlHandler(PANEL, MAIN_ButtonReset, this, &C::CC_ButtonReset);
    SetCtrlHandler(CALIB, CALIB_WriteXFLASH, this, &C::CC_WriteXFLASH);
    SetCtrlHandler(CALIB, CALIB_ReadXFLASH, this, &C::CC_ReadXFLASH);
}

} // namespace kvor::views
