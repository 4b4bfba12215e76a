// SPDX-License-Identifier: GPL-3.0-or-later
// The headless commands: one operation on the sensor without a window, for
// scripts and production benches. Results on standard output, one line of
// text per message on standard error, an exit status a script can rely on.
#pragma once

#include <string>
#include <vector>

namespace kvor::cli {

// Runs `kvor-mx-reruz COMMAND ...` (args as main got them) to its end and
// returns the exit status. Needs no display: it makes its own
// QCoreApplication.
int RunHeadless(int argc, char** argv);

} // namespace kvor::cli
