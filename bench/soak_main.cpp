// SPDX-License-Identifier: GPL-3.0-or-later
// kvor-soak [--minutes M] [--seed S] [--verbose]
//
// Runs the program against the simulated sensor for M minutes (default 30):
// RUN, VIDEO and recordings with random faults, in a child process. The
// parent restarts the child when it dies (a crash), kills it when it stops
// making progress (a hang), samples its resident memory every second and
// prints a summary. Exit status 0 when there was no crash and no hang and the
// memory grew by less than 5 MB from the end of the first minute to the end.
#include "bench/soak.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace kvor::soak;

namespace {

constexpr double kDriftLimitMb = 5.0;    // MB of 10^6 bytes
constexpr double kBaselineSeconds = 60;  // the end of the first minute ...
// Measured from ChildRun::lastProgress, which moves only when the child's activity count changes.
// One activity that takes longer than this therefore counts as a hang, even if the child still
// writes lines meanwhile.
constexpr double kStallSeconds = 120;    // no activity finished for this long: a hang
constexpr double kOverrunSeconds = 60;   // still running this long after its time: a hang
constexpr double kMinRestartSeconds = 5; // a crash with less time left ends the soak

// The handler does no more than set this flag. run() looks at it on every turn of its loops and
// does the killing and reporting there, outside the signal context.
volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

// Monotonic, so that setting the wall clock during a long soak neither fakes a stall nor moves the
// end of the run.
double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Resident memory of the process in kB (of 1024 bytes), 0 when gone.
long ResidentKb(pid_t pid) {
    // A process that has ended but was not waited for yet has no VmRSS line, so it gives 0 too;
    // run() drops such samples. The number is parsed from behind the six characters of "VmRSS:",
    // past the blanks and up to the unit.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// With the limit of 5 MB, a growth of 4882 kB (4.999168 MB) still passes and 4883 kB (5.000192 MB)
// fails.
double Mb(long kb) { return double(kb) * 1024.0 / 1e6; }

std::string Machine() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, model;
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0) {
            // Skips the colon and the one blank after it.
            model = line.substr(line.find(':') + 2);
            break;
        }
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return (model.empty() ? std::string("unknown CPU") : model) + ", " + std::to_string(cores) +
           " cores";
}

struct Options {
    double minutes = 30;
    std::uint32_t seed = 0;
    bool verbose = false;
};

// One child from start to end.
struct ChildRun {
    pid_t pid = -1;
    int fd = -1;
    double started = 0;
    std::string pending; // a line not yet complete
    // The child reports running totals, so each report replaces the one before. reap() adds the
    // last one to total_ once; adding every report would count the same work repeatedly.
    Counts counts;
    std::int64_t lastActivities = 0;
    double lastProgress = 0;
    std::deque<std::string> recent; // the last activities, for a crash report
};

struct Memory {
    long baselineKb = 0, peakKb = 0, finalKb = 0;
    // Negative until the baseline is taken; growth is not judged while it is.
    double baselineAt = -1; // seconds after the first child started
};

// Owns one child at a time. run() calls spawn(), then loops over readLines(), memory samples and
// the hang checks until reap() reports the end, and starts the next child if enough time is left.
// child_ describes the current child only and is reset by spawn(); total_, mem_, the counters and
// failures_ span all children and feed summary().
class Supervisor {
  public:
    Supervisor(Options o, std::string self) : o_(o), self_(std::move(self)) {}
    int run();

  private:
    bool spawn(double seconds, std::uint32_t seed);
    void readLines();
    void take(const std::string& line);
    // Waits for the child; true when it has ended.
    bool reap(bool block);
    void summary(double elapsed) const;

    Options o_;
    std::string self_;
    ChildRun child_;
    Counts total_;
    Memory mem_;
    int crashes_ = 0, hangs_ = 0, children_ = 0;
    bool killedForHang_ = false;
    std::vector<std::string> failures_;
};

// Starts this same program again with --child and the write end of a pipe as --fd. False means
// that no child was started and child_ is unchanged.
bool Supervisor::spawn(double seconds, std::uint32_t seed) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // The child only writes; the parent keeps the read end.
        close(fds[0]);
        const std::string secs = std::to_string(seconds), fd = std::to_string(fds[1]),
                          sd = std::to_string(seed);
        std::vector<const char*> args = {self_.c_str(), "--child",  "--seconds", secs.c_str(),
                                         "--fd",        fd.c_str(), "--seed",    sd.c_str()};
        if (o_.verbose) args.push_back("--verbose");
        args.push_back(nullptr);
        // This link leads to the running binary even if its file was renamed or replaced since the
        // start; self_ serves only as the name in argv[0].
        execv("/proc/self/exe", const_cast<char* const*>(args.data()));
        std::perror("kvor-soak: exec");
        // _exit, because exit() would run the parent's exit handlers and flush copies of its stdio
        // buffers in the forked process. reap() then reports exit status 127 as a crash.
        _exit(127);
    }
    // With this copy closed the child holds the write end, so its death hangs up the pipe and
    // wakes poll() in run() at once.
    close(fds[1]);
    // readLines() reads until nothing is left. On a blocking pipe that would wait for a silent
    // child, and the hang check would not get its turn.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    child_ = ChildRun{};
    child_.pid = pid;
    child_.fd = fds[0];
    // The start counts as progress, so the first activity gets the full stall time as well.
    child_.started = child_.lastProgress = Now();
    killedForHang_ = false;
    ++children_;
    return true;
}

// Handles one complete line: "A " and a text names an activity, anything else is tried as a
// counter report and ignored if it does not parse.
void Supervisor::take(const std::string& line) {
    if (line.rfind("A ", 0) == 0) {
        child_.recent.push_back(line.substr(2));
        // Only the newest eight are kept, oldest first, so a long soak does not grow the parent.
        if (child_.recent.size() > 8) child_.recent.pop_front();
        return;
    }
    if (const auto c = Counts::parse(line)) {
        child_.counts = *c;
        // A report with the same activity count is no progress, so a child that keeps reporting
        // while it is stuck still runs into kStallSeconds.
        if (c->activities() != child_.lastActivities) {
            child_.lastActivities = c->activities();
            child_.lastProgress = Now();
        }
    }
}

void Supervisor::readLines() {
    char buf[4096];
    for (;;) {
        const ssize_t n = read(child_.fd, buf, sizeof buf);
        if (n <= 0) break;
        child_.pending.append(buf, size_t(n));
    }
    // Reads do not end at line ends. Of "A x\nA" the first line is taken and the "A" stays in
    // pending until the rest arrives.
    size_t eol;
    while ((eol = child_.pending.find('\n')) != std::string::npos) {
        take(child_.pending.substr(0, eol));
        child_.pending.erase(0, eol + 1);
    }
}

bool Supervisor::reap(bool block) {
    int status = 0;
    const pid_t r = waitpid(child_.pid, &status, block ? 0 : WNOHANG);
    // Still running, with WNOHANG; nothing has been counted yet, so the call can be repeated.
    if (r != child_.pid) return false;
    // The pipe may still hold what the child wrote just before it ended. It has to be read before
    // the close, or the last counts and activities would be missing from the totals and the
    // failure report.
    readLines();
    close(child_.fd);
    total_ += child_.counts;
    std::string why;
    // Tested first, because the SIGKILL sent for a hang also shows up as a death by signal. A
    // signal death after an interrupt is not a crash: run() sends SIGTERM itself then.
    if (killedForHang_) {
        ++hangs_;
        why = "hang (no progress, killed)";
    } else if (WIFSIGNALED(status) && !interrupted) {
        ++crashes_;
        why = std::string("crash: signal ") + std::to_string(WTERMSIG(status)) + " (" +
              strsignal(WTERMSIG(status)) + ")" + (WCOREDUMP(status) ? ", core dumped" : "");
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        ++crashes_;
        why = "crash: exit status " + std::to_string(WEXITSTATUS(status));
    }
    // An exit with status 0 leaves no reason and is no failure, even before the time is up; run()
    // then starts another child.
    if (!why.empty()) {
        std::ostringstream out;
        out << "child " << children_ << " (pid " << child_.pid << ") after "
            << int(Now() - child_.started) << " s: " << why << "; last activities:";
        for (const std::string& a : child_.recent) out << "\n      " << a;
        failures_.push_back(out.str());
        std::fprintf(stderr, "kvor-soak: %s\n", out.str().c_str());
    }
    child_.pid = -1;
    return true;
}

int Supervisor::run() {
    const double start = Now();
    const double duration = o_.minutes * 60;
    const double end = start + duration;
    // The baseline: the end of the first minute, or a quarter of a short run.
    const double baselineAt = std::min(kBaselineSeconds, duration / 4);
    // Seed 0 means one taken from the clock. The value is printed and each child gets the next
    // one, so passing the printed seed repeats the same sequence of child seeds.
    std::uint32_t seed = o_.seed ? o_.seed : std::uint32_t(time(nullptr));
    std::printf("kvor-soak: %.1f min, seed %u, %s\n", o_.minutes, seed, Machine().c_str());
    std::fflush(stdout);

    while (!interrupted && Now() < end - 1) {
        if (!spawn(end - Now(), seed++)) {
            std::perror("kvor-soak: cannot start the child");
            return 3;
        }
        double nextSample = Now();
        bool ended = false;
        // The next full minute since the start, also after a restart: a child started at 130 s
        // gets its first progress line at 180 s.
        double nextProgress = std::max(Now(), start + 60 * (1 + int((Now() - start) / 60)));
        while (!ended) {
            pollfd p{child_.fd, POLLIN, 0};
            // Sleeps until the next sample is due, at most one second; data from the child, its
            // end or a signal wakes it earlier.
            const int wait = std::max(0, int((nextSample - Now()) * 1000));
            poll(&p, 1, std::min(wait, 1000));
            readLines();
            const double now = Now();
            if (now >= nextSample) {
                // Steps from the due time and not from now, so that late wake-ups do not add up.
                nextSample += 1;
                if (const long kb = ResidentKb(child_.pid); kb > 0) {
                    mem_.peakKb = std::max(mem_.peakKb, kb);
                    mem_.finalKb = kb;
                    // Taken once, from the first usable sample at or after the mark, and kept
                    // across restarts.
                    if (mem_.baselineAt < 0 && now - start >= baselineAt) {
                        mem_.baselineKb = kb;
                        mem_.baselineAt = now - start;
                    }
                }
            }
            if (now >= nextProgress) {
                nextProgress += 60;
                std::fprintf(
                    stderr, "kvor-soak: %3.0f min: %lld frames, RSS %.1f MB\n", (now - start) / 60,
                    (long long)(total_.frames() + child_.counts.frames()), Mb(mem_.finalKb));
            }
            // Repeated on each turn until the child is gone. One that does not react still meets
            // the limits below and is killed.
            if (interrupted) kill(child_.pid, SIGTERM);
            const bool stalled = now - child_.lastProgress > kStallSeconds;
            const bool overrun = now > end + kOverrunSeconds;
            if ((stalled || overrun) && !killedForHang_) {
                // Sends the kill only once and tells reap() to count a hang.
                killedForHang_ = true;
                kill(child_.pid, SIGKILL);
            }
            ended = reap(false);
        }
        // Applies after a normal end as well as after a crash.
        if (end - Now() < kMinRestartSeconds) break;
    }
    summary(Now() - start);
    // Without a baseline the difference would be the whole resident size, so growth counts only
    // when one was taken.
    const bool leak = mem_.baselineAt >= 0 && Mb(mem_.finalKb - mem_.baselineKb) >= kDriftLimitMb;
    if (interrupted) return 130;
    return crashes_ || hangs_ || leak ? 1 : 0;
}

void Supervisor::summary(double elapsed) const {
    const Counts& c = total_;
    const double drift = Mb(mem_.finalKb - mem_.baselineKb);
    const bool leak = mem_.baselineAt >= 0 && drift >= kDriftLimitMb;
    std::printf("\n");
    std::printf("  run time        %.0f s%s, %d child process%s\n", elapsed,
                interrupted ? " (interrupted)" : "", children_, children_ == 1 ? "" : "es");
    std::printf("  crashes         %d\n", crashes_);
    std::printf("  hangs           %d\n", hangs_);
    std::printf("  activities      %lld: RUN %lld, VIDEO %lld, recordings mode 0 %lld, mode 1 "
                "%lld\n",
                (long long)c.activities(), (long long)c.runs, (long long)c.videos,
                (long long)c.polledRecordings, (long long)c.triggeredRecordings);
    std::printf("  faults          %lld switches; %lld loops ended by a time-out; %lld connect "
                "sequences, %lld without success\n",
                (long long)c.faultSwitches, (long long)c.timeouts, (long long)c.reconnects,
                (long long)c.reconnectFailures);
    std::printf("  frames          %lld: %lld measurements, %lld video profiles, %lld recorder "
                "samples (sensor took %lld requests)\n",
                (long long)c.frames(), (long long)c.measurements, (long long)c.videoProfiles,
                (long long)c.samples, (long long)c.sensorFrames);
    if (mem_.baselineAt >= 0)
        std::printf("  RSS baseline    %.1f MB (at %.0f s)\n", Mb(mem_.baselineKb),
                    mem_.baselineAt);
    else
        std::printf("  RSS baseline    none (the run ended before it)\n");
    std::printf("  RSS peak        %.1f MB\n", Mb(mem_.peakKb));
    std::printf("  RSS final       %.1f MB\n", Mb(mem_.finalKb));
    std::printf("  RSS drift       %+.2f MB (limit %.0f MB)%s\n", drift, kDriftLimitMb,
                crashes_ ? " across restarts" : "");
    for (const std::string& f : failures_) std::printf("  failure         %s\n", f.c_str());
    std::printf("  result          %s\n", interrupted                  ? "INTERRUPTED"
                                          : crashes_ || hangs_ || leak ? "FAIL"
                                                                       : "PASS");
    std::fflush(stdout);
}

void Usage(FILE* to) {
    std::fputs("usage: kvor-soak [--minutes M] [--seed S] [--verbose]\n"
               "  RUN, VIDEO and recordings with random faults against the simulated sensor\n"
               "  for M minutes (default 30); reports crashes, resident memory and frames.\n",
               to);
}

} // namespace

int main(int argc, char** argv) {
    // A tool, not the program: without a display of its own it runs offscreen.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    Options o;
    ChildOptions child;
    bool isChild = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that lacks its value matches no branch below and ends in the usage text.
        const bool hasValue = i + 1 < argc;
        if (a == "--child")
            isChild = true;
        else if (a == "--verbose")
            o.verbose = child.verbose = true;
        else if (a == "--minutes" && hasValue)
            o.minutes = std::atof(argv[++i]);
        else if (a == "--seed" && hasValue)
            o.seed = child.seed = std::uint32_t(std::atol(argv[++i]));
        else if (a == "--seconds" && hasValue)
            child.seconds = std::atof(argv[++i]);
        else if (a == "--fd" && hasValue)
            child.reportFd = std::atoi(argv[++i]);
        else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else {
            Usage(stderr);
            return 2;
        }
    }
    // Has to come before the signal handlers are set: the child does not use the supervisor's
    // flag.
    if (isChild) return RunChild(argc, argv, child);
    // Catches text that is no number as well, which atof() turns into 0.
    if (o.minutes <= 0) {
        Usage(stderr);
        return 2;
    }
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    char self[4096];
    // readlink() writes no terminating zero; one byte is left free for it.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 3;
    self[n] = 0;
    return Supervisor(o, self).run();
}
