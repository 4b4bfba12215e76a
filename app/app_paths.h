// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps its files: the program's folder, the settings file
// and the default recorder file.
#pragma once

#include "views/paths.h"

#include <string>

namespace kvor::app {

// The settings file is the given one when not empty, else "MX-Reruz.ini" in
// the program's folder; when that folder is not writable (an installed copy)
// the settings go to the per-user configuration folder and the recorder file
// to the per-user data folder. Until the per-user settings file exists, the
// settings are read from "MX-Reruz.ini" beside the program, if there is one.
// The port bindings (ports.conf) and the service settings (service.conf) are
// the user's own, in the per-user configuration folder.
// The program's folder is the executable's unless given.
views::Paths ComputePaths(const std::string& settingsOverride,
                          const std::string& programDir = std::string());

} // namespace kvor::app
