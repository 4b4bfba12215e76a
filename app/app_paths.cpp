// SPDX-License-Identifier: GPL-3.0-or-later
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

// A folder without any write permission bit counts as read-only even for
// root, whom the access check lets write anywhere; so does the folder of an
// installed copy (its data folder ../share/kvor-mx-reruz beside it), which
// root could write into (/usr/bin).
bool Writable(const QString& dir) {
    if (QFileInfo(QDir(dir).filePath("../share/kvor-mx-reruz")).isDir()) return false;
    const QFileInfo info(dir);
    constexpr QFileDevice::Permissions kAnyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isWritable() && (info.permissions() & kAnyWrite);
}

bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

} // namespace

views::Paths ComputePaths(const std::string& settingsOverride, const std::string& programDir) {
    views::Paths paths;
    const QString dir = programDir.empty() ? QCoreApplication::applicationDirPath()
                                           : QString::fromStdString(programDir);
    paths.programDir = dir.toStdString();
    const bool writable = Writable(dir);
    if (!settingsOverride.empty())
        paths.settingsFile =
            QFileInfo(QString::fromStdString(settingsOverride)).absoluteFilePath().toStdString();
    else
        paths.settingsFile =
            Join(writable ? dir : UserFolder(QStandardPaths::AppConfigLocation), "MX-Reruz.ini");
    paths.settingsReadFile = paths.settingsFile;
    const std::string beside = Join(dir, "MX-Reruz.ini");
    if (settingsOverride.empty() && !writable && !Exists(paths.settingsFile) && Exists(beside))
        paths.settingsReadFile = beside;
    paths.recorderFile =
        Join(writable ? dir : UserFolder(QStandardPaths::AppDataLocation), "RECORD.DAT");
    // The technician's own, whatever copy of the program runs.
    const std::string technician =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() +
        "/K-VOR-MX-Reruz/";
    paths.portsFile = technician + "ports.conf";
    paths.serviceFile = technician + "service.conf";
    return paths;
}

} // namespace kvor::app
