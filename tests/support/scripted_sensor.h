// SPDX-License-Identifier: GPL-3.0-or-later
// A far side for tests that need replies the simulated sensor never gives:
// every 36-byte command frame that arrives is handed to a script, whose
// answer bytes go back at once.
#pragma once

#include "pty_pair.h"

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class ScriptedSensor {
  public:
    using Frame = std::array<uint8_t, 36>;
    using Script = std::function<std::vector<uint8_t>(const Frame&)>;

    explicit ScriptedSensor(Script script) : script_(std::move(script)) {
        thread_ = std::thread([this] { run(); });
    }
    ~ScriptedSensor() {
        stop_ = true;
        thread_.join();
    }
    const std::string& path() const { return pty_.path(); }
    // Sends bytes now; for scripts that answer in several parts.
    void send(const std::vector<uint8_t>& bytes) { pty_.send(bytes); }
    std::vector<uint16_t> commands() {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }
    std::vector<Frame> frames() {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }
    speed_t speed() const { return pty_.speed(); }

    // A response frame: sync, reply code, then words 2..17.
    static std::vector<uint8_t> Reply(uint16_t code, std::vector<uint16_t> words = {},
                                      uint16_t word0 = 85) {
        std::vector<uint8_t> f(36, 0);
        f[0] = uint8_t(word0 >> 8);
        f[1] = uint8_t(word0);
        f[2] = uint8_t(code >> 8);
        f[3] = uint8_t(code);
        for (size_t i = 0; i < words.size() && i < 16; ++i) {
            f[4 + 2 * i] = uint8_t(words[i] >> 8);
            f[5 + 2 * i] = uint8_t(words[i]);
        }
        return f;
    }

  private:
    void run() {
        std::vector<uint8_t> pending;
        while (!stop_) {
            std::vector<uint8_t> got = pty_.receive(5);
            pending.insert(pending.end(), got.begin(), got.end());
            while (pending.size() >= 36) {
                Frame f;
                std::copy(pending.begin(), pending.begin() + 36, f.begin());
                pending.erase(pending.begin(), pending.begin() + 36);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    commands_.push_back(uint16_t(f[2] << 8 | f[3]));
                    frames_.push_back(f);
                }
                const std::vector<uint8_t> reply = script_(f);
                if (!reply.empty()) pty_.send(reply);
            }
        }
    }

    PtyPair pty_;
    Script script_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<uint16_t> commands_;
    std::vector<Frame> frames_;
    std::thread thread_;
};
