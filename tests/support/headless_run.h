// SPDX-License-Identifier: GPL-3.0-or-later
// The program run as a headless command, as a script on a production bench
// runs it: in a folder of its own, with no display in its environment.
// KVOR_PROGRAM names the program (the e2e suite defines it).
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace kvor::test {

struct HeadlessResult {
    int status = -1; // -1: crashed or did not end
    std::string out, err;
};

// The command started, for a test that acts while it runs; `inChild` runs
// in the child before the program starts (limits, signal dispositions).
inline std::unique_ptr<QProcess> StartHeadless(const QString& folder, const QStringList& args,
                                               std::function<void()> inChild = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(folder);
    if (inChild) p->setChildProcessModifier(inChild);
    p->start(KVOR_PROGRAM, args);
    return p;
}

// Its end: the exit status (-1 when a signal killed it), and its output.
inline HeadlessResult FinishHeadless(QProcess& p) {
    HeadlessResult r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "the command did not end: " << p.arguments().join(' ').toStdString();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

// What the running program wrote to standard error until `awaited` came,
// it ended, or `ms` milliseconds passed.
inline std::string AwaitStandardError(QProcess& p, const std::string& awaited, int ms) {
    std::string err;
    QElapsedTimer waited;
    waited.start();
    while (err.find(awaited) == std::string::npos && waited.elapsed() < ms &&
           p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        err += p.readAllStandardError().toStdString();
    }
    return err;
}

inline HeadlessResult RunHeadless(const QString& folder, const QStringList& args,
                                  std::function<void()> inChild = {}) {
    return FinishHeadless(*StartHeadless(folder, args, std::move(inChild)));
}

} // namespace kvor::test
