// The program as a process: command line, start without a display, serial
// set-up and the close path on SIGTERM.
#include "support/pty_pair.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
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

} // namespace
