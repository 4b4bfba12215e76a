#include "app_paths.h"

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
