// SPDX-License-Identifier: GPL-3.0-or-later
// kvor-perf, the protocol path: the program's own exchanges, headless, against
// a minimal reference client, both on the simulated sensor behind a
// pseudo-terminal.
//
// The program's side is protocol::Session over link::SerialLink with the Qt
// SerialPort port and the Qt event loop, driven by the functions the buttons
// call (PushRUN, PushVIDEO, WriteLinearisationTable, Record); a timer does
// what STOP does. Its port is wrapped in a RecordingPort that notes the time
// and the bytes of every request written. After each of its turns the
// reference client sends exactly those requests in the same order, with
// blocking write, poll and read on the raw file descriptor: no event loop, no
// framing, no flushes, the least any client has to do. Both rates come from
// the same measure, the time between the requests that start a cycle.
#include "bench/perf.h"

#include "core/frames.h"
#include "link/qt_event_loop.h"
#include "link/qt_serial_port.h"
#include "link/serial_link.h"
#include "protocol/acquisition.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "protocol/recording.h"
#include "protocol/session.h"
#include "protocol/table_write.h"
#include "sim/pty_server.h"

#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kvor::perf {

namespace {

constexpr int kComPort = 1;
constexpr int kBaudIndex = 4; // 115200 baud
constexpr double kBitsPerSecond = 115200;
constexpr double kBitsPerByte = 10; // start bit, 8 data bits, stop bit
// Program and reference take turns, so that a change of the machine's load
// touches both alike: RUN and VIDEO 4 turns of 1.25 s each side, the table
// write 3 whole transfers each side.
constexpr int kRunTurns = 4;
constexpr double kTurnSeconds = 1.25;
constexpr int kTableWrites = 3;
constexpr double kSettleSeconds = 0.05;
constexpr int kReplyTimeoutMs = 1500;
constexpr int kVideoBlockBytes = 128;
const protocol::RecordingSetup kRecorder{0, 0.01, 500, {}};

using Frame = std::array<uint8_t, core::kFrameSize>;

// A request as it went out.
struct Sent {
    double at;
    Frame frame;
};
using SentLog = std::vector<Sent>;

uint16_t CommandOf(const Frame& f) { return core::GetWord(f.data(), 1); }

// What a request puts on the line both ways: itself and its reply, a raw
// block of 64 words for a video block, a frame for every other request here.
int LineBytes(const Frame& f) {
    return core::kFrameSize +
           (CommandOf(f) == core::CMD_VIDEO_BLOCK ? kVideoBlockBytes : core::kFrameSize);
}

// The program's port, noting every request it writes.
class RecordingPort : public link::Port {
  public:
    RecordingPort(std::unique_ptr<link::Port> port, SentLog& log)
        : port_(std::move(port)), log_(log) {}

    int open(const std::string& device, int baudRate) override {
        return port_->open(device, baudRate);
    }
    void close() override { port_->close(); }
    bool isOpen() const override { return port_->isOpen(); }
    int write(const uint8_t* data, int n) override {
        if (n == core::kFrameSize) {
            log_.push_back({Now(), {}});
            std::copy_n(data, n, log_.back().frame.begin());
        }
        return port_->write(data, n);
    }
    int read(uint8_t* data, int n) override { return port_->read(data, n); }
    int bytesWaiting() override { return port_->bytesWaiting(); }
    void setReadThreshold(int bytes) override { port_->setReadThreshold(bytes); }
    void flushInput() override { port_->flushInput(); }
    void flushOutput() override { port_->flushOutput(); }
    void onBytesArrived(std::function<void()> callback) override {
        port_->onBytesArrived(std::move(callback));
    }
    void onDeviceLost(std::function<void()> callback) override {
        port_->onDeviceLost(std::move(callback));
    }

  private:
    std::unique_ptr<link::Port> port_;
    SentLog& log_;
};

// One side's go at an activity: its requests, its thread's CPU time, and
// when it began and ended.
struct Measured {
    SentLog log;
    double cpu = 0, begin = 0, end = 0;
    bool ok = true;
};

// Cycles, the time they took and the bytes they put on the line. A cycle
// starts with a request of the cycle's command and ends when the next starts.
struct Cycles {
    int count = 0;
    double seconds = 0;
    double bytes = 0;
    double rate() const { return seconds > 0 ? count / seconds : 0; }
    Cycles& operator+=(const Cycles& o) {
        count += o.count, seconds += o.seconds, bytes += o.bytes;
        return *this;
    }
};

Cycles CyclesOf(const SentLog& log, uint16_t command) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < log.size(); ++i)
        if (CommandOf(log[i].frame) == command) starts.push_back(i);
    Cycles c;
    if (starts.size() < 2) return c;
    c.count = int(starts.size()) - 1;
    c.seconds = log[starts.back()].at - log[starts.front()].at;
    for (size_t i = starts.front(); i < starts.back(); ++i) c.bytes += LineBytes(log[i].frame);
    return c;
}

// A whole transfer is one cycle: from its first request to its last reply.
Cycles TransferOf(const Measured& m) {
    if (m.log.empty()) return {};
    Cycles c{1, m.end - m.log.front().at, 0};
    for (const Sent& s : m.log) c.bytes += LineBytes(s.frame);
    return c;
}

// CPU time per cycle in µs, and over wall time in % of one core, of one
// side's runs at its rate.
std::pair<double, double> CpuOf(const std::vector<Measured>& runs, double rate) {
    double cpu = 0, wall = 0;
    for (const Measured& m : runs) cpu += m.cpu, wall += m.end - m.begin;
    return {1e6 * cpu / (wall * rate), 100 * cpu / wall};
}

Comparison Compare(const Cycles& program, const Cycles& reference,
                   const std::vector<Measured>& programRuns,
                   const std::vector<Measured>& referenceRuns) {
    Comparison c;
    c.program = program.rate();
    c.reference = reference.rate();
    c.lineLimit = reference.count * kBitsPerSecond / (reference.bytes * kBitsPerByte);
    std::tie(c.cpuPerCycleUs, c.cpuOfOneCorePct) = CpuOf(programRuns, c.program);
    c.referenceCpuPerCycleUs = CpuOf(referenceRuns, c.reference).first;
    return c;
}

// --- The reference client ------------------------------------------------------

int OpenRaw(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    ::tcsetattr(fd, TCSANOW, &tio);
    ::tcflush(fd, TCIOFLUSH);
    return fd;
}

bool ReadFully(int fd, uint8_t* buf, int n) {
    for (int got = 0; got < n;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kReplyTimeoutMs) <= 0) return false;
        const ssize_t r = ::read(fd, buf + got, size_t(n - got));
        if (r <= 0) return false;
        got += int(r);
    }
    return true;
}

// Sends the requests of `script` in order, each once the whole reply to the
// one before is in, from the start again when through, until `seconds` have
// passed (0: once through).
Measured Replay(const std::string& device, const SentLog& script, double seconds) {
    Measured m;
    const int fd = OpenRaw(device);
    if (fd < 0 || script.empty()) return {{}, 0, 0, 0, false};
    uint8_t reply[kVideoBlockBytes];
    const double cpu0 = ThreadCpuSeconds();
    m.begin = Now();
    for (size_t i = 0; m.ok && (seconds > 0 ? Now() - m.begin < seconds : i < script.size()); ++i) {
        const Frame& f = script[i % script.size()].frame;
        m.log.push_back({Now(), f});
        m.ok = ::write(fd, f.data(), f.size()) == ssize_t(f.size()) &&
               ReadFully(fd, reply, LineBytes(f) - core::kFrameSize);
    }
    m.end = Now();
    m.cpu = ThreadCpuSeconds() - cpu0;
    ::close(fd);
    return m;
}

// --- The program's side --------------------------------------------------------

sim::SimConfig SensorConfig(bool paced) {
    sim::SimConfig config;
    config.baudIndex = kBaudIndex;
    config.lineSpeed = paced;
    config.realtime = paced; // the sensor keeps the line's pace on a busy machine
    return config;
}

// A session on the Qt SerialPort port, wrapped to note the requests, and the
// Qt event loop, connected to a simulated sensor of its own.
class ProgramSide {
  public:
    explicit ProgramSide(bool paced)
        : server_(SensorConfig(paced)),
          link_([this] { return std::make_unique<RecordingPort>(link::MakeQtSerialPort(), log_); }),
          session_(link_, loop_) {}

    protocol::Session& session() { return session_; }
    const std::string& device() const { return server_.slavePath(); }

    // Starts the sensor, opens the port and runs the connect sequence.
    bool connect(std::string& error) {
        if (!server_.start(&error)) return false;
        link_.mapComPort(kComPort, server_.slavePath());
        if (protocol::OpenSerialPort(session_, kComPort, kBaudIndex) < 0) {
            error = "cannot open " + server_.slavePath() + ": " + session_.statusText;
            return false;
        }
        protocol::ConnectSequence(session_);
        if (session_.identity.hardwareFamily == 0) {
            error = "the simulated sensor was not identified: " + session_.statusText;
            return false;
        }
        return true;
    }

    // Runs `activity` with the port open and the log cleared; `done` is the
    // status text of a good end (empty: any).
    Measured measure(const std::function<void()>& activity, const std::string& done = {}) {
        Measured m;
        m.ok = protocol::OpenSerialPort(session_, kComPort, kBaudIndex) >= 0;
        log_.clear();
        const double cpu0 = ThreadCpuSeconds();
        m.begin = Now();
        if (m.ok) activity();
        m.end = Now();
        m.cpu = ThreadCpuSeconds() - cpu0;
        m.log = std::move(log_);
        m.ok = m.ok && (done.empty() || session_.statusText == done);
        // A reply still on its way is taken in and dropped; then the port is
        // the reference client's.
        loop_.waitForEvents(loop_.timer() + kSettleSeconds);
        session_.channel.flushBoth();
        link_.CloseCom();
        return m;
    }

    // A run of PushRUN or PushVIDEO that a timer stops as STOP does.
    Measured runFor(void (*push)(protocol::Session&), double seconds) {
        return measure([&] {
            QObject scope; // the timer goes with the run
            QTimer::singleShot(int(seconds * 1000), &scope,
                               [this] { protocol::PushSTOP(session_); });
            push(session_);
        });
    }

  private:
    sim::PtyServer server_;
    SentLog log_;
    link::SerialLink link_;
    link::QtEventLoop loop_;
    protocol::Session session_;
};

// The program's side and the reference, `turns` times by turns: the
// reference sends what the program has just sent.
Comparison ByTurns(int turns, const std::function<Measured()>& program,
                   const std::function<Measured(const SentLog&)>& reference,
                   const std::function<Cycles(const Measured&)>& cycles, bool& ok) {
    Cycles programCycles, referenceCycles;
    std::vector<Measured> programRuns, referenceRuns;
    for (int turn = 0; ok && turn < turns; ++turn) {
        programRuns.push_back(program());
        referenceRuns.push_back(reference(programRuns.back().log));
        ok = programRuns.back().ok && referenceRuns.back().ok;
        programCycles += cycles(programRuns.back());
        referenceCycles += cycles(referenceRuns.back());
    }
    return Compare(programCycles, referenceCycles, programRuns, referenceRuns);
}

// RUN or VIDEO, a cycle from one measurement request to the next.
Comparison CompareRuns(ProgramSide& side, void (*push)(protocol::Session&), bool& ok) {
    return ByTurns(
        kRunTurns, [&] { return side.runFor(push, kTurnSeconds); },
        [&](const SentLog& log) { return Replay(side.device(), log, kTurnSeconds); },
        [](const Measured& m) { return CyclesOf(m.log, core::CMD_MEASURE); }, ok);
}

} // namespace

bool MeasureProtocol(ProtocolFigures& f, std::string& error) {
    bool ok = true;
    {
        ProgramSide paced(true);
        if (!paced.connect(error)) return false;
        protocol::Session& s = paced.session();
        f.run = CompareRuns(paced, protocol::PushRUN, ok);
        f.video = CompareRuns(paced, protocol::PushVIDEO, ok);

        const int values = protocol::TableValueCount(s.identity);
        for (int i = 0; i < values; ++i) s.linearisationTable[size_t(i)] = uint16_t(i);
        f.table = ByTurns(
            kTableWrites,
            [&] {
                Measured m = paced.measure([&] { protocol::WriteLinearisationTable(s); },
                                           "X-FLASH Data successfully written!");
                f.tableFrames = int(m.log.size());
                return m;
            },
            [&](const SentLog& log) { return Replay(paced.device(), log, 0); }, TransferOf, ok);

        QTemporaryDir dir;
        protocol::RecordingSetup setup = kRecorder;
        setup.path = (dir.path() + "/RECORD.DAT").toStdString();
        const Measured rec = paced.measure([&] { protocol::Record(s, setup); },
                                           "Data-Recorder completed successfully!");
        ok = ok && rec.ok && rec.log.size() >= 2;
        for (size_t i = 1; ok && i < rec.log.size(); ++i)
            f.recorderLargestS = std::max(f.recorderLargestS, rec.log[i].at - rec.log[i - 1].at);
        if (ok)
            f.recorderMeanS = (rec.log.back().at - rec.log.front().at) / double(rec.log.size() - 1);
        f.recorderIncrementS = setup.increment;
        f.recorderSamples = int(rec.log.size());
    }
    if (!ok) {
        error = "an exchange with the paced simulated sensor failed";
        return false;
    }
    ProgramSide unpaced(false);
    if (!unpaced.connect(error)) return false;
    f.unpacedRun = CompareRuns(unpaced, protocol::PushRUN, ok);
    f.unpacedRun.lineLimit = 0; // the pseudo-terminal's own pace
    if (!ok) error = "an exchange with the unpaced simulated sensor failed";
    return ok;
}

} // namespace kvor::perf
