/*
 * Records sensor samples as tab-separated lines in a text file and shows the progress on the
 * recorder panel. The start handler runs the whole series inside its own call: header, a loop that
 * asks for or waits for recorder frames, one line per sample, then the final report. The loop
 * handles system events as it goes, so the stop handler can run in the middle of it and ends it
 * through the shared runState. Arriving frames are announced in the shared replyKind, which has to
 * be cleared after each one is used.
 */
#include "recorder.h"

#include "app_paths.h"
#include "com232.h"
#include "cp1252.h"
#include "frames.h"
#include "graphs.h"
#include "live.h"
#include "live_values.h"
#include "parameter_sets.h"
#include "sensor_identity.h"
#include "ui.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <filesystem>

const char* const kRecorderFileErrorText = "Data-Recorder error - cannot write file!";

namespace {

// Upper limit of a series, and the sample count given in the header when the PC does not set the
// pace.
constexpr int kMaxSamples = 32000;
// Without polling, the loop looks for an arrived frame every 10 ms at most.
constexpr double kTriggeredIncrement = 0.01;
constexpr uint32_t kDarkGreen = 0x008000, kWhite = 0xFFFFFF, kRed = 0xFF0000;
constexpr uint32_t kLightGrey = 0xE0E0E0, kBlue = 0x0000FF;

double serviceIncrement = 0;

// The recorder file of the running series, open for appending.
class RecorderFile {
public:
    bool open() {
        // Binary mode keeps the "\r\n" of the lines as written. Appending keeps what the file
        // holds, so the start handler removes an old file first.
        file_ = std::fopen(appPaths.recorderFile.c_str(), "ab");
        ok_ = file_ != nullptr;
        return ok_;
    }
    // Appends UTF-8 text as Windows-1252 bytes; written through at once so
    // that a crash loses no sample.
    void append(const std::string& utf8) {
        if (!file_) return;
        const std::string bytes = utf8ToCp1252(utf8);
        // Once a write fails, ok_ stays false and later calls write nothing. The size compared is
        // that of the converted text: "µ" is two bytes in UTF-8 but one in Windows-1252.
        ok_ = ok_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() &&
              std::fflush(file_) == 0;
    }
    bool ok() const { return ok_; }
    void close() {
        // fclose stands before ok_ so that the file is closed even after a failed write. It can
        // report an error of its own, so ok() is final only after close().
        if (file_) ok_ = std::fclose(file_) == 0 && ok_;
        file_ = nullptr;
    }
    ~RecorderFile() { close(); }

private:
    std::FILE* file_ = nullptr;
    bool ok_ = false;
};

std::string Format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

bool FileExists(const std::string& path) {
    // With an error code the call does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

void RemoveFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

void SetStatusBox(const char* text) { SetCtrlVal(RECORDER, REC_TEXTrecstatus, text); }

void ColourStatusBox(uint32_t background, uint32_t text, bool bold) {
    SetCtrlBgColor(RECORDER, REC_TEXTrecstatus, background);
    SetCtrlTextColor(RECORDER, REC_TEXTrecstatus, text);
    SetCtrlBold(RECORDER, REC_TEXTrecstatus, bold);
}

void DimRecording(bool dimmed) {
    SetCtrlDimmed(PANEL, MAIN_BTNRun, dimmed);
    SetCtrlDimmed(PANEL, MAIN_BTNVideo, dimmed);
    SetCtrlDimmed(PARA2, PARA2_ButtonTeach, dimmed);
    // The start button is dimmed too, as the recording loop handles events and a second press
    // would nest another series in the first.
    SetCtrlDimmed(RECORDER, REC_CBTNStartRecord, dimmed);
}

const ParameterBlock& Para1InEffect() {
    return identity.evaluationFamily == 3 ? params.cl1 : params.std1;
}

const char* ColumnHeader(int mode) {
    switch (mode) {
    case 2: return "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\r\n";
    case 3: return "M-VAL[µm]\tM-VALUE\tEDGES\r\n";
    default: return "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[µm]\r\n";
    }
}

std::string HeaderText(int mode) {
    // Only mode 0 has a fixed pace and length; other modes state an increment of 0 and the upper
    // limit of samples.
    const bool polled = mode == 0;
    const double increment = polled ? GetCtrlDouble(RECORDER, REC_NUMinctime) : 0.0;
    const int samples = polled ? GetCtrlInt(RECORDER, REC_NUMsample) : kMaxSamples;
    const ParameterBlock& p1 = Para1InEffect();
    std::string text;
    text += "Date:\t" + QDate::currentDate().toString("dd.MM.yyyy").toStdString() + "\r\n";
    text += "Time:\t" + QTime::currentTime().toString("hh:mm:ss").toStdString() + "\r\n";
    text += "Time-Increment[s]:\t" + Format("%f", increment) + "\r\n";
    text += "Number of Samples:\t" + std::to_string(samples) + "\r\n";
    // The cast restores the sign: 0xFFFFFFFF is written as -1.
    text += "Offset-Value [µm]:\t" + std::to_string(int32_t(Get32(p1, word::UmOffset))) + "\r\n";
    // The slope is stored in 1/1024 steps: 2048 is written as 2.000000.
    text += "Slope-Value [µm/pixel]:\t" +
            Format("%f", double(float(Get32(p1, word::UmSlope)) / 1024.0f)) + "\r\n";
    text += ColumnHeader(mode);
    return text;
}

// The five fields follow the default column header: value, left edge, right edge, edge count,
// value in µm. The last goes through int32_t so that negative positions keep their sign.
std::string SampleLine() {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d\t%d\t%d\t%d\t%d\r\n", int(live.measValue), int(live.leftEdge),
                  int(live.rightEdge), int(live.edgeCount), int(int32_t(live.measValueUm)));
    return buf;
}

// Sends a recorder request and waits for its frame; false after the time-out.
bool RequestSample() {
    FlushInQ();
    FlushOutQ();
    ParaToFrame(0);
    BuildCommandFrame(CMD_RECORDER, 0);
    // Cleared before the request goes out, so that an earlier frame is not taken for its reply.
    replyKind = REPLY_NONE;
    ComWrt(txBuffer, kFrameSize);
    // Any kind of frame ends the wait; the caller stores a sample only for REPLY_RECORDER.
    if (WaitForReply([] { return replyKind != REPLY_NONE; })) return true;
    Status("Timeout RS232-Line!");
    // This state, not the return value, is what ends the recording loop.
    runState = RUN_TIMEOUT;
    return false;
}

void StoreSample(RecorderFile& file, int& count) {
    // Unpacked before the graph is drawn and before SampleLine reads the live values.
    UnpackRecorderFrame();
    if (identity.evaluationFamily == 3)
        PlotVIDEOBarGraphCL();
    else
        PlotVIDEOBarGraphV303();
    SetStatusBox("APPEND TO DATA-FILE...");
    file.append(SampleLine());
    ++count;
    SetCtrlVal(RECORDER, REC_NUMcounter, count);
    Status("Data-Recorder active!   Sample: " + std::to_string(count));
    // In triggered mode nothing else in the loop clears this, and the same frame would be stored
    // again at the next step.
    replyKind = REPLY_NONE;
    frameReady = 0;
    FlushOutQ();
}

void Report(bool fileOk) {
    // Tested before runState, which says nothing about the file: after a failed write it can still
    // be RUN_RUNNING, and after a failed open it dates from before the series.
    if (!fileOk) {
        SetStatusBox("DATA-REC. ERROR - FILE!");
        ColourStatusBox(kRed, 0x000000, true);
        Status(kRecorderFileErrorText);
        return;
    }
    switch (runState) {
    case RUN_COMPLETED:
        SetStatusBox("DATA-RECORDER COMPLETED!");
        ColourStatusBox(kLightGrey, kBlue, false);
        Status("Data-Recorder completed successfully!");
        break;
    case RUN_TIMEOUT:
        SetStatusBox("DATA-REC. ERROR - TIMEOUT!");
        SetCtrlBgColor(RECORDER, REC_TEXTrecstatus, kRed);
        Status("Data-Recorder error - rs232 timeout!");
        break;
    default:
        SetStatusBox("DATA-RECORDER STOPPED!");
        SetCtrlBgColor(RECORDER, REC_TEXTrecstatus, kRed);
        Status("Data-Recorder stopped!");
        break;
    }
}

void Record() {
    const int mode = GetCtrlInt(RECORDER, REC_DROPrs232mode);
    RecorderFile file;
    // Opened before any control is changed, so a failure needs nothing undone.
    if (!file.open()) {
        Report(false);
        return;
    }
    DimRecording(true);
    ColourStatusBox(kDarkGreen, kWhite, true);
    for (int c : {REC_TEXTstartdate, REC_TEXTstarttime, REC_NUMcounter, REC_NUMdays, REC_NUMhours,
                  REC_NUMminutes, REC_NUMseconds})
        SetCtrlDimmed(RECORDER, c, false);
    SetCtrlVal(RECORDER, REC_TEXTstartdate,
               QDate::currentDate().toString("dd.MM.yyyy").toStdString());
    SetCtrlVal(RECORDER, REC_TEXTstarttime, QTime::currentTime().toString("hh:mm:ss").toStdString());
    SetCtrlVal(RECORDER, REC_NUMcounter, 0);
    file.append(HeaderText(mode));
    FlushInQ();
    FlushOutQ();

    const bool polled = mode == 0;
    const double increment = polled ? GetCtrlDouble(RECORDER, REC_NUMinctime) : kTriggeredIncrement;
    const int samples = polled ? GetCtrlInt(RECORDER, REC_NUMsample) : kMaxSamples;
    const double t0 = Timer();
    // The first sample is due one increment after the start, not at once: 10 samples at 0.5 s take
    // at least 5 s, in line with the expected duration shown beforehand.
    double lastStep = t0;
    runState = RUN_RUNNING;
    frameReady = 0;
    replyKind = REPLY_NONE;
    int count = 0;
    while (runState == RUN_RUNNING && file.ok()) {
        if (Timer() - lastStep >= increment) {
            // Counted from the moment the step was noticed, so delays add up instead of being
            // caught up: with a 1 s increment, a step taken at 1.2 s puts the next at 2.2 s or
            // later.
            lastStep = Timer();
            if (mode == 0) SetStatusBox("DATA-RECORDER: RS-232-BUSY ...");
            if (mode == 1) SetStatusBox("WAITING FOR EXT.-TRIGGER ...");
            if (mode == 2) SetStatusBox("DATA-RECORDING NOT POSSIBLE!");
            // Mode 0 asks for its sample; in mode 1 the sensor's frames come unasked and the next
            // line picks them up.
            if (mode == 0) RequestSample();
            if (replyKind == REPLY_RECORDER) StoreSample(file, count);
        }
        ShowRecordDuration((long long)(Timer() - t0));
        // An entry of 40000 samples still ends at 32000; an entry of 0 completes in the first
        // pass.
        if (count >= samples || count >= kMaxSamples) runState = RUN_COMPLETED;
        // Lets the stop button's handler run; its new runState is seen at the next test of the
        // loop.
        ProcessSystemEvents();
    }
    // Closed before the report, so that an error on closing is reported as a file error.
    file.close();
    replyKind = REPLY_NONE;
    frameReady = 0;
    FlushInQ();
    FlushOutQ();
    SetReceiveNotification(true);
    ProcessSystemEvents();
    DimRecording(false);
    Report(file.ok());
}

void ShowExpectedDuration() {
    // 100 samples at 0.25 s show as 25 seconds; a fraction of a second is dropped.
    const double t = GetCtrlDouble(RECORDER, REC_NUMsample) * GetCtrlDouble(RECORDER, REC_NUMinctime);
    ShowRecordDuration((long long)std::trunc(t));
}

} // namespace

bool WriteRecorderHeader(int mode) {
    RecorderFile file;
    if (!file.open()) return false;
    file.append(HeaderText(mode));
    file.close();
    return file.ok();
}

void ShowRecordDuration(long long s) {
    if (s < 0) s = 0;
    // Each unit takes its whole part and leaves the rest: 93784 s become 1 day, 2 hours, 3 minutes
    // and 4 seconds.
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

void SetServiceIncrement(double seconds) { serviceIncrement = seconds; }

int CC_PICBTNrecfile(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    std::string path;
    bool existing = false;
    if (!ChooseFile("K-VOR-Series Recorder-File:", "RECORD.DAT", "*.dat", BUTTON_OK, &path,
                    &existing))
        return 0;
    appPaths.recorderFile = path;
    if (existing) {
        if (!ConfirmPopup("ATTENTION!", "Output-File already exist! - Overwrite ?")) return 0;
        RemoveFile(path);
    }
    SetCtrlVal(RECORDER, REC_TEXTrecfile, path);
    return 0;
}

int CC_CBTNStartRecord(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    // Asked here as well as when choosing the file, because a finished series leaves its file
    // under the same name.
    if (FileExists(appPaths.recorderFile)) {
        if (!ConfirmPopup("ATTENTION !", "File already exist - overwrite ?")) return 0;
        RemoveFile(appPaths.recorderFile);
    }
    Record();
    return 0;
}

int CC_PICBTNStopRecord(int, int, int event) {
    if (event != EVENT_COMMIT) return 0;
    // Only a signal: Record itself closes the file and reports once its loop sees it.
    runState = RUN_STOPPED;
    DimRecording(false);
    return 0;
}

int CC_DROPrs232mode(int, int control, int event) {
    if (event != EVENT_VAL_CHANGED) return 0;
    const int mode = GetCtrlInt(RECORDER, control);
    // A value outside 0 to 2 leaves the controls as they are.
    if (mode < 0 || mode > 2) return 0;
    for (int c : {REC_NUMinctime, REC_NUMsample}) SetCtrlDimmed(RECORDER, c, mode != 0);
    for (int c : {REC_CBTNStartRecord, REC_TEXTrecfile, REC_PICBTNrecfile, REC_PICBTNStopRecord})
        SetCtrlDimmed(RECORDER, c, mode == 2);
    const ParameterBlock& p0 = identity.evaluationFamily == 3 ? params.cl0 : params.std0;
    // Mode 1 shows trigger mode 1 on the parameter page; leaving it brings back the stored value.
    // Only the control changes here, not the parameter block.
    SetCtrlVal(PARA2, PARA2_DROPtrigmode, mode == 1 ? 1 : int(p0.word[word::TriggerMode]));
    return 0;
}

int CC_NUMsample(int, int, int event) {
    // From 32000 samples on, the duration shown is left as it was.
    if (event == EVENT_VAL_CHANGED && GetCtrlDouble(RECORDER, REC_NUMsample) < kMaxSamples)
        ShowExpectedDuration();
    return 0;
}

int CC_NUMinctime(int, int, int event) {
    if (event != EVENT_VAL_CHANGED) return 0;
    const double increment = GetCtrlDouble(RECORDER, REC_NUMinctime);
    if (increment < 3600) ShowExpectedDuration();
    if (serviceIncrement > 0 && increment == serviceIncrement) {
        // The look of a cleared calibration lock; the lock itself stays.
        SetCtrlVisible(CALIB, CALIB_WriteXFLASH, true);
        SetCtrlDimmed(CALIB, CALIB_WriteXFLASH, false);
        SetCtrlDimmed(CALIB, CALIB_NUMslope, false);
    }
    return 0;
}

// The button handlers act on EVENT_COMMIT and the three input handlers on EVENT_VAL_CHANGED; they
// ignore other events.
void RegisterRecorderHandlers() {
    SetCtrlHandler(RECORDER, REC_PICBTNrecfile, CC_PICBTNrecfile);
    SetCtrlHandler(RECORDER, REC_CBTNStartRecord, CC_CBTNStartRecord);
    SetCtrlHandler(RECORDER, REC_PICBTNStopRecord, CC_PICBTNStopRecord);
    SetCtrlHandler(RECORDER, REC_DROPrs232mode, CC_DROPrs232mode);
    SetCtrlHandler(RECORDER, REC_NUMsample, CC_NUMsample);
    SetCtrlHandler(RECORDER, REC_NUMinctime, CC_NUMinctime);
}
