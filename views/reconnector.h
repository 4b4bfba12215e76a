// SPDX-License-Identifier: GPL-3.0-or-later
// Reconnection after an unplug: when the open port's device vanishes, the
// program watches for the same device (its by-id name, or the same path) to
// come back, then opens it again at the same rate and runs the connect
// sequence, saying so on the status line. A RUN or VIDEO that the loss ended
// is not started again.
#pragma once

#include "protocol/session.h"

#include <QTimer>

#include <string>

namespace kvor::views {

class Reconnector {
  public:
    explicit Reconnector(protocol::Session& session);

    bool enabled = true; // service.conf: reconnect=false turns it off
    // The port was lost: watch for its device.
    void portLost();
    // Another port was chosen meanwhile: stop watching.
    void stop();
    bool watching() const { return watch_.isActive(); }
    // One look at the device (the timer's work; tests call it directly).
    void look();

    static constexpr int kIntervalMs = 500;

  private:
    protocol::Session& s_;
    QTimer watch_;
    std::string device_;
    int comPort_ = 1, baudIndex_ = 1;
    bool seenGone_ = false;
};

} // namespace kvor::views
