// The program run as a headless command, as a script on a production bench
// runs it: in a folder of its own, with no display in its environment.
// KVOR_PROGRAM names the program (the e2e suite defines it).
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>

namespace kvor::test {

struct HeadlessResult {
    int status = -1; // -1: crashed or did not end
    std::string out, err;
};

inline HeadlessResult RunHeadless(const QString& folder, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(KVOR_PROGRAM, args);
    HeadlessResult r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "the command did not end: " << args.join(' ').toStdString();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

} // namespace kvor::test
