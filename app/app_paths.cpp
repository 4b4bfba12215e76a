#include "app/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kvor::app {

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

views::Paths ComputePaths(const std::string& settingsOverride) {
    views::Paths paths;
    const QString dir = QCoreApplication::applicationDirPath();
    paths.programDir = dir.toStdString();
    const bool writable = QFileInfo(dir).isWritable();
    if (!settingsOverride.empty())
        paths.settingsFile =
            QFileInfo(QString::fromStdString(settingsOverride)).absoluteFilePath().toStdString();
    else
        paths.settingsFile =
            Join(writable ? dir : UserFolder(QStandardPaths::AppConfigLocation), "MX-Reruz.ini");
    paths.recorderFile =
        Join(writable ? dir : UserFolder(QStandardPaths::AppDataLocation), "RECORD.DAT");
    return paths;
}

} // namespace kvor::app
