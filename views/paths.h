// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps its files, and the file dialog that starts in the
// program's folder.
#pragma once

#include <string>

namespace kvor::ui {
class Popups;
}

namespace kvor::views {

struct Paths {
    std::string programDir;   // folder of the executable: dialogs start here, logos live here
                              // (or in ../share/kvor-mx-reruz when installed)
    std::string settingsFile; // MX-Reruz.ini: written on close and by the connection dialog
    // Read once at start-up: settingsFile, or, while that does not exist yet,
    // an older MX-Reruz.ini beside the program (settingsFile is then in the
    // per-user folder because the program's folder is not writable).
    std::string settingsReadFile;
    std::string recorderFile; // RECORD.DAT until the Recorder page chooses another
    // The per-user binding of COM numbers to devices (ports.conf); none: not kept.
    std::string portsFile;
    // The service technician's own settings (service.conf), read at start-up.
    std::string serviceFile;
};

// A file beside the program.
std::string ProgramFile(const Paths& paths, const std::string& name);

// Asks for a file, starting in the program's folder (any folder may be
// chosen, folders created, the extension is the filter's). True, with the
// path, when an existing or a new file was chosen; *existing tells which.
bool ChooseFile(const Paths& paths, ui::Popups& popups, const char* title, const char* defaultName,
                const char* filter, int button, std::string* path, bool* existing = nullptr);

} // namespace kvor::views
