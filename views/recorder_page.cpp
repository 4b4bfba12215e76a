// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/recorder_page.h"

#include "core/recorder_file.h"
#include "core/regular_file.h"
#include "protocol/recording.h"
#include "ui/widget_values.h"
#include "views/parameter_controls.h"

#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <filesystem>
#include <initializer_list>

namespace kvor::views {

using namespace core;
using namespace ui;

namespace {

// Only a regular file is asked about and deleted. Anything else of that name
// (a named pipe, a folder) stays as it is; the recording cannot write there
// and says so at once.
bool RegularFileExists(const std::string& path) {
    return KindOfPath(path) == PathKind::RegularFile;
}

void RemoveFile(const std::string& path) {
    std::error_code ec;
    // With ec, remove reports a failure there instead of throwing, so a file that cannot be
    // deleted does not break off the slot that called.
    if (RegularFileExists(path)) std::filesystem::remove(path, ec);
}

} // namespace

RecorderPage::RecorderPage(protocol::Session& session, Paths& paths, ui::Popups& popups,
                           Forms& forms)
    : s_(session), paths_(paths), popups_(popups), forms_(forms), ui_(forms.recorder.ui) {
    // The lambdas hold this and the connections have no context object, so the page must live as
    // long as these widgets can send signals.
    QObject::connect(ui_.PICBTNrecfile, &QPushButton::clicked, [this] { chooseFile(); });
    QObject::connect(ui_.CBTNStartRecord, &QPushButton::clicked, [this] { startRecording(); });
    QObject::connect(ui_.PICBTNStopRecord, &QPushButton::clicked, [this] { stopRecording(); });
    QObject::connect(ui_.DROPrs232mode, &QComboBox::activated, [this](int) { modeChosen(); });
    QObject::connect(ui_.NUMsample, &QSpinBox::valueChanged, [this](int) { samplesEdited(); });
    QObject::connect(ui_.NUMinctime, &QDoubleSpinBox::valueChanged,
                     [this](double) { incrementEdited(); });
}

// Takes out the largest unit first and goes on with the rest: 93784 s shows as 1 day, 2 hours, 3
// minutes and 4 seconds. A negative duration shows as zero.
void RecorderPage::showDuration(long long s) {
    if (s < 0) s = 0;
    const long long days = s / 86400;
    s -= days * 86400;
    const long long hours = s / 3600;
    s -= hours * 3600;
    const long long minutes = s / 60;
    s -= minutes * 60;
    setValue(ui_.NUMdays, int(uint16_t(days)));
    setValue(ui_.NUMhours, int(hours));
    setValue(ui_.NUMminutes, int(minutes));
    setValue(ui_.NUMseconds, int(s));
}

void RecorderPage::showStart() {
    setText(ui_.TEXTrecfile, paths_.recorderFile);
    // Today's date stands here only until a recording begins; recordingStarted then puts in the
    // date it is given.
    setText(ui_.TEXTstartdate, QDate::currentDate().toString("dd.MM.yyyy").toStdString());
}

// Reaches beyond this page: run and video are on the main panel, teach on Para2. They stay dimmed
// until a call with false, which stopRecording also makes.
void RecorderPage::recordingDimmed(bool dimmed) {
    forms_.main.ui.BTNRun->setEnabled(!dimmed);
    forms_.main.ui.BTNVideo->setEnabled(!dimmed);
    forms_.para2.ui.ButtonTeach->setEnabled(!dimmed);
    ui_.CBTNStartRecord->setEnabled(!dimmed);
}

void RecorderPage::recordingStarted(const std::string& date, const std::string& time) {
    // The list type is spelled out because a bare braced list of different widget classes would
    // not deduce to one type.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui_.TEXTstartdate, ui_.TEXTstarttime, ui_.NUMcounter,
                                         ui_.NUMdays, ui_.NUMhours, ui_.NUMminutes, ui_.NUMseconds})
        w->setEnabled(true);
    setText(ui_.TEXTstartdate, date);
    setText(ui_.TEXTstarttime, time);
    setValue(ui_.NUMcounter, 0);
}

void RecorderPage::showBox(const std::string& text) { setText(ui_.TEXTrecstatus, text); }

void RecorderPage::styleBox(const protocol::BoxStyle& style) {
    // A negative field means "leave as it is", so a style can change one property alone and 0
    // stays free for black or not bold.
    if (style.background >= 0) setBackground(ui_.TEXTrecstatus, uint32_t(style.background));
    if (style.text >= 0) setTextColour(ui_.TEXTrecstatus, uint32_t(style.text));
    if (style.bold >= 0) setBold(ui_.TEXTrecstatus, style.bold != 0);
}

void RecorderPage::showCounter(int samples) { setValue(ui_.NUMcounter, samples); }

void RecorderPage::showExpectedDuration() {
    const double t = ui_.NUMsample->value() * ui_.NUMinctime->value();
    // Samples times increment, with the fraction cut off: 3 samples at 0.5 s make 1.5 and show as
    // 1 second.
    showDuration((long long)std::trunc(t));
}

void RecorderPage::chooseFile() {
    std::string path;
    bool existing = false;
    if (!ChooseFile(paths_, popups_, QT_TRANSLATE_NOOP("Popups", "K-VOR-Series Recorder-File:"),
                    "RECORD.DAT", "*.dat", ui::BUTTON_OK, &path, &existing))
        return;
    paths_.recorderFile = path;
    if (existing && RegularFileExists(path)) {
        if (!popups_.confirm(
                QT_TRANSLATE_NOOP("Popups", "ATTENTION!"),
                QT_TRANSLATE_NOOP("Popups", "Output-File already exist! - Overwrite ?")))
            return;
        // The old file goes now, not at the start of the recording, so startRecording normally has
        // nothing left to ask about.
        RemoveFile(path);
    }
    setText(ui_.TEXTrecfile, path);
}

void RecorderPage::startRecording() {
    // Asked here as well, because the file can exist without a fresh choice, for instance from the
    // recording before.
    if (RegularFileExists(paths_.recorderFile)) {
        if (!popups_.confirm(QT_TRANSLATE_NOOP("Popups", "ATTENTION !"),
                             QT_TRANSLATE_NOOP("Popups", "File already exist - overwrite ?")))
            return;
        RemoveFile(paths_.recorderFile);
    }
    // The inputs are read once into the setup; edits made later do not reach it.
    protocol::RecordingSetup setup;
    setup.mode = currentValue(ui_.DROPrs232mode);
    setup.increment = ui_.NUMinctime->value();
    setup.samples = ui_.NUMsample->value();
    setup.path = paths_.recorderFile;
    protocol::Record(s_, setup);
}

void RecorderPage::stopRecording() {
    // The stop is only requested here, and the buttons come back at once without a check that the
    // recording has ended.
    s_.requestStop();
    recordingDimmed(false);
}

// Mode 0 enables all these controls, mode 1 leaves increment and sample count dimmed, and mode 2
// dims the file and the start and stop buttons too. A value outside 0 to 2 changes nothing.
void RecorderPage::modeChosen() {
    const int mode = currentValue(ui_.DROPrs232mode);
    if (mode < 0 || mode > 2) return;
    for (QWidget* w : std::initializer_list<QWidget*>{ui_.NUMinctime, ui_.NUMsample})
        w->setEnabled(mode == 0);
    for (QWidget* w : std::initializer_list<QWidget*>{ui_.CBTNStartRecord, ui_.TEXTrecfile,
                                                      ui_.PICBTNrecfile, ui_.PICBTNStopRecord})
        w->setEnabled(mode != 2);
    // The trigger mode is kept in one of two blocks: evaluation family 3 has it in cl0, the others
    // in std0.
    const ParameterBlock& p0 = s_.identity.evaluationFamily == 3 ? s_.params.cl0 : s_.params.std0;
    // Mode 1 sets the trigger list on Para2 to 1; modes 0 and 2 put back what the block holds.
    // Only the list is set, so while mode 1 is chosen it can differ from the parameters.
    setCurrentValue(forms_.para2.ui.DROPtrigmode, mode == 1 ? 1 : int(p0.word[word::TriggerMode]));
}

void RecorderPage::samplesEdited() {
    // From kMaxRecorderSamples up the read-out keeps the last duration shown.
    if (ui_.NUMsample->value() < kMaxRecorderSamples) showExpectedDuration();
}

void RecorderPage::incrementEdited() {
    const double increment = ui_.NUMinctime->value();
    // An increment of 3600 or more leaves the duration read-out as it was.
    if (increment < 3600) showExpectedDuration();
    // The comparison is exact, and the spin box rounds its value to its own decimals, so a service
    // value with more decimals never matches. Zero or less switches this branch off.
    if (serviceIncrement_ > 0 && increment == serviceIncrement_) {
        // The look of a cleared calibration lock; the lock itself stays.
        ShowCalibrationLock(forms_.calib.ui, false);
    }
}

} // namespace kvor::views
