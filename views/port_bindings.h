// SPDX-License-Identifier: GPL-3.0-or-later
// The binding of COM numbers to serial devices (by their stable by-id names
// where they have one), kept per user in ports.conf: a replugged USB adapter
// is found again at the next start. The bindings go into the link as they
// are made or read.
#pragma once

#include "link/serial_link.h"

#include <map>
#include <string>

namespace kvor::views {

class PortBindings {
  public:
    // `file` (ports.conf; empty: not kept) is read whenever it is used.
    PortBindings(link::SerialLink& link, const std::string& file) : link_(link), file_(file) {}

    // ports.conf into the link (before the command line's --port N=DEVICE,
    // which wins).
    void load();
    // ports.conf from the bindings, when a choice changed them; false when
    // it cannot be written.
    bool save();
    void bind(int comPort, const std::string& device);
    const std::map<int, std::string>& all() const { return bindings_; }

  private:
    link::SerialLink& link_;
    const std::string& file_;
    std::map<int, std::string> bindings_; // COM number -> device (by-id name)
    bool changed_ = false;                // a binding made since the last save
};

} // namespace kvor::views
