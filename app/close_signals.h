// SPDX-License-Identifier: GPL-3.0-or-later
// SIGINT and SIGTERM end the program the way closing the main window does:
// settings written, running loops stopped, port closed, exit code 0.
#pragma once

namespace kvor::app {

class Program;

// Installs the handlers; the close runs on the UI thread from the event
// loop, as the main window's close (Program::requestClose).
void InstallCloseSignals(Program& program);

} // namespace kvor::app
