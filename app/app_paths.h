// Where the program keeps its files: the program's folder, the settings file
// and the default recorder file.
#pragma once

#include <string>

struct AppPaths {
    std::string programDir;   // folder of the executable
    std::string settingsFile; // MX-Reruz.ini
    std::string recorderFile; // RECORD.DAT
};
extern AppPaths appPaths;

// Fills appPaths. The settings file is the given one when not empty, else
// "MX-Reruz.ini" in the program's folder; when that folder is not writable
// (an installed copy) the settings go to the per-user configuration folder
// and the recorder file to the per-user data folder.
void SetAppPaths(const std::string& settingsOverride);

// A file beside the program.
std::string ProgramFile(const std::string& name);

// Asks for a file, starting in the program's folder (any folder may be
// chosen, folders created, the extension is the filter's). True, with the
// path, when an existing or a new file was chosen; *existing tells which.
bool ChooseFile(const char* title, const char* defaultName, const char* filter, int button,
                std::string* path, bool* existing = nullptr);
