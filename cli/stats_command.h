// SPDX-License-Identifier: GPL-3.0-or-later
// kvor-mx-reruz stats FILE: the statistics of a recorded series (a recorder
// file, the CSV of measure or of the roll graph) for scripts, the same
// numbers the review window shows. No port, no sensor, no Qt.
#pragma once

#include "cli/invocation.h"

#include <cstdio>

namespace kvor::cli {

// Reads the file, prints its statistics on `out` (text, JSON or CSV) and
// returns the exit status: 0, or 5 with the reason on `err` when the file
// cannot be read. Notes (a cut last line left out) go to `err` unless -q.
int RunStats(const Invocation& inv, std::FILE* out, std::FILE* err);

} // namespace kvor::cli
