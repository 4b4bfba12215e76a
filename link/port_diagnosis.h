// SPDX-License-Identifier: GPL-3.0-or-later
// Why a device cannot be opened, in words a technician can act on: it is not
// there, it is no serial port, or this user may not use it (and which group
// to join).
#pragma once

#include <string>

namespace kvor::link {

// A device another program holds: busy, or locked by another of ours.
inline constexpr const char* kInUseText = "in use by another program";

struct OpenFailure {
    std::string cause; // "no such device", "permission denied", ...
    std::string hint;  // what to do about it; may be empty
    bool permission = false;
};

// Looks at the device; opens it for a moment (non-blocking) to tell a busy
// device from a forbidden one.
OpenFailure DiagnoseOpenFailure(const std::string& device);

} // namespace kvor::link
