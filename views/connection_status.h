// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says about the link besides the status line: the title
// names the sensor, the device and the rate (or says there is none), and the
// hint line beside the status line says in plain words what a terse status
// text means and what to try, or why the port did not open.
#pragma once

#include "protocol/session.h"
#include "views/forms.h"

#include <string>

namespace kvor::views {

// The plain-words hint for a status text; empty when the text says enough.
std::string HintFor(const std::string& statusText);

class ConnectionStatus {
  public:
    ConnectionStatus(const protocol::Session& session, Forms& forms);

    // A status text was shown: its hint replaces the last one.
    void statusShown(const std::string& text);
    // The port did not open: why, in the hint line.
    void portOpenFailed(const std::string& why);
    void sequenceStarted();
    void sequenceEnded(bool sensorKnown);
    // The title from the link's state now.
    void refreshTitle();
    std::string title() const;

  private:
    const protocol::Session& s_;
    Forms& forms_;
    bool sensorKnown_ = false;
    bool connecting_ = false;
};

} // namespace kvor::views
