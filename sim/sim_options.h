// SPDX-License-Identifier: GPL-3.0-or-later
// Settings of the simulated sensor as KEY=VALUE texts. kvor-sim takes them as
// long options (--model 10080, --fault silent-after=10), the main program as one
// comma-separated string (--simulate=model=10080,fault=silent-after:10).
#pragma once

#include "sim/sim_config.h"

#include <span>
#include <string>
#include <string_view>

namespace kvor::sim {

struct SimOptionsResult {
    bool ok = true;
    std::string error; // what was wrong, when not ok
    SimConfig config;
};

// Applies settings "KEY=VALUE" (or a bare flag "KEY") in order, on top of the
// default configuration. A CL model code (above 20000) without an explicit
// family selects family 4.
SimOptionsResult parseSimSettings(std::span<const std::string> settings);

// "KEY=VALUE,KEY=VALUE,..."; an empty text gives the default configuration.
SimOptionsResult parseSimOptions(std::string_view text);

// Keys that stand alone as flags (no value needed).
bool isSimFlag(std::string_view key);

// One line per key, each key written as `keyPrefix` + key (e.g. "--").
std::string simOptionsHelp(std::string_view keyPrefix);

} // namespace kvor::sim
