// SPDX-License-Identifier: GPL-3.0-or-later
// Serves a SensorModel on a pseudo-terminal. The program under test opens the
// slave side by its path like any serial port; the server answers on the master
// side from a thread of its own, optionally at the pace of the real line.
#pragma once

#include "sim/sensor_model.h"
#include "sim/sim_config.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvor::sim {

class PtyServer {
  public:
    explicit PtyServer(SimConfig config = {});
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Opens the pseudo-terminal and starts serving. On failure returns false and,
    // when `error` is given, says why. A server starts once.
    bool start(std::string* error = nullptr);
    // Stops serving and closes the pseudo-terminal; waits for the thread.
    void stop();

    // Path of the slave side, for QSerialPort::setPortName() or open().
    const std::string& slavePath() const { return slavePath_; }
    // False once stopped, or once the port vanished on purpose (fault option).
    bool running() const { return running_; }
    // Baud index the emulated line runs at now (changes with command 190).
    int baudIndex() const { return lineBaud_; }

    // Frame log, called on the server thread. Set it before start().
    void setTrace(TraceFn trace);
    // Runs `fn` on the model while the server is held still (inspect or change it).
    void withModel(const std::function<void(SensorModel&)>& fn);

  private:
    struct RxByte {
        std::uint8_t value;
        SimTime due; // when the byte has fully arrived at the sensor
    };
    struct TxItem {
        std::vector<std::uint8_t> bytes;
        SimTime start{0};
        SimTime byteTime{0}; // 0: all bytes at once
        std::size_t sent = 0;
        int baudIndexAfter = -1;
        bool closeAfter = false;
        std::size_t dueBy(SimTime now) const;
        SimTime nextDue() const { return start + byteTime * static_cast<long>(sent + 1); }
    };

    void run();
    SimTime elapsed() const;
    void feedDueInput(SimTime now);
    void schedule(std::vector<Output> outputs, SimTime base);
    bool writeDueOutput(SimTime now);
    void waitForActivity();
    void readInput();
    bool clientSpeedMatches() const;
    void letClientReadLastReply() const;
    void traceNote(std::string_view note);
    void closePort();
    void wake();

    SimConfig config_;
    std::mutex mutex_; // guards model_
    SensorModel model_;
    TraceFn trace_;

    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{false};
    std::atomic<int> lineBaud_{1};
    bool started_ = false;

    int masterFd_ = -1;
    int slaveFd_ = -1; // kept open so the master never sees a hang-up between clients
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::string slavePath_;
    std::chrono::steady_clock::time_point start_;

    std::deque<RxByte> rx_;
    SimTime rxFree_{0}; // when the incoming line is free for the next byte
    std::deque<TxItem> tx_;
    SimTime txFree_{0}; // when the outgoing line is free for the next reply
    int txBaud_ = 1;    // rate for the next reply scheduled
    SimTime masterQuietUntil_{0};
};

} // namespace kvor::sim
