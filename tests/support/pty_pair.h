// SPDX-License-Identifier: GPL-3.0-or-later
// A pseudo-terminal pair for tests: the program opens the slave path like a
// serial port; the test plays the far side on the master.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

class PtyPair {
  public:
    PtyPair() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        path_ = ptsname(master_);
        termios t{};
        tcgetattr(master_, &t);
        cfmakeraw(&t);
        tcsetattr(master_, TCSANOW, &t);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() { closeMaster(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0 && !path_.empty(); }
    const std::string& path() const { return path_; }
    int master() const { return master_; }

    void send(const std::vector<uint8_t>& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) done += size_t(n);
        }
    }

    // What the program has written so far (waits up to timeoutMs for the first byte).
    std::vector<uint8_t> receive(int timeoutMs = 0) {
        std::vector<uint8_t> out;
        pollfd p{master_, POLLIN, 0};
        if (timeoutMs > 0) poll(&p, 1, timeoutMs);
        uint8_t buf[4096];
        for (;;) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    speed_t speed() const {
        termios t{};
        tcgetattr(master_, &t);
        return cfgetospeed(&t);
    }
    termios attributes() const {
        termios t{};
        tcgetattr(master_, &t);
        return t;
    }

  private:
    int master_ = -1;
    std::string path_;
};
