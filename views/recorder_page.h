// The Recorder page: the file, the RS-232 mode, increment and number of
// samples, start and stop of a series, and what a running series shows (status
// box, counter, duration).
#pragma once

#include "protocol/screen.h"
#include "protocol/session.h"
#include "views/paths.h"

#include <string>

namespace kvor::views {

class RecorderPage {
  public:
    RecorderPage(protocol::Session& session, Paths& paths);

    void registerHandlers();
    // The file name and today's date as the page starts.
    void showStart();
    // The time increment that reveals the calibration controls (a whole
    // number of seconds, four digits); 0: none. It is the service
    // technician's own setting, never part of the program.
    void setServiceIncrement(double seconds) { serviceIncrement_ = seconds; }

    int CC_PICBTNrecfile(int panel, int control, int event);
    int CC_CBTNStartRecord(int panel, int control, int event);
    int CC_PICBTNStopRecord(int panel, int control, int event);
    int CC_DROPrs232mode(int panel, int control, int event);
    int CC_NUMsample(int panel, int control, int event);
    int CC_NUMinctime(int panel, int control, int event);

    // What a running series shows.
    void recordingDimmed(bool dimmed);
    void recordingStarted(const std::string& date, const std::string& time);
    void showBox(const std::string& text);
    void styleBox(const protocol::BoxStyle& style);
    void showCounter(int samples);

  private:
    void showExpectedDuration();

    protocol::Session& s_;
    Paths& paths_;
    double serviceIncrement_ = 0;
};

// Days, hours, minutes and seconds of a whole number of seconds.
void ShowRecordDuration(long long seconds);

} // namespace kvor::views
