// SPDX-License-Identifier: GPL-3.0-or-later
// kvor-soak: the whole program against the simulated sensor for a long time,
// with faults switched on and off, in a child process that its parent watches
// for crashes, hangs and memory growth. This header is what the two sides
// share: the child's counters and how they travel over the pipe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kvor::soak {

// What the child has done so far; sent as one line every second and at the
// end ("C" and the numbers), beside one line per activity ("A" and a text).
struct Counts {
    std::int64_t measurements = 0;  // measurement frames drawn (RUN)
    std::int64_t videoProfiles = 0; // whole video profiles drawn (VIDEO)
    std::int64_t samples = 0;       // recorder samples drawn and stored
    std::int64_t runs = 0, videos = 0, polledRecordings = 0, triggeredRecordings = 0;
    std::int64_t timeouts = 0;          // loops that ended by themselves, not by STOP
    std::int64_t reconnects = 0;        // connect sequences run
    std::int64_t reconnectFailures = 0; // sensor still not identified after the retries
    std::int64_t faultSwitches = 0;
    std::int64_t sensorFrames = 0; // command frames the simulated sensor took from the line

    std::int64_t frames() const { return measurements + videoProfiles + samples; }
    std::int64_t activities() const {
        return runs + videos + polledRecordings + triggeredRecordings;
    }
    Counts& operator+=(const Counts& o);
    std::string line() const;
    static std::optional<Counts> parse(const std::string& line);
};

struct ChildOptions {
    double seconds = 60;    // run this long, then end normally (exit status 0)
    int reportFd = -1;      // the pipe to the parent
    std::uint32_t seed = 1; // random durations and faults
    bool verbose = false;   // every activity on standard error too
};

// The soak proper: a QApplication, the program object, the simulated sensor on
// a pseudo-terminal. Returns the exit status.
int RunChild(int argc, char** argv, const ChildOptions& options);

} // namespace kvor::soak
