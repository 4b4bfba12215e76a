// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: connection settings, address history, the last window
// placement, the kind of sensor last seen and a copy of its parameter blocks.
// Its content and form are core/settings_format.h; here it meets the screen.
//
// On Linux a file has no hidden attribute (a leading dot hides files, which
// would change the name users look for); the file is therefore written as it
// is, without marking it hidden.
#pragma once

#include "protocol/session.h"
#include "views/connection_dialog.h"
#include "views/panel_binding.h"

#include <string>

class QWidget;

namespace kvor::views {

// Reads the file into the link settings, the address history and one pair
// of parameter blocks, then fills the pages. A missing or unreadable file
// leaves COM port 1 and the default address.
void ReadAppVarFromIniFile(const std::string& path, protocol::Session& session,
                           ConnectionSettings& connection, PanelBinding& binding);
// The link settings the file names (port and baud rate), over `defaults`;
// nothing shown, no panel needed.
link::LinkSettings ReadLinkSettings(const std::string& path, link::LinkSettings defaults);
// Writes the whole file: the link settings in use, the address history
// (its first ten entries are kept), the window's placement, the sensor's
// kind and blocks. Result 0, or negative when it could not be written (then
// the status line says so and the old file is unchanged).
int WriteAppVarToIniFile(const std::string& path, protocol::Session& session,
                         ConnectionSettings& connection, const QWidget& window);

// Shown when the settings could not be written.
extern const char* const kSettingsWriteFailedText;

} // namespace kvor::views
