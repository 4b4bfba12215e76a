// SPDX-License-Identifier: GPL-3.0-or-later
// kvor-perf [--minutes M]
//
// Does the program run at the line's limit? Against the simulated sensor on a
// pseudo-terminal at 115200 baud, with every byte paced at its bit time:
//   - the program's protocol path, headless, against a minimal reference
//     client sending the same requests: RUN, VIDEO, the linearisation table
//     write, and RUN on an unpaced line (perf_protocol.cpp);
//   - the recorder's schedule: mode 0, 0.01 s, 500 samples;
//   - the whole program with its window, in a child process: CPU during a
//     paced RUN, RUN unpaced, start to the window with the sensor identified,
//     and resident memory over M minutes of RUN (default 1; perf_program.cpp).
// Prints one table, each figure beside its goal. Exit status 0 when the bench
// ran, goals missed or not; 3 when the bench itself failed.
#include "bench/perf.h"

#include "sim/pty_server.h"

#include <QCoreApplication>

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace kvor::perf {

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

namespace {

double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

double ThreadCpuSeconds() { return CpuSeconds(RUSAGE_THREAD); }
double ProcessCpuSeconds() { return CpuSeconds(RUSAGE_SELF); }

namespace {

constexpr double kChildGraceSeconds = 60; // beyond its RUN, before it counts as hung

// --- The machine ---------------------------------------------------------------

std::string CpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// --- The whole program in a child process --------------------------------------

// Runs this program again as the child with `args`, its standard output on a
// pipe; the "key value" lines it printed. Empty when it failed or hung.
std::map<std::string, std::string> RunChild(const std::vector<std::string>& args, double seconds) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        std::perror("kvor-perf: exec");
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    const double deadline = Now() + seconds + kChildGraceSeconds;
    char buf[4096];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (Now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
        if (poll(&p, 1, 1000) <= 0) continue;
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, size_t(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string key, value;
    while (lines >> key >> value) values[key] = value;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) values["failed"] = "1";
    return values;
}

// --- The table -----------------------------------------------------------------

std::string Format(const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

using Row = std::array<std::string, 9>;

const Row kHeader = {"figure",
                     "program",
                     "reference",
                     "program / reference",
                     "of the line's limit",
                     "CPU per cycle (reference)",
                     "CPU, one core",
                     "goal",
                     ""};

// Characters as a terminal shows them: UTF-8 continuation bytes take no room.
size_t Width(const std::string& s) {
    size_t w = 0;
    for (unsigned char c : s) w += (c & 0xC0) != 0x80;
    return w;
}

void PrintTable(const std::vector<Row>& rows) {
    std::array<size_t, 9> width{};
    for (const Row& r : rows)
        for (size_t i = 0; i < r.size(); ++i) width[i] = std::max(width[i], Width(r[i]));
    auto print = [&](const Row& r) {
        for (size_t i = 0; i < r.size(); ++i)
            std::printf("| %s%*s ", r[i].c_str(), int(width[i] - Width(r[i])), "");
        std::printf("|\n");
    };
    print(rows.front());
    Row rule;
    for (size_t i = 0; i < rule.size(); ++i) rule[i] = std::string(width[i], '-');
    print(rule);
    for (size_t i = 1; i < rows.size(); ++i) print(rows[i]);
}

const char* Mark(bool ok) { return ok ? "ok" : "MISSED"; }
std::string Percent(double part, double whole) { return Format("%.1f %%", 100 * part / whole); }

// A row of rates in cycles per second against the reference, and the line's
// limit when the line has one. Goal: 99 % of the reference, when `goal`.
Row RateRow(const std::string& figure, const Comparison& c, const char* unit, bool goal) {
    return {
        figure,
        Format("%.1f %s", c.program, unit),
        Format("%.1f", c.reference),
        Percent(c.program, c.reference),
        c.lineLimit > 0 ? Percent(c.program, c.lineLimit) + Format(" of %.1f", c.lineLimit) : "–",
        c.cpuPerCycleUs > 0 ? Format("%.0f µs (%.0f µs)", c.cpuPerCycleUs, c.referenceCpuPerCycleUs)
                            : "–",
        c.cpuPerCycleUs > 0 ? Format("%.1f %%", c.cpuOfOneCorePct) : "–",
        goal ? "≥ 99 % of reference" : "–",
        goal ? Mark(c.program >= 0.99 * c.reference) : ""};
}

// The table write: the rates are whole tables per second, shown in seconds,
// and the CPU time per frame.
Row TableRow(const Comparison& c, int frames) {
    Row r = RateRow(Format("table write (%d frames)", frames), c, "", true);
    r[1] = Format("%.3f s", 1 / c.program);
    r[2] = Format("%.3f s", 1 / c.reference);
    r[4] = Percent(c.program, c.lineLimit) + Format(" of %.3f s", 1 / c.lineLimit);
    r[5] = Format("%.0f µs (%.0f µs) per frame", c.cpuPerCycleUs / frames,
                  c.referenceCpuPerCycleUs / frames);
    return r;
}

// A figure of its own, against a goal when there is one.
Row GoalRow(const std::string& figure, const std::string& value, const std::string& goal = "–",
            bool ok = true) {
    return {figure, value, "–", "–", "–", "–", "–", goal, goal == "–" ? "" : Mark(ok)};
}

struct Options {
    double minutes = 1;
    bool child = false;
    ProgramChildOptions program;
};

void Usage(FILE* to) {
    std::fputs("usage: kvor-perf [--minutes M]\n"
               "  The program against the simulated sensor at 115200 baud, beside a minimal\n"
               "  reference client and the line's own limit; M minutes of RUN (default 1) for\n"
               "  the resident memory of the whole program.\n"
               "kvor-perf --review-only\n"
               "  The review window alone: a million recorded samples opened, zoomed, selected.\n",
               to);
}

int Report(const Options& o, const char* self) {
    // The whole program runs on the desktop's platform, else offscreen.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", std::getenv("DISPLAY") ? "xcb" : "offscreen", 1);
    std::printf("kvor-perf: %s, %ld cores; load average %s at start\n", CpuModel().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN), LoadAverage().c_str());
    std::fflush(stdout);

    ProtocolFigures f;
    std::string error;
    {
        int argc = 1;
        char* argv[] = {const_cast<char*>(self), nullptr};
        QCoreApplication application(argc, argv);
        if (!MeasureProtocol(f, error)) {
            std::fprintf(stderr, "kvor-perf: %s\n", error.c_str());
            return 3;
        }
    }

    sim::SimConfig config;
    config.baudIndex = 4;
    config.lineSpeed = true;
    config.realtime = true;
    sim::PtyServer paced(config);
    config.lineSpeed = config.realtime = false;
    sim::PtyServer unpaced(config);
    if (!paced.start(&error) || !unpaced.start(&error)) {
        std::fprintf(stderr, "kvor-perf: cannot start the simulated sensor: %s\n", error.c_str());
        return 3;
    }
    const double runSeconds = o.minutes * 60;
    auto p = RunChild({"kvor-perf", "--program", "--paced", paced.slavePath(), "--unpaced",
                       unpaced.slavePath(), "--seconds", Format("%g", runSeconds)},
                      runSeconds);
    if (p.count("failed") || !p.count("unpaced_cps")) {
        std::fprintf(stderr, "kvor-perf: the whole program did not run to its end\n");
        return 3;
    }
    auto num = [&p](const char* key) { return std::atof(p[key].c_str()); };

    const double recorderError = 100 * (f.recorderMeanS / f.recorderIncrementS - 1);
    const double drift = num("rss_final_mb") - num("rss_base_mb");
    // The whole program's RUN beside the reference's on the same line.
    Comparison wholeRun{num("paced_cps"), f.run.reference, f.run.lineLimit};

    std::printf("Qt platform of the whole program: %s\n\n", p["platform"].c_str());
    PrintTable({
        kHeader,
        RateRow("RUN", f.run, "cycles/s", true),
        RateRow("VIDEO", f.video, "profiles/s", true),
        TableRow(f.table, f.tableFrames),
        RateRow("RUN, unpaced line", f.unpacedRun, "cycles/s", false),
        GoalRow(
            Format("recorder, %d × %g s: mean interval", f.recorderSamples, f.recorderIncrementS),
            Format("%.4f s (%+.3f %%)", f.recorderMeanS, recorderError), "within ±0.2 %",
            std::fabs(recorderError) <= 0.2),
        GoalRow("recorder: largest interval", Format("%.4f s", f.recorderLargestS)),
        RateRow("whole program: RUN", wholeRun, "cycles/s", false),
        GoalRow("whole program: CPU, 10 s of RUN", Format("%.1f %%", num("cpu_pct")),
                "≤ 5 % of one core", num("cpu_pct") <= 5),
        GoalRow("whole program: RUN, unpaced line", Format("%.0f cycles/s", num("unpaced_cps")),
                "≥ 3000 cycles/s", num("unpaced_cps") >= 3000),
        GoalRow("whole program: start to window, identified", Format("%.3f s", num("start_s")),
                "≤ 0.4 s", num("start_s") <= 0.4),
        GoalRow(Format("whole program: VmRSS peak, %g s of RUN", runSeconds),
                Format("%.1f MB", num("rss_peak_mb")), "≤ 60 MB", num("rss_peak_mb") <= 60),
        GoalRow(
            Format("whole program: VmRSS drift, %g s to %g s", num("rss_base_at_s"), runSeconds),
            Format("%+.2f MB", drift), "≤ 1 MB over 10 min", drift <= 1),
        GoalRow("review window: 1,000,000 samples opened and drawn",
                Format("%.3f s", num("review_open_s")), "≤ 1 s", num("review_open_s") <= 1),
        GoalRow("review window: zoom, drawn again", Format("%.3f s", num("review_zoom_s")),
                "≤ 0.1 s", num("review_zoom_s") <= 0.1),
        GoalRow("review window: 400,000 samples selected", Format("%.3f s", num("review_select_s")),
                "≤ 0.2 s", num("review_select_s") <= 0.2),
    });
    std::printf("\nload average %s at the end\n", LoadAverage().c_str());
    return 0;
}

} // namespace

} // namespace kvor::perf

int main(int argc, char** argv) {
    using namespace kvor::perf;
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--minutes" && hasValue)
            o.minutes = std::atof(argv[++i]);
        else if (a == "--program")
            o.child = true;
        else if (a == "--paced" && hasValue)
            o.program.pacedDevice = argv[++i];
        else if (a == "--unpaced" && hasValue)
            o.program.unpacedDevice = argv[++i];
        else if (a == "--seconds" && hasValue)
            o.program.runSeconds = std::atof(argv[++i]);
        else if (a == "--start-only")
            o.program.startOnly = true;
        else if (a == "--review-only")
            o.child = o.program.reviewOnly = true;
        else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else {
            Usage(stderr);
            return 2;
        }
    }
    if (o.child) return RunProgramChild(argc, argv, o.program);
    if (o.minutes <= 0) {
        Usage(stderr);
        return 2;
    }
    return Report(o, argv[0]);
}
