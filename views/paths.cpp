// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/paths.h"

#include "ui/popups.h"

#include <QDir>

namespace kvor::views {

// Builds paths under the program's folder and asks for a file through the popups' dialog, starting
// in that same folder.
std::string ProgramFile(const Paths& paths, const std::string& name) {
    return QDir(QString::fromStdString(paths.programDir))
        .filePath(QString::fromStdString(name))
        .toStdString();
}

bool ChooseFile(const Paths& paths, ui::Popups& popups, const char* title, const char* defaultName,
                const char* filter, int button, std::string* path, bool* existing) {
    ui::FileSelectRequest r;
    r.folder = paths.programDir;
    r.defaultName = defaultName;
    r.filter = filter;
    r.title = title;
    r.button = ui::FileButton(button);
    const int chosen = popups.fileSelect(r, path);
    // Set before the result is judged, so after a cancelled dialog it reads false instead of
    // keeping the caller's old value.
    if (existing) *existing = chosen == ui::FILE_EXISTING;
    return chosen == ui::FILE_EXISTING || chosen == ui::FILE_NEW;
}

} // namespace kvor::views
