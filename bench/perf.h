// SPDX-License-Identifier: GPL-3.0-or-later
// kvor-perf: how close the program comes to the line's own limit. This header
// is what its files share: the figures of the protocol path, the child
// process that runs the whole program with its window, and small helpers.
#pragma once

#include <string>

namespace kvor::perf {

// One activity of the protocol path against its reference client: rates in
// cycles per second (a cycle: a measurement exchange for RUN, a profile for
// VIDEO, the whole table for the table write).
struct Comparison {
    double program = 0;         // cycles/s of the program's protocol path
    double reference = 0;       // cycles/s of the minimal reference client
    double lineLimit = 0;       // cycles/s the line's bit time allows
    double cpuPerCycleUs = 0;   // CPU time of the program's thread per cycle
    double cpuOfOneCorePct = 0; // the same over wall time
    double referenceCpuPerCycleUs = 0;
};

struct ProtocolFigures {
    Comparison run, video, table, unpacedRun;
    int tableFrames = 0;           // frames of one table write (cycles of the CPU column)
    double recorderMeanS = 0;      // mean interval between recorder requests
    double recorderLargestS = 0;   // largest single interval
    double recorderIncrementS = 0; // the increment asked for
    int recorderSamples = 0;       // requests sent
};

// The headless protocol path (Session on Qt SerialPort and the Qt event loop)
// and the reference client against the simulated sensor, by turns, and the
// recorder's schedule. False, with the reason, when the bench itself fails.
bool MeasureProtocol(ProtocolFigures& figures, std::string& error);

// The whole program, in a child process of kvor-perf: the simulated sensors
// run in the parent, the child opens them by path.
struct ProgramChildOptions {
    std::string pacedDevice;   // 115200 baud, line emulation
    std::string unpacedDevice; // as fast as the pseudo-terminal goes
    double runSeconds = 60;    // the paced RUN for CPU and memory
    bool startOnly = false;    // the start figures alone, no RUN
    bool reviewOnly = false;   // the review window's figures alone, no sensor
};
// Runs in the child; prints "key value" lines on standard output (see
// perf_program.cpp for the keys). Returns the exit status.
int RunProgramChild(int argc, char** argv, const ProgramChildOptions& options);

// Monotonic seconds.
double Now();
// CPU seconds (user + system) of the calling thread, or of the whole process.
double ThreadCpuSeconds();
double ProcessCpuSeconds();

} // namespace kvor::perf
