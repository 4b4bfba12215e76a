#include "views/command_buttons.h"

#include "core/linearisation_file.h"
#include "core/parameter_file.h"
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

const char* const kParameterFileWriteFailedText =
    QT_TRANSLATE_NOOP("Status", "Error writing parameter-file!");

namespace {
constexpr const char* kParameterFileName = "K-VOR-PARA.ini";
}

CommandButtons::CommandButtons(protocol::Session& session, Paths& paths, ui::Popups& popups,
                               PanelBinding& binding, BarGraph& bar, Forms& forms)
    : s_(session), paths_(paths), popups_(popups), binding_(binding), bar_(bar), forms_(forms) {
    const Ui::MainPanel& main = forms.main.ui;
    ControlEvents* run = ControlEvents::of(main.BTNRun);
    QObject::connect(run, &ControlEvents::leftPressed, [this] { runPressed(); });
    QObject::connect(main.BTNRun, &QPushButton::clicked, [this] { runClicked(); });
    ControlEvents* stop = ControlEvents::of(main.BTNStop);
    QObject::connect(stop, &ControlEvents::leftPressed, [this] { stopPressed(); });
    QObject::connect(stop, &ControlEvents::keyPressed, [this] { stopPressed(); });
    QObject::connect(main.BTNStop, &QPushButton::clicked, [this] { stopClicked(); });
    QObject::connect(main.BTNVideo, &QPushButton::clicked, [this] { videoClicked(); });
    QObject::connect(main.BTNGet, &QPushButton::clicked, [this] { getClicked(); });
    QObject::connect(main.BTNSend, &QPushButton::clicked, [this] { sendClicked(); });
    const std::pair<QRadioButton*, int> radios[] = {
        {main.RBTRam, TARGET_RAM}, {main.RBTEeprom, TARGET_EEPROM}, {main.RBTFile, TARGET_FILE}};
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

void CommandButtons::dimmButtons(bool dimmed) {
    const Ui::MainPanel& main = forms_.main.ui;
    for (QWidget* w : std::initializer_list<QWidget*>{main.BTNSend, main.BTNGet, main.BTNVideo,
                                                      main.BTNRun, forms_.para2.ui.ButtonTeach})
        w->setEnabled(!dimmed);
}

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
    s_.requestStop();
    if (protocol::Rs232ModeTwo(s_.params)) protocol::SendDummyFrame(s_);
}

void CommandButtons::stopClicked() {
    s_.requestStop();
    protocol::PushSTOP(s_);
}

void CommandButtons::videoClicked() {
    protocol::SetMemoryTarget(s_, TARGET_RAM);
    protocol::PushVIDEO(s_);
}

// --- GET, SEND and the memory target -----------------------------------------

bool CommandButtons::chooseParameterFile(const char* title, int button, std::string* path) {
    return ChooseFile(paths_, popups_, title, kParameterFileName, "*.ini", button, path);
}

void CommandButtons::getClicked() {
    const int target = s_.memoryTarget;
    if (target == TARGET_FILE) {
        std::string path;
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
    protocol::GetBothBlocks(s_, target);
}

void CommandButtons::sendClicked() {
    s_.status(QT_TRANSLATE_NOOP("Status", "Transmit..."));
    binding_.readPages(SendLayout(s_.identity));
    const int target = s_.memoryTarget;
    if (target == TARGET_FILE) {
        std::string path;
        if (!chooseParameterFile(QT_TRANSLATE_NOOP("Popups", "K-VOR-MX-Series Parameter File"),
                                 BUTTON_OK, &path)) {
            s_.status(QT_TRANSLATE_NOOP("Status", "Parameter saving to file failed!"));
            return;
        }
        if (ParameterFileExists(path) &&
            !popups_.confirm(
                QT_TRANSLATE_NOOP("Popups", "ATTENTION!"),
                QT_TRANSLATE_NOOP("Popups", "Parameter-File already exists - overwrite ?"))) {
            s_.status(QT_TRANSLATE_NOOP("Status", "Parameter not saved to file!"));
            return;
        }
        s_.status(SendParaToFileI(path, s_.params, s_.identity) == 0
                      ? QT_TRANSLATE_NOOP("Status", "Parameter saved to file!")
                      : kParameterFileWriteFailedText);
        return;
    }
    protocol::SendBothBlocks(s_, target);
}

// A radio button switched on selects its target; switched off, RAM.
void CommandButtons::targetToggled(QAbstractButton* radio, int target) {
    protocol::SetMemoryTarget(s_, radio->isChecked() ? target : TARGET_RAM);
}

// --- TEACH and RESET -----------------------------------------------------------

void CommandButtons::teachClicked() { protocol::Teach(s_); }

void CommandButtons::resetClicked() { protocol::ResetMaxMin(s_); }

// --- X-FLASH -------------------------------------------------------------------

int CommandButtons::ReadLinDataFromFile() {
    std::string path;
    if (!ChooseFile(paths_, popups_,
                    QT_TRANSLATE_NOOP("Popups", "K-VOR-MX-Series-Linearisation-File"),
                    "XF-LINEAR.DAT", "*.dat", BUTTON_LOAD, &path))
        return 1;
    const int count = protocol::TableValueCount(s_.identity);
    uint16_t values[kLinearisationWords];
    const int result = ReadLinearisationFile(path, count, values);
    if (result != 0) return result;
    FillLinearisationTable(values, count, s_.linearisationTable);
    return 0;
}

void CommandButtons::writeTableClicked() {
    if (ReadLinDataFromFile() != 0) return;
    protocol::WriteLinearisationTable(s_);
}

void CommandButtons::readTableClicked() { bar_.clear(s_.identity.tableSpan); }

} // namespace kvor::views
