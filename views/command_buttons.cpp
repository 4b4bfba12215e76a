// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/command_buttons.h"

#include "core/linearisation_file.h"
#include "core/parameter_file.h"
#include "core/service_settings.h"
#include "protocol/acquisition.h"
#include "protocol/identification.h"
#include "protocol/table_write.h"
#include "protocol/teach.h"
#include "protocol/transfer.h"
#include "ui/control_events.h"
#include "ui/widget_values.h"

#include <QPushButton>
#include <QRadioButton>

#include <initializer_list>
#include <utility>

namespace kvor::views {

using namespace core;
using namespace ui;

// These macros only mark the texts for the translator and leave the English string as it is; the
// translation has to happen where a text is shown.
const char* const kParameterFileWriteFailedText =
    QT_TRANSLATE_NOOP("Status", "Error writing parameter-file!");

const char* const kWriteQuestionTitle = QT_TRANSLATE_NOOP("Popups", "ATTENTION!");
const char* const kEepromWriteQuestion =
    QT_TRANSLATE_NOOP("Popups", "Write both parameter blocks into the sensor's EEPROM?");
const char* const kFlashWriteQuestion =
    QT_TRANSLATE_NOOP("Popups", "Write the linearisation table into the sensor's flash?");
const char* const kDiscardEditsQuestion = QT_TRANSLATE_NOOP(
    "Popups", "Discard the edited values and read the parameters from the sensor?");
const char* const kDiscardEditsFileQuestion =
    QT_TRANSLATE_NOOP("Popups", "Discard the edited values and read the parameters from the file?");
// confirmWrite stores the user's choice under these names, so renaming one would leave choices
// already stored under the old name.
const char* const kAskEepromWriteKey = "ask-eeprom-write";
const char* const kAskFlashWriteKey = "ask-flash-write";

namespace {
// The name proposed both when loading and when saving a parameter file.
constexpr const char* kParameterFileName = "K-VOR-PARA.ini";
}

// Connects each button to its handler. The lambdas capture `this` and have no context object to
// end the connection, so this object must live as long as the widgets can still send signals. The
// other arguments are kept as references and must outlive it as well.
CommandButtons::CommandButtons(protocol::Session& session, Paths& paths, ui::Popups& popups,
                               PanelBinding& binding, BarGraph& bar, Forms& forms)
    : s_(session), paths_(paths), popups_(popups), binding_(binding), bar_(bar), forms_(forms) {
    const Ui::MainPanel& main = forms.main.ui;
    ControlEvents* run = ControlEvents::of(main.BTNRun);
    // RUN has two steps: the mouse button going down sends the dummy frame, the click that follows
    // starts the loop. Only the mouse is connected to the first step here.
    QObject::connect(run, &ControlEvents::leftPressed, [this] { runPressed(); });
    QObject::connect(main.BTNRun, &QPushButton::clicked, [this] { runClicked(); });
    ControlEvents* stop = ControlEvents::of(main.BTNStop);
    QObject::connect(stop, &ControlEvents::leftPressed, [this] { stopPressed(); });
    // A key on STOP counts as a press too, so that stopping from the keyboard does not wait for
    // the click.
    QObject::connect(stop, &ControlEvents::keyPressed, [this] { stopPressed(); });
    QObject::connect(main.BTNStop, &QPushButton::clicked, [this] { stopClicked(); });
    QObject::connect(main.BTNVideo, &QPushButton::clicked, [this] { videoClicked(); });
    QObject::connect(main.BTNGet, &QPushButton::clicked, [this] { getClicked(); });
    QObject::connect(main.BTNSend, &QPushButton::clicked, [this] { sendClicked(); });
    const std::pair<QRadioButton*, int> radios[] = {
        {main.RBTRam, TARGET_RAM}, {main.RBTEeprom, TARGET_EEPROM}, {main.RBTFile, TARGET_FILE}};
    // Each connection takes its own copy of the radio button and its target, so one handler serves
    // all three.
    for (auto [radio, target] : radios)
        QObject::connect(ControlEvents::of(radio), &ControlEvents::committed,
                         [this, radio, target] { targetToggled(radio, target); });
    QObject::connect(forms.para2.ui.ButtonTeach, &QPushButton::clicked, [this] { teachClicked(); });
    QObject::connect(main.ButtonReset, &QPushButton::clicked, [this] { resetClicked(); });
    QObject::connect(forms.calib.ui.WriteXFLASH, &QPushButton::clicked,
                     [this] { writeTableClicked(); });
    QObject::connect(forms.calib.ui.ReadXFLASH, &QPushButton::clicked,
                     [this] { readTableClicked(); });
}

// STOP is not in the list and so stays usable while the others are dimmed. The explicit list type
// is needed because the buttons are not all declared as the same widget class.
void CommandButtons::dimmButtons(bool dimmed) {
    const Ui::MainPanel& main = forms_.main.ui;
    for (QWidget* w : std::initializer_list<QWidget*>{main.BTNSend, main.BTNGet, main.BTNVideo,
                                                      main.BTNRun, forms_.para2.ui.ButtonTeach})
        w->setEnabled(!dimmed);
}

// Sets the three buttons from the target alone, without calling SetMemoryTarget; targetToggled
// goes the other way.
void CommandButtons::showMemoryTarget(int target) {
    const Ui::MainPanel& main = forms_.main.ui;
    setChecked(main.RBTRam, target == TARGET_RAM);
    setChecked(main.RBTEeprom, target == TARGET_EEPROM);
    setChecked(main.RBTFile, target == TARGET_FILE);
}

// --- RUN, STOP, VIDEO -----------------------------------------------------------

void CommandButtons::runPressed() { protocol::SendDummyFrame(s_); }

void CommandButtons::runClicked() { protocol::PushRUN(s_); }

void CommandButtons::stopPressed() {
    // The request comes before the frame, so a running loop has been told to end before anything
    // more is sent.
    s_.requestStop();
    if (protocol::Rs232ModeTwo(s_.params)) protocol::SendDummyFrame(s_);
}

void CommandButtons::stopClicked() {
    // Asking again after stopPressed does no harm, and it makes the click enough by itself when no
    // press came before it.
    s_.requestStop();
    protocol::PushSTOP(s_);
}

void CommandButtons::videoClicked() {
    // VIDEO works with the RAM target, so an EEPROM or file target chosen before does not survive
    // it.
    protocol::SetMemoryTarget(s_, TARGET_RAM);
    protocol::PushVIDEO(s_);
}

// --- GET, SEND and the memory target -----------------------------------------

bool CommandButtons::chooseParameterFile(const char* title, int button, std::string* path) {
    // GET and SEND share the proposed name and the filter; only the title and the button differ.
    return ChooseFile(paths_, popups_, title, kParameterFileName, "*.ini", button, path);
}

// `ask` is one of the two public flags, passed by reference, so turning it off here lasts for the
// rest of the run.
bool CommandButtons::confirmWrite(bool& ask, const char* key, const char* question) {
    if (!ask) return true;
    bool dontAskAgain = false;
    // No returns before the tick is looked at: "Don't ask again" together with No changes nothing,
    // and the question comes again at the next press.
    if (!popups_.confirmOnce(kWriteQuestionTitle, question, &dontAskAgain)) return false;
    if (dontAskAgain) {
        ask = false;
        // A choice that cannot be stored is only reported. The flag stays off and the write the
        // user agreed to goes ahead.
        if (WriteGeneralSetting(paths_.serviceFile, key, "false") != 0)
            popups_.message(kWriteQuestionTitle,
                            "The choice could not be kept in " + paths_.serviceFile +
                                ": the question comes again at the next start.");
    }
    return true;
}

void CommandButtons::getClicked() {
    // The target is taken once, so the question, the file branch and the transfer all work with
    // the same one.
    const int target = s_.memoryTarget;
    // A GET replaces what the pages show, the values edited there too.
    if (binding_.hasEdits() &&
        !popups_.confirm(kWriteQuestionTitle,
                         target == TARGET_FILE ? kDiscardEditsFileQuestion : kDiscardEditsQuestion))
        return;
    if (target == TARGET_FILE) {
        std::string path;
        // Leaving the file dialog without a choice ends the GET here, before the parameters are
        // touched.
        if (!chooseParameterFile(QT_TRANSLATE_NOOP("Popups", "K-VOR-MX-Series-Parameter-File"),
                                 BUTTON_LOAD, &path)) {
            s_.status(QT_TRANSLATE_NOOP("Status", "Parameter not read from file!"));
            return;
        }
        // A file that cannot be read changes nothing and must not be
        // reported as read.
        s_.status(ReadParaFromFileI(path, s_.params, s_.identity) == 0
                      ? QT_TRANSLATE_NOOP("Status", "Parameter read from file!")
                      : QT_TRANSLATE_NOOP("Status", "Parameter not read from file!"));
    }
    // The file target comes through here too once a file was chosen, so the transfer function is
    // also called with TARGET_FILE.
    protocol::GetBothBlocks(s_, target);
}

void CommandButtons::sendClicked() {
    const int target = s_.memoryTarget;
    // The question comes before the status text and before the pages are read, so No leaves
    // everything as it was. RAM and file are not asked about here; an existing file has its own
    // question below.
    if (target == TARGET_EEPROM &&
        !confirmWrite(askBeforeEepromWrite, kAskEepromWriteKey, kEepromWriteQuestion))
        return;
    s_.status(QT_TRANSLATE_NOOP("Status", "Transmit..."));
    // The pages are read before the target is looked at, so the file and the sensor are both given
    // the values the user sees.
    binding_.readPages(SendLayout(s_.identity));
    if (target == TARGET_FILE) {
        std::string path;
        if (!chooseParameterFile(QT_TRANSLATE_NOOP("Popups", "K-VOR-MX-Series Parameter File"),
                                 BUTTON_OK, &path)) {
            s_.status(QT_TRANSLATE_NOOP("Status", "Parameter saving to file failed!"));
            return;
        }
        // Asked only for a file that is already there. Refusing ends SEND with the file untouched
        // and the edits still marked as not sent.
        if (ParameterFileExists(path) &&
            !popups_.confirm(
                QT_TRANSLATE_NOOP("Popups", "ATTENTION!"),
                QT_TRANSLATE_NOOP("Popups", "Parameter-File already exists - overwrite ?"))) {
            s_.status(QT_TRANSLATE_NOOP("Status", "Parameter not saved to file!"));
            return;
        }
        const bool saved = SendParaToFileI(path, s_.params, s_.identity) == 0;
        s_.status(saved ? QT_TRANSLATE_NOOP("Status", "Parameter saved to file!")
                        : kParameterFileWriteFailedText);
        // Edits count as sent only after a successful save. After a cancelled, refused or failed
        // one, hasEdits() can still make the next GET ask before discarding them.
        if (saved) binding_.markSent();
        return;
    }
    // The same rule for the sensor: a transfer that reports failure leaves the edits marked.
    if (protocol::SendBothBlocks(s_, target)) binding_.markSent();
}

// A radio button switched on selects its target; switched off, RAM.
void CommandButtons::targetToggled(QAbstractButton* radio, int target) {
    protocol::SetMemoryTarget(s_, radio->isChecked() ? target : TARGET_RAM);
}

// --- TEACH and RESET -----------------------------------------------------------

void CommandButtons::teachClicked() { protocol::Teach(s_); }

void CommandButtons::resetClicked() { protocol::ResetMaxMin(s_); }

// --- X-FLASH -------------------------------------------------------------------

int CommandButtons::readLinearisationFile(uint16_t* values, int* count) {
    std::string path;
    // A dialog left without a choice gives 1, which cannot be mixed up with the negative codes of
    // a file that cannot be read. `count` is not set in that case.
    if (!ChooseFile(paths_, popups_,
                    QT_TRANSLATE_NOOP("Popups", "K-VOR-MX-Series-Linearisation-File"),
                    "XF-LINEAR.DAT", "*.dat", BUTTON_LOAD, &path))
        return 1;
    *count = protocol::TableValueCount(s_.identity);
    return ReadLinearisationFile(path, *count, values);
}

int CommandButtons::ReadLinDataFromFile() {
    // The file is read into a local buffer first, so a failed read cannot leave the session's
    // table half filled.
    uint16_t values[kLinearisationWords];
    int count = 0;
    const int result = readLinearisationFile(values, &count);
    if (result != 0) return result;
    FillLinearisationTable(values, count, s_.linearisationTable);
    return 0;
}

// The question comes once the table is read: a file that is not chosen or
// cannot be read asks nothing, and No leaves the table as it was.
void CommandButtons::writeTableClicked() {
    // The values wait in this buffer while the question is open. Only after Yes are they moved
    // into the session's table, which WriteLinearisationTable then works from.
    uint16_t values[kLinearisationWords];
    int count = 0;
    if (readLinearisationFile(values, &count) != 0) return;
    if (!confirmWrite(askBeforeFlashWrite, kAskFlashWriteKey, kFlashWriteQuestion)) return;
    FillLinearisationTable(values, count, s_.linearisationTable);
    protocol::WriteLinearisationTable(s_);
}

void CommandButtons::readTableClicked() { bar_.clear(s_.identity.tableSpan); }

} // namespace kvor::views
