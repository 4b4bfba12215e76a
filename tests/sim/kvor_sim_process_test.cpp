// SPDX-License-Identifier: GPL-3.0-or-later
// kvor-sim as a process: first line is the port, --link names it, SIGTERM ends it.
#include "frame_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using namespace kvor::sim;
using namespace kvor::sim::test;

namespace {

// kvor-sim is built beside the test suites (build/sim/ next to build/tests/).
QString simulatorPath() {
    // Searching from the test binary's own directory keeps the result independent of the working
    // directory the tests are started from.
    const QDir here(QCoreApplication::applicationDirPath());
    for (const char* candidate : {"../sim/kvor-sim", "sim/kvor-sim"}) {
        const QFileInfo info(here.filePath(candidate));
        if (info.isExecutable()) return info.canonicalFilePath();
    }
    // A null string counts as empty, which is how the tests recognise a missing simulator and
    // skip.
    return {};
}

TEST(KvorSimProcess, PrintsThePortLinksItAndEndsCleanlyOnSigterm) {
    const QString program = simulatorPath();
    if (program.isEmpty()) GTEST_SKIP() << "kvor-sim is not built";
    // Declared before the process, so it is destroyed after it: the directory that holds the link
    // is still there while the simulator runs.
    QTemporaryDir dir;
    const QString link = dir.filePath("ttyKVOR");

    QProcess sim;
    sim.start(program, {"--model", "20020", "--pixels", "2048", "--link", link});
    ASSERT_TRUE(sim.waitForStarted(3000));
    ASSERT_TRUE(sim.waitForReadyRead(3000));
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    EXPECT_TRUE(path.startsWith("/dev/pts/")) << path.toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), path);

    QSerialPort port;
    // QSerialPort takes a name that starts with a slash as a full path, so the link can be opened
    // as it stands.
    port.setPortName(link);
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
    port.setBaudRate(QSerialPort::Baud19200);
    const auto req = request(cmd::Hardware);
    port.write(reinterpret_cast<const char*>(req.data()), static_cast<qint64>(req.size()));
    QByteArray reply;
    // The reply may come in pieces. A wait of 1.5 s without new data ends the loop, and wordsOf()
    // then fills the gap with zeros, so the checks below fail instead of reading past the end.
    while (reply.size() < static_cast<qsizetype>(kFrameBytes) && port.waitForReadyRead(1500)) {
        reply += port.readAll();
    }
    const FrameWords hw = wordsOf({reply.begin(), reply.end()});
    EXPECT_EQ(hw[2], 4) << "family follows the CL model code";
    EXPECT_EQ(hw[6], 2048);
    EXPECT_EQ(hw[11], 20020);
    port.close();

    ::kill(static_cast<pid_t>(sim.processId()), SIGTERM);
    ASSERT_TRUE(sim.waitForFinished(3000));
    // A process that SIGTERM kills by its default action is reported as CrashExit, so NormalExit
    // shows that the simulator handled the signal and returned by itself.
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(link)) << "the link goes with the server";
}

// A --fault value the simulator does not know ends it with exit code 2, and the message on
// standard error repeats that value.
TEST(KvorSimProcess, RefusesUnknownOptions) {
    const QString program = simulatorPath();
    if (program.isEmpty()) GTEST_SKIP() << "kvor-sim is not built";
    QProcess sim;
    sim.start(program, {"--fault", "frob"});
    ASSERT_TRUE(sim.waitForFinished(3000));
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_TRUE(sim.readAllStandardError().contains("frob"));
}

// A trace that cannot be replayed is refused before any port is made, with
// the reason; --help lists the option.
TEST(KvorSimProcess, ReplayRefusesWhatIsNoTrace) {
    const QString program = simulatorPath();
    if (program.isEmpty()) GTEST_SKIP() << "kvor-sim is not built";
    QTemporaryDir dir;
    QFile binary(dir.filePath("binary.txt"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The length is given because the data holds zero bytes, at which a C string would end. The
    // literal is split after \x7F because the E that follows is a hex digit and would become part
    // of the escape.
    binary.write(QByteArray("\x7F"
                            "ELF\x02\x01\x00\x00\x00\n\xFF\xFE",
                            13));
    // Closing flushes QFile's buffer, so the simulator finds the bytes on disk.
    binary.close();
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {dir.filePath("missing.txt"), "cannot be opened"},
        {dir.path(), "cannot be opened"},
        {binary.fileName(), "not a trace file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QProcess sim;
        sim.start(program, {"--replay", c.path});
        ASSERT_TRUE(sim.waitForFinished(3000));
        EXPECT_EQ(sim.exitCode(), 2);
        EXPECT_EQ(sim.readAllStandardOutput(), "") << "no port";
        const QString err = QString::fromLocal8Bit(sim.readAllStandardError());
        EXPECT_TRUE(err.startsWith("kvor-sim: cannot replay " + c.path + ": "))
            << err.toStdString();
        EXPECT_TRUE(err.contains(c.reason)) << err.toStdString();
    }
    QProcess help;
    help.start(program, {"--help"});
    ASSERT_TRUE(help.waitForFinished(3000));
    EXPECT_TRUE(help.readAllStandardOutput().contains("--replay TRACE"));
}

} // namespace
