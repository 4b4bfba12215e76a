// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/close_signals.h"

#include "app/program.h"
#include "cli/signal_events.h"

#include <csignal>

namespace kvor::app {

// Both signals lead to requestClose on the captured reference, so program must outlive any signal
// delivery.
void InstallCloseSignals(Program& program) {
    cli::CatchSignals({SIGINT, SIGTERM}, [&program](int) { program.requestClose(); });
}

} // namespace kvor::app
