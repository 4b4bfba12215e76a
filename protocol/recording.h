// SPDX-License-Identifier: GPL-3.0-or-later
// The data recorder's series: samples asked for one by one (RS-232-Mode 0)
// or sent by the sensor on its external trigger (mode 1), appended to the
// recorder file until the number of samples is reached, the user stops or
// the sensor does not answer.
#pragma once

#include "protocol/session.h"

#include <string>

namespace kvor::protocol {

// What the Recorder page holds when a series starts.
struct RecordingSetup {
    int mode = 0;         // RS-232-Mode of the page: 0 polled, 1 triggered, 2 none
    double increment = 0; // seconds between two samples (mode 0)
    int samples = 0;      // samples to store (mode 0)
    std::string path;     // the recorder file
};

// Runs one series to its end: header, samples, final report.
void Record(Session& s, const RecordingSetup& setup);

// Appends the seven header lines for the setup to its file; false when the
// file could not be written.
bool WriteRecorderHeader(Session& s, const RecordingSetup& setup);

// Shown when the recorder file cannot be written.
extern const char* const kRecorderFileErrorText;

} // namespace kvor::protocol
