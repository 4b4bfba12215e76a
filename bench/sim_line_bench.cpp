// SPDX-License-Identifier: GPL-3.0-or-later
// How closely the simulated sensor keeps the pace of a real line: measurement
// request/reply cycles over the pseudo-terminal with line emulation on, against
// the time the 72 bytes of a cycle take on the wire. Target: 100% to 105%.
#include "sim/pty_server.h"
#include "sim/sensor_model.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <termios.h>
#include <unistd.h>

using namespace kvor::sim;

namespace {

constexpr int kCycles = 1000;

int openRaw(const std::string& path, speed_t speed) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

bool readFrame(int fd, std::uint8_t* buf) {
    std::size_t got = 0;
    while (got < kFrameBytes) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1500) <= 0) return false;
        const ssize_t n = ::read(fd, buf + got, kFrameBytes - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Raises the calling thread to real-time priority while alive, when permitted,
// so that a busy machine disturbs the measurement less.
class RealtimeScope {
  public:
    RealtimeScope() {
        sched_param param{};
        param.sched_priority = 10;
        raised_ = pthread_getschedparam(pthread_self(), &oldPolicy_, &oldParam_) == 0 &&
                  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    }
    ~RealtimeScope() {
        if (raised_) pthread_setschedparam(pthread_self(), oldPolicy_, &oldParam_);
    }
    RealtimeScope(const RealtimeScope&) = delete;
    RealtimeScope& operator=(const RealtimeScope&) = delete;
    bool raised() const { return raised_; }

  private:
    bool raised_ = false;
    int oldPolicy_ = SCHED_OTHER;
    sched_param oldParam_{};
};

// One iteration = one request/reply cycle of command 8 over the pty. Returns the
// seconds the cycles took.
double runCycles(benchmark::State& state, bool lineSpeed, int baudIndex, speed_t speed) {
    SimConfig config;
    config.lineSpeed = lineSpeed;
    config.baudIndex = baudIndex;
    config.realtime = lineSpeed;
    RealtimeScope realtime;
    state.counters["realtime"] = realtime.raised() ? 1 : 0;
    PtyServer server(config);
    std::string error;
    if (!server.start(&error)) {
        state.SkipWithError(error.c_str());
        return 0;
    }
    const int fd = openRaw(server.slavePath(), speed);
    if (fd < 0) {
        state.SkipWithError("cannot open the slave side");
        return 0;
    }
    const Frame req = commandFrame(cmd::Measure, 0);
    std::uint8_t reply[kFrameBytes];
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (::write(fd, req.data(), req.size()) != static_cast<ssize_t>(req.size()) ||
            !readFrame(fd, reply)) {
            state.SkipWithError("no reply");
            break;
        }
    }
    const auto end = std::chrono::steady_clock::now();
    ::close(fd);
    return std::chrono::duration<double>(end - start).count();
}

void BM_PacedMeasurementCycle115200(benchmark::State& state) {
    const double elapsed = runCycles(state, true, 4, B115200);
    // Each cycle puts 36 + 36 bytes of 10 bits on the line.
    const double lineSeconds =
        static_cast<double>(state.iterations()) * 2 * kFrameBytes * 10 / 115200.0;
    state.counters["line_pct"] = 100.0 * elapsed / lineSeconds;
}
BENCHMARK(BM_PacedMeasurementCycle115200)
    ->Iterations(kCycles)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_UnpacedMeasurementCycle(benchmark::State& state) { runCycles(state, false, 1, B19200); }
BENCHMARK(BM_UnpacedMeasurementCycle)
    ->Iterations(kCycles)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ModelMeasurementFrame(benchmark::State& state) {
    SensorModel model;
    const Frame req = commandFrame(cmd::Measure, 0);
    SimTime t{0};
    for (auto _ : state) {
        model.receive(req, t += std::chrono::milliseconds(1));
        benchmark::DoNotOptimize(model.takeOutput());
    }
}
BENCHMARK(BM_ModelMeasurementFrame);

} // namespace

BENCHMARK_MAIN();
