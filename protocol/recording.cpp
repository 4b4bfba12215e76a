// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/recording.h"

#include "core/recorder_file.h"
#include "core/tr_noop.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace kvor::protocol {

using namespace core;

const char* const kRecorderFileErrorText =
    KVOR_TR_NOOP("Status", "Data-Recorder error - cannot write file!");

namespace {

constexpr double kTriggeredIncrement = 0.01;
constexpr int64_t kDarkGreen = 0x008000, kWhite = 0xFFFFFF, kRed = 0xFF0000;
constexpr int64_t kLightGrey = 0xE0E0E0, kBlue = 0x0000FF, kBlack = 0x000000;

std::string Today() { return QDate::currentDate().toString("dd.MM.yyyy").toStdString(); }
std::string Now() { return QTime::currentTime().toString("hh:mm:ss").toStdString(); }

const ParameterBlock& Para1InEffect(const Session& s) {
    return s.identity.evaluationFamily == 3 ? s.params.cl1 : s.params.std1;
}

// The page's increment and number of samples, but for a triggered series
// (mode 1), whose samples come when the sensor sends them: 0 and the most.
std::string HeaderText(const Session& s, const RecordingSetup& setup) {
    const bool triggered = setup.mode == 1;
    return RecorderHeader(setup.mode, Today(), Now(), triggered ? 0.0 : setup.increment,
                          triggered ? kMaxRecorderSamples : setup.samples, Para1InEffect(s));
}

// Sends a recorder request and waits for its frame, again when a nested
// exchange took the line meanwhile; false after the time-out or a stop.
bool RequestSample(Session& s) {
    for (;;) {
        s.ParaToFrame(0);
        const Outcome out = s.channel.exchange({CMD_RECORDER, 0, Expect::AnyFrame});
        if (out.replied) return true;
        if (!out.interrupted) break;
        if (s.runState() != RUN_RUNNING) return false;
    }
    s.status(s.lineFailure(KVOR_TR_NOOP("Status", "Timeout RS232-Line!")));
    s.setRunState(RUN_TIMEOUT);
    return false;
}

void StoreSample(Session& s, RecorderFile& file, int& count) {
    UnpackRecorderFrame(s.channel.payload, s.live);
    s.screen().drawSample();
    s.screen().recorderBox(KVOR_TR_NOOP("Status", "APPEND TO DATA-FILE..."));
    file.append(RecorderSampleLine(s.live));
    ++count;
    s.screen().recorderCounter(count);
    s.status("Data-Recorder active!   Sample: " + std::to_string(count));
    s.channel.replyKind = REPLY_NONE;
    s.channel.frameReady = 0;
    s.link.FlushOutQ();
}

void Report(Session& s, bool fileOk) {
    Screen& screen = s.screen();
    if (!fileOk) {
        // The series is over: nothing may re-arm a loop that is not there.
        s.setRunState(RUN_STOPPED);
        screen.recorderBox(KVOR_TR_NOOP("Status", "DATA-REC. ERROR - FILE!"));
        screen.recorderBoxStyle({kRed, kBlack, 1});
        s.status(kRecorderFileErrorText);
        return;
    }
    switch (s.runState()) {
    case RUN_COMPLETED:
        screen.recorderBox(KVOR_TR_NOOP("Status", "DATA-RECORDER COMPLETED!"));
        screen.recorderBoxStyle({kLightGrey, kBlue, 0});
        s.status(KVOR_TR_NOOP("Status", "Data-Recorder completed successfully!"));
        break;
    case RUN_TIMEOUT:
        screen.recorderBox(KVOR_TR_NOOP("Status", "DATA-REC. ERROR - TIMEOUT!"));
        screen.recorderBoxStyle({kRed, -1, -1});
        s.status(s.lineFailure(KVOR_TR_NOOP("Status", "Data-Recorder error - rs232 timeout!")));
        break;
    default:
        screen.recorderBox(KVOR_TR_NOOP("Status", "DATA-RECORDER STOPPED!"));
        screen.recorderBoxStyle({kRed, -1, -1});
        s.status(KVOR_TR_NOOP("Status", "Data-Recorder stopped!"));
        break;
    }
}

const char* StepText(int mode) {
    switch (mode) {
    case 0: return KVOR_TR_NOOP("Status", "DATA-RECORDER: RS-232-BUSY ...");
    case 1: return KVOR_TR_NOOP("Status", "WAITING FOR EXT.-TRIGGER ...");
    case 2: return KVOR_TR_NOOP("Status", "DATA-RECORDING NOT POSSIBLE!");
    default: return nullptr;
    }
}

} // namespace

bool WriteRecorderHeader(Session& s, const RecordingSetup& setup) {
    RecorderFile file;
    if (!file.open(setup.path)) return false;
    file.append(HeaderText(s, setup));
    file.close();
    return file.ok();
}

void Record(Session& s, const RecordingSetup& setup) {
    Screen& screen = s.screen();
    RecorderFile file;
    if (!file.open(setup.path)) {
        Report(s, false);
        return;
    }
    screen.recordingDimmed(true);
    screen.recorderBoxStyle({kDarkGreen, kWhite, 1});
    screen.recordingStarted(Today(), Now());
    file.append(HeaderText(s, setup));
    s.channel.flushBoth();

    const bool polled = setup.mode == 0;
    const double increment = polled ? setup.increment : kTriggeredIncrement;
    const int samples = polled ? setup.samples : kMaxRecorderSamples;
    const double t0 = s.loop.timer();
    // Step k (from 1) is due at t0 + k * increment: the increment is the
    // series' period, whatever each step's exchange takes, so that sample k
    // of the file belongs to time k * increment as its header says. A step
    // that comes late is taken at once, and so are those overdue after it,
    // until the series is back on its schedule.
    int step = 0;
    double due = t0 + increment;
    s.setRunState(RUN_RUNNING);
    s.channel.frameReady = 0;
    s.channel.replyKind = REPLY_NONE;
    int count = 0;
    while (s.runState() == RUN_RUNNING && file.ok()) {
        if (s.loop.timer() >= due) {
            if (const char* text = StepText(setup.mode)) screen.recorderBox(text);
            if (setup.mode == 0) RequestSample(s);
            if (s.channel.replyKind == REPLY_RECORDER) StoreSample(s, file, count);
            ++step;
            due = t0 + (step + 1) * increment;
        }
        const double elapsed = s.loop.timer() - t0;
        screen.recordDuration((long long)elapsed);
        if (count >= samples || count >= kMaxRecorderSamples) {
            s.setRunState(RUN_COMPLETED);
            break;
        }
        // Asleep until the next step, the next second of the duration shown,
        // or an event (a recorder frame, STOP).
        s.loop.waitForEvents(std::min(due, t0 + std::floor(elapsed) + 1.0));
        if (s.link.lost() && s.runState() == RUN_RUNNING) s.setRunState(RUN_TIMEOUT);
    }
    file.close();
    s.channel.replyKind = REPLY_NONE;
    s.channel.frameReady = 0;
    s.channel.flushBoth();
    s.link.SetReceiveNotification(true);
    s.loop.processSystemEvents();
    screen.recordingDimmed(false);
    Report(s, file.ok());
}

} // namespace kvor::protocol
