// SPDX-License-Identifier: GPL-3.0-or-later
// The Recorder page: the file, the RS-232 mode, increment and number of
// samples, start and stop of a series, and what a running series shows (status
// box, counter, duration).
#pragma once

#include "protocol/screen.h"
#include "protocol/session.h"
#include "ui/popups.h"
#include "views/forms.h"
#include "views/paths.h"

#include <string>

namespace kvor::views {

class RecorderPage {
  public:
    RecorderPage(protocol::Session& session, Paths& paths, ui::Popups& popups, Forms& forms);

    // The file name and today's date as the page starts.
    void showStart();
    // The time increment that reveals the calibration controls (a whole
    // number of seconds, four digits); 0: none. It is the service
    // technician's own setting, never part of the program.
    void setServiceIncrement(double seconds) { serviceIncrement_ = seconds; }

    // The slots of the page's controls.
    void chooseFile();
    void startRecording();
    void stopRecording();
    void modeChosen();
    void samplesEdited();
    void incrementEdited();

    // What a running series shows.
    void recordingDimmed(bool dimmed);
    void recordingStarted(const std::string& date, const std::string& time);
    void showBox(const std::string& text);
    void styleBox(const protocol::BoxStyle& style);
    void showCounter(int samples);
    // Days, hours, minutes and seconds of a whole number of seconds.
    void showDuration(long long seconds);

  private:
    void showExpectedDuration();

    protocol::Session& s_;
    Paths& paths_;
    ui::Popups& popups_;
    Forms& forms_;
    Ui::RecorderPage& ui_;
    double serviceIncrement_ = 0;
};

} // namespace kvor::views
