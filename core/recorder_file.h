// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder file: a byte-oriented text file (Windows-1252, "µ" is the byte
// 0xB5) of seven header lines and one line per sample, every line ending in
// CR LF.
#pragma once

#include "core/live_values.h"
#include "core/parameter_sets.h"

#include <cstdio>
#include <string>

namespace kvor::core {

// At most this many samples go into one series.
constexpr int kMaxRecorderSamples = 32000;

// The seven header lines (UTF-8): date and time as given, the time increment
// and the number of samples, "um-Offset" and "um-Slope" of the PARA1 copy
// given, and the column header of the RS-232 mode.
std::string RecorderHeader(int mode, const std::string& date, const std::string& time,
                           double increment, int samples, const ParameterBlock& para1);
// One sample: measured value, left edge, right edge, edges found and the
// value in micrometres, tab-separated.
std::string RecorderSampleLine(const LiveValues& live);

// The file of a running series, open for appending.
class RecorderFile {
  public:
    RecorderFile() = default;
    RecorderFile(const RecorderFile&) = delete;
    RecorderFile& operator=(const RecorderFile&) = delete;
    ~RecorderFile() { close(); }

    // Opens the file for appending, creating it when missing. False for
    // anything but a regular file (a named pipe, a folder): refused at once.
    bool open(const std::string& path);
    // Appends UTF-8 text as Windows-1252 bytes; written through at once so
    // that a crash loses no sample.
    void append(const std::string& utf8);
    // False once opening or any write failed.
    bool ok() const { return ok_; }
    void close();

  private:
    std::FILE* file_ = nullptr;
    bool ok_ = false;
};

} // namespace kvor::core
