#include "app_paths.h"

#include "ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

AppPaths appPaths;

namespace {

std::string Join(const QString& dir, const char* name) {
    return QDir(dir).filePath(QString::fromUtf8(name)).toStdString();
}

QString UserFolder(QStandardPaths::StandardLocation where) {
    const QString dir = QStandardPaths::writableLocation(where);
    QDir().mkpath(dir);
    return dir;
}

} // namespace

void SetAppPaths(const std::string& settingsOverride) {
    const QString dir = QCoreApplication::applicationDirPath();
    appPaths.programDir = dir.toStdString();
    const bool writable = QFileInfo(dir).isWritable();
    if (!settingsOverride.empty())
        appPaths.settingsFile = QFileInfo(QString::fromStdString(settingsOverride))
                                    .absoluteFilePath()
                                    .toStdString();
    else
        appPaths.settingsFile =
            Join(writable ? dir : UserFolder(QStandardPaths::AppConfigLocation), "MX-Reruz.ini");
    appPaths.recorderFile =
        Join(writable ? dir : UserFolder(QStandardPaths::AppDataLocation), "RECORD.DAT");
}

std::string ProgramFile(const std::string& name) {
    return QDir(QString::fromStdString(appPaths.programDir))
        .filePath(QString::fromStdString(name))
        .toStdString();
}

bool ChooseFile(const char* title, const char* defaultName, const char* filter, int button,
                std::string* path, bool* existing) {
    FileSelectRequest r;
    r.folder = appPaths.programDir;
    r.defaultName = defaultName;
    r.filter = filter;
    r.title = title;
    r.button = FileButton(button);
    const int chosen = FileSelectPopup(r, path);
    if (existing) *existing = chosen == FILE_EXISTING;
    return chosen == FILE_EXISTING || chosen == FILE_NEW;
}
