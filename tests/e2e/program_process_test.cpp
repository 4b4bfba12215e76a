// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a process: command line, start without a display, serial
// set-up, the close path on SIGTERM and SIGINT, and what start-up clears up.
#include "support/fifo.h"
#include "support/headless_run.h"
#include "support/pty_pair.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The CPU time (clock ticks) the process has used so far, or -1.
long CpuTicks(qint64 pid) {
    const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    if (name == std::string::npos) return -1;
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stol(field); // utime, stime
    return ticks;
}

// Waits until the process has settled: it has used no CPU time for half a
// second (start-up done and waiting in its event loop, or stuck), at most
// 20 s.
void WaitUntilSettled(qint64 pid) {
    long before = CpuTicks(pid);
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long now = CpuTicks(pid);
        if (now < 0 || now == before) return;
        before = now;
    }
}

// A process number that no process has: a child that has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(Program, VersionAndHelp) {
    QProcess p;
    p.start(KVOR_PROGRAM, {"--version"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput().toStdString(), "K-VOR-MX-Reruz Version 3.16\n");
    p.start(KVOR_PROGRAM, {"--bogus"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_NE(p.exitCode(), 0);
}

// Without a display the program says so in one line and ends with 255:
// never Qt's abort with a core dump. --version needs no display at all.
TEST(Program, WithoutADisplayEndsWithOneLineAndStatus255) {
    int free = 99; // an X display number that nothing serves
    while (QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(free))) ++free;
    const QString display = QString(":%1").arg(free);
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, QString>> env;
        QStringList args;
        int status;
    };
    const Case cases[] = {
        {"no display and no platform", {}, {}, 255},
        {"an X display that is not there",
         {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display}},
         {},
         255},
        {"--version", {}, {"--version"}, 0},
        {"--help", {}, {"--help"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        for (const auto& [name, value] : c.env) env.insert(name, value);
        QProcess p;
        p.setProcessEnvironment(env);
        QStringList args = c.args;
        args << "--settings" << dir.filePath("settings.ini") << "--port"
             << "1=/nonexistent";
        p.start(KVOR_PROGRAM, args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "no abort, no core dump";
        EXPECT_EQ(p.exitCode(), c.status);
        const std::string err = p.readAllStandardError().toStdString();
        if (c.status == 0) {
            EXPECT_EQ(err, "");
            continue;
        }
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.back(), '\n') << err;
        EXPECT_NE(err.find("no display"), std::string::npos) << err;
        EXPECT_NE(err.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << err;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("settings.ini"))) << "nothing started";
    }
}

// The environment of a program that has no display but what its command
// line names.
QProcessEnvironment WithoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    return env;
}

// Qt's own options are the application's, before the program's options or
// after them, and before a command or after it; --help lists the commands
// with a line each.
TEST(Program, TakesQtsOwnOptionsAndHelpListsTheCommands) {
    const std::string version = "K-VOR-MX-Reruz Version 3.16\n";
    const struct {
        QStringList args;
        std::string out; // the whole output, or a part of it
        bool whole;
    } cases[] = {
        {{"-platform", "offscreen", "--version"}, version, true},
        {{"-style", "Fusion", "-V"}, version, true},
        {{"-V", "-stylesheet=dark.qss", "-qwindowgeometry", "800x600+0+0"}, version, true},
        {{"-style=Fusion", "-reverse", "--help"}, "Usage: kvor-mx-reruz [options]\n", false},
        {{"--help"}, "\n  identify      identify the sensor; one JSON object\n", false},
        {{"--help"}, "\n  flash TABLE   write a linearisation table", false},
        {{"--help"}, "kvor-mx-reruz help COMMAND", false},
        {{"-platform", "offscreen", "identify", "--help"}, "Usage: kvor-mx-reruz identify", false},
        {{"-reverse", "help", "record"}, "Usage: kvor-mx-reruz record", false},
        {{"identify", "-style", "Fusion", "--version"}, version, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.setProcessEnvironment(WithoutDisplay());
        p.start(KVOR_PROGRAM, c.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(p.readAllStandardError().toStdString(), "");
        const std::string out = p.readAllStandardOutput().toStdString();
        if (c.whole)
            EXPECT_EQ(out, c.out);
        else
            EXPECT_NE(out.find(c.out), std::string::npos) << out;
    }
}

// The window with Qt's options: -platform alone gives it a display, and
// with -v every text of the status line goes to standard error as well,
// one line each; the close path is the usual one.
TEST(Program, WindowWithQtOptionsAndVerbose) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings.ini");
    QProcess p;
    p.setProcessEnvironment(WithoutDisplay());
    p.start(KVOR_PROGRAM, {"-platform", "offscreen", "-style", "Fusion", "-reverse", "-v",
                           "--simulate", "--settings", settings});
    ASSERT_TRUE(p.waitForStarted(10000));
    std::string err = kvor::test::AwaitStandardError(p, "kvor-mx-reruz: ", 20000);
    ASSERT_EQ(p.state(), QProcess::Running) << err;
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    err += p.readAllStandardError().toStdString();
    const size_t at = err.find("kvor-mx-reruz: ");
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_NE(err.find('\n', at), std::string::npos) << err;
    EXPECT_TRUE(QFileInfo::exists(settings)) << "closed as usual";
}

// --trace in the window mode: the connect sequence at start-up is in the
// file, a line per frame, while the program still runs.
TEST(Program, TraceFileFollowsTheLineFromStartUp) {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess p;
    p.setProcessEnvironment(env);
    const std::string trace = dir.filePath("trace.txt").toStdString();
    p.start(KVOR_PROGRAM, {"--settings", dir.filePath("settings.ini"), "--simulate", "--trace",
                           QString::fromStdString(trace)});
    ASSERT_TRUE(p.waitForStarted(10000));
    QElapsedTimer waited;
    waited.start();
    while (Slurp(trace).find("# reply to read PARA1 from RAM") == std::string::npos &&
           waited.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    const std::string text = Slurp(trace);
    EXPECT_NE(text.find(" TX 00 55 00 00 00 00 "), std::string::npos) << text;
    EXPECT_NE(text.find("  # dummy frame\n"), std::string::npos) << text;
    // The whole reply, with its items, up to the line's end.
    const size_t reply = text.find("  # reply to read PARA1 from RAM: Trigger-Threshold=");
    ASSERT_NE(reply, std::string::npos) << text;
    EXPECT_NE(text.find(" um-Offset=32767\n", reply), std::string::npos) << text;
    EXPECT_EQ(text.find(" um-Offset=32767\n", reply), text.find('\n', reply) - 16) << text;
}

TEST(Program, OpensThePortAndEndsCleanlyOnSigterm) {
    QTemporaryDir dir;
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const std::string settings = dir.filePath("settings.ini").toStdString();
    QProcess p;
    p.start(KVOR_PROGRAM, {"--port", QString::fromStdString("1=" + pty.path()), "--settings",
                           QString::fromStdString(settings)});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The connect sequence begins with the dummy frame.
    std::vector<uint8_t> got;
    QElapsedTimer t;
    t.start();
    while (got.size() < 36 && t.elapsed() < 10000) {
        const auto more = pty.receive(100);
        got.insert(got.end(), more.begin(), more.end());
    }
    ASSERT_GE(got.size(), 36u);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 4),
              (std::vector<uint8_t>{0, 85, 0, 0}));
    EXPECT_EQ(pty.speed(), speed_t(B19200));
    const termios attrs = pty.attributes();
    EXPECT_EQ(attrs.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(attrs.c_cflag & (PARENB | CSTOPB | CRTSCTS));

    t.restart();
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);

    const std::string text = Slurp(settings);
    const size_t connection = text.find("[CONNECTION]\r\n"),
                 application = text.find("[APPLICATION]\r\n"),
                 hardware = text.find("[HARDWAREINFO]\r\n"), para0 = text.find("[PARA0]\r\n"),
                 para1 = text.find("[PARA1]\r\n");
    EXPECT_EQ(connection, 0u);
    EXPECT_LT(connection, application);
    EXPECT_LT(application, hardware);
    EXPECT_LT(hardware, para0);
    EXPECT_LT(para0, para1);
    EXPECT_NE(text.find("IP History 0 = \"192.168.3.100\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("COM Port = 1\r\nBAUDRATE = 1\r\n"), std::string::npos);
}

// Named pipes as settings file and as port device: start-up reads and opens
// neither (a read would wait for a writer without end), and SIGTERM and
// SIGINT end the program within a second, leaving both as they were.
TEST(Program, NamedPipesNeverHoldStartUpOrTheCloseSignals) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        QTemporaryDir dir;
        const std::string settings = dir.filePath("settings.ini").toStdString();
        const std::string port = dir.filePath("port").toStdString();
        ASSERT_TRUE(MakeFifo(settings));
        ASSERT_TRUE(MakeFifo(port));
        QProcess p;
        p.start(KVOR_PROGRAM, {"--settings", QString::fromStdString(settings), "--port",
                               QString::fromStdString("1=" + port)});
        ASSERT_TRUE(p.waitForStarted(10000));
        WaitUntilSettled(p.processId());

        QElapsedTimer t;
        t.start();
        ::kill(pid_t(p.processId()), signal);
        EXPECT_TRUE(p.waitForFinished(3000)) << "still running";
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(IsFifo(settings));
        EXPECT_TRUE(IsFifo(port));
        p.kill(); // should it still run
        p.waitForFinished(5000);
    }
}

// The temporary files of settings writes whose process was killed are
// removed at start-up; one of a process that runs (here: this test) stays.
TEST(Program, StartUpRemovesTemporariesOfEndedProcessesOnly) {
    QTemporaryDir dir;
    const std::string settings = dir.filePath("settings.ini").toStdString();
    const std::string stale = ".settings.ini.tmp" + std::to_string(EndedProcess()) + "-0";
    const std::string live = ".settings.ini.tmp" + std::to_string(::getpid()) + "-0";
    for (const std::string& name : {stale, live})
        std::ofstream(dir.filePath(QString::fromStdString(name)).toStdString()) << "[CONNE";

    QProcess p;
    p.start(KVOR_PROGRAM,
            {"--settings", QString::fromStdString(settings), "--port", "1=/nonexistent"});
    ASSERT_TRUE(p.waitForStarted(10000));
    WaitUntilSettled(p.processId());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromStdString(stale))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString::fromStdString(live))));

    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{live, "settings.ini"}));
}

} // namespace
