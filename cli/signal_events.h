// SPDX-License-Identifier: GPL-3.0-or-later
// Signals as events of the one thread, for the headless commands and the
// window alike. The handler itself only writes the signal's number into a
// socket pair (all that is safe in a signal handler); a notifier on the event
// loop reads it and hands it to the program, which may then do anything: stop
// a loop, write files, close the port. Signals are the process's: this is the
// one place that keeps state at namespace scope, where the handler reaches it.
#pragma once

#include <functional>
#include <initializer_list>

namespace kvor::cli {

// From now on the signals `which` are caught; `handler` runs from the event
// processing with each caught signal's number. Needs a QCoreApplication; a
// later call replaces the handler. Signals are the process's: there is one
// handler for all of them.
void CatchSignals(std::initializer_list<int> which, std::function<void(int)> handler);

} // namespace kvor::cli
