#include "views/recorder_page.h"

#include "core/recorder_file.h"
#include "core/regular_file.h"
#include "protocol/recording.h"
#include "ui/ui.h"
#include "views/parameter_controls.h"

#include <QDate>

#include <cmath>
#include <filesystem>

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
    if (RegularFileExists(path)) std::filesystem::remove(path, ec);
}

} // namespace

void ShowRecordDuration(long long s) {
    if (s < 0) s = 0;
    const long long days = s / 86400;
    s -= days * 86400;
    const long long hours = s / 3600;
    s -= hours * 3600;
    const long long minutes = s / 60;
    s -= minutes * 60;
    SetCtrlVal(RECORDER, REC_NUMdays, int(uint16_t(days)));
    SetCtrlVal(RECORDER, REC_NUMhours, int(hours));
    SetCtrlVal(RECORDER, REC_NUMminutes, int(minutes));
    SetCtrlVal(RECORDER, REC_NUMseconds, int(s));
}

RecorderPage::RecorderPage(protocol::Session& session, Paths& paths) : s_(session), paths_(paths) {}

void RecorderPage::showStart() {
    SetCtrlVal(RECORDER, REC_TEXTrecfile, paths_.recorderFile);
    SetCtrlVal(RECORDER, REC_TEXTstartdate,
               QDate::currentDate().toString("dd.MM.yyyy").toStdString());
}

void RecorderPage::recordingDimmed(bool dimmed) {
    SetCtrlDimmed(PANEL, MAIN_BTNRun, dimmed);
    SetCtrlDimmed(PANEL, MAIN_BTNVideo, dimmed);
    SetCtrlDimmed(PARA2, PARA2_ButtonTeach, dimmed);
    SetCtrlDimmed(RECORDER, REC_CBTNStartRecord, dimmed);
}

void RecorderPage::recordingStarted(const std::string& date, const std::string& time) {
    for (int c : {REC_TEXTstartdate, REC_TEXTstarttime, REC_NUMcounter, REC_NUMdays, REC_NUMhours,
                  REC_NUMminutes, REC_NUMseconds})
        SetCtrlDimmed(RECORDER, c, false);
    SetCtrlVal(RECORDER, REC_TEXTstartdate, date);
    SetCtrlVal(RECORDER, REC_TEXTstarttime, time);
    SetCtrlVal(RECORDER, REC_NUMcounter, 0);
}

void RecorderPage::showBox(const std::string& text) {
    SetCtrlVal(RECORDER, REC_TEXTrecstatus, text);
}

void RecorderPage::styleBox(const protocol::BoxStyle& style) {
    if (style.background >= 0)
        SetCtrlBgColor(RECORDER, REC_TEXTrecstatus, uint32_t(style.background));
    if (style.text >= 0) SetCtrlTextColor(RECORDER, REC_TEXTrecstatus, uint32_t(style.text));
    if (style.bold >= 0) SetCtrlBold(RECORDER, REC_TEXTrecstatus, style.bold != 0);
}

void RecorderPage::showCounter(int samples) { SetCtrlVal(RECORDER, REC_NUMcounter, samples); }

void RecorderPage::showExpectedDuration() {
    const double t =
        GetCtrlDouble(RECORDER, REC_NUMsample) * GetCtrlDouble(RECORDER, REC_NUMinctime);
    ShowRecordDuration((long long)std::trunc(t));
}

int RecorderPage::CC_PICBTNrecfile(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    std::string path;
    bool existing = false;
    if (!ChooseFile(paths_, "K-VOR-Series Recorder-File:", "RECORD.DAT", "*.dat", BUTTON_OK, &path,
                    &existing))
        return 0;
    paths_.recorderFile = path;
    if (existing && RegularFileExists(path)) {
        if (!ConfirmPopup("ATTENTION!", "Output-File already exist! - Overwrite ?")) return 0;
        RemoveFile(path);
    }
    SetCtrlVal(RECORDER, REC_TEXTrecfile, path);
    return 0;
}

int RecorderPage::CC_CBTNStartRecord(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    if (RegularFileExists(paths_.recorderFile)) {
        if (!ConfirmPopup("ATTENTION !", "File already exist - overwrite ?")) return 0;
        RemoveFile(paths_.recorderFile);
    }
    protocol::RecordingSetup setup;
    setup.mode = GetCtrlInt(RECORDER, REC_DROPrs232mode);
    setup.increment = GetCtrlDouble(RECORDER, REC_NUMinctime);
    setup.samples = GetCtrlInt(RECORDER, REC_NUMsample);
    setup.path = paths_.recorderFile;
    protocol::Record(s_, setup);
    return 0;
}

int RecorderPage::CC_PICBTNStopRecord(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    s_.runState = RUN_STOPPED;
    recordingDimmed(false);
    return 0;
}

int RecorderPage::CC_DROPrs232mode(int, int control, int event) {
    if (event != EVENT_VAL_CHANGED) return 0;
    const int mode = GetCtrlInt(RECORDER, control);
    if (mode < 0 || mode > 2) return 0;
    for (int c : {REC_NUMinctime, REC_NUMsample}) SetCtrlDimmed(RECORDER, c, mode != 0);
    for (int c : {REC_CBTNStartRecord, REC_TEXTrecfile, REC_PICBTNrecfile, REC_PICBTNStopRecord})
        SetCtrlDimmed(RECORDER, c, mode == 2);
    const ParameterBlock& p0 = s_.identity.evaluationFamily == 3 ? s_.params.cl0 : s_.params.std0;
    SetCtrlVal(PARA2, PARA2_DROPtrigmode, mode == 1 ? 1 : int(p0.word[word::TriggerMode]));
    return 0;
}

int RecorderPage::CC_NUMsample(int, int, int event) {
    if (event == EVENT_VAL_CHANGED && GetCtrlDouble(RECORDER, REC_NUMsample) < kMaxRecorderSamples)
        showExpectedDuration();
    return 0;
}

int RecorderPage::CC_NUMinctime(int, int, int event) {
    if (event != EVENT_VAL_CHANGED) return 0;
    const double increment = GetCtrlDouble(RECORDER, REC_NUMinctime);
    if (increment < 3600) showExpectedDuration();
    if (serviceIncrement_ > 0 && increment == serviceIncrement_) {
        // The look of a cleared calibration lock; the lock itself stays.
        ShowCalibrationLock(false);
    }
    return 0;
}

void RecorderPage::registerHandlers() {
    SetCtrlHandler(RECORDER, REC_PICBTNrecfile, this, &RecorderPage::CC_PICBTNrecfile);
    SetCtrlHandler(RECORDER, REC_CBTNStartRecord, this, &RecorderPage::CC_CBTNStartRecord);
    SetCtrlHandler(RECORDER, REC_PICBTNStopRecord, this, &RecorderPage::CC_PICBTNStopRecord);
    SetCtrlHandler(RECORDER, REC_DROPrs232mode, this, &RecorderPage::CC_DROPrs232mode);
    SetCtrlHandler(RECORDER, REC_NUMsample, this, &RecorderPage::CC_NUMsample);
    SetCtrlHandler(RECORDER, REC_NUMinctime, this, &RecorderPage::CC_NUMinctime);
}

} // namespace kvor::views
