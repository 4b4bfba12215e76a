// SIGINT and SIGTERM end the program the way closing the main window does:
// settings written, running loops stopped, port closed, exit code 0.
#pragma once

namespace kvor::app {

// Installs the handlers; the close runs on the UI thread from the event loop,
// as the close event of the main panel.
void InstallCloseSignals();

// The close a signal asks for, from the event loop: the main panel's close
// event, which saves what the panels hold. While the program is still making
// them (the connect sequence starts first) there is no panel to take the
// event: the close waits until there is.
void RequestClose();

} // namespace kvor::app
