// SPDX-License-Identifier: GPL-3.0-or-later
// The network link through real serial device servers: ser2net serves the
// simulated sensor's pseudo-terminal on 127.0.0.1, raw and by Telnet with
// COM port control (RFC 2217), and pyserial's RFC 2217 server is a second
// Telnet peer. The headless commands as a script runs them, and the
// connection dialog's TCP kind in the real program. The sensor checks the
// line's rate (baud-check): it hears nothing at a rate other than its own,
// so a command that works proves the rate that reached the pseudo-terminal.
#include "support/headless_run.h"
#include "support/program_fixture.h"

#include "core/ini.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "sim/pty_server.h"
#include "views/connection_dialog.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace kvor;
using namespace kvor::ui;

quint16 FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// True when a socket listens on 127.0.0.1:port (the kernel's table).
bool Listening(quint16 port) {
    std::ifstream table("/proc/net/tcp");
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", unsigned(port));
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state;
        fields >> slot >> address >> remote >> state;
        if (address == local && state == "0A") return true;
    }
    return false;
}

// ser2net with one raw and one RFC 2217 port for the pseudo-terminal.
class Ser2net {
  public:
    Ser2net(const std::string& pty, const QString& folder) : raw(FreePort()), rfc2217(FreePort()) {
        const QString exe = QStandardPaths::findExecutable("ser2net", {"/usr/sbin", "/usr/bin"});
        if (exe.isEmpty()) {
            error = "ser2net is not installed (apt-get install ser2net; make test installs it)";
            return;
        }
        const std::string config = (folder + "/ser2net.yaml").toStdString();
        std::ofstream(config) << "connection: &raw\n"
                              << "  accepter: tcp,127.0.0.1," << raw << "\n"
                              << "  connector: serialdev," << pty << ",19200n81,local\n"
                              << "connection: &rfc2217\n"
                              << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << rfc2217 << "\n"
                              << "  connector: serialdev," << pty << ",19200n81,local\n";
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(exe,
                       {"-n", "-c", QString::fromStdString(config), "-P", folder + "/ser2net.pid"});
        if (!process_.waitForStarted()) {
            error = "ser2net did not start";
            return;
        }
        // Ready once both ports listen. A probing connection would make
        // ser2net open the pseudo-terminal and close it again, and that close
        // may still be under way when the first command's connection opens it.
        for (quint16 port : {raw, rfc2217}) {
            QDeadlineTimer deadline(15000);
            while (!Listening(port) && !deadline.hasExpired() &&
                   process_.state() == QProcess::Running)
                QTest::qWait(20);
            if (!Listening(port)) {
                error = "ser2net does not serve port " + std::to_string(port) + ": " +
                        process_.readAll().toStdString();
                return;
            }
        }
    }
    ~Ser2net() { stop(); }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    std::string device(bool telnet) const {
        return std::string(telnet ? "rfc2217" : "tcp") +
               "://127.0.0.1:" + std::to_string(telnet ? rfc2217 : raw);
    }

    const quint16 raw, rfc2217;
    std::string error; // not empty: no server to test with

  private:
    QProcess process_;
};

// pyserial's RFC 2217 server (tests/support/rfc2217_server.py on Debian's
// python3-serial) for the pseudo-terminal. Its line keeps the rate the last
// client set.
class PyserialServer {
  public:
    explicit PyserialServer(const std::string& pty) {
        const QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
        const std::filesystem::path script =
            std::filesystem::path(KVOR_TEST_SUPPORT) / "rfc2217_server.py";
        if (python.isEmpty()) {
            error = "/usr/bin/python3 is not installed";
            return;
        }
        process_.start(python,
                       {QString::fromStdString(script.string()), QString::fromStdString(pty)});
        QDeadlineTimer deadline(15000);
        while (!process_.canReadLine() && process_.state() != QProcess::NotRunning &&
               !deadline.hasExpired())
            process_.waitForReadyRead(100);
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        if (line.startsWith("listening on ")) port = line.mid(13).toUShort();
        if (port == 0) {
            process_.waitForFinished(1000);
            error = "pyserial's RFC 2217 server did not start (apt-get install python3-serial; "
                    "make test installs it): " +
                    process_.readAllStandardError().toStdString();
        }
    }
    ~PyserialServer() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    QString device() const { return QString("rfc2217://127.0.0.1:%1").arg(port); }

    quint16 port = 0;
    std::string error; // not empty: no server to test with

  private:
    QProcess process_;
};

// The sensor's line rate as its terminal has it now.
speed_t PtySpeed(const std::string& pty) {
    const int fd = ::open(pty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    const bool ok = fd >= 0 && ::tcgetattr(fd, &t) == 0;
    if (fd >= 0) ::close(fd);
    return ok ? cfgetospeed(&t) : B0;
}

sim::SimConfig CheckingRate() {
    sim::SimConfig config;
    config.baudCheck = true;
    config.identity.pixelCount = 2048; // the default blocks fit the line
    return config;
}

using Result = test::HeadlessResult;

class NetworkHeadless : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sensor.start()) << "no pseudo-terminal";
        server = std::make_unique<Ser2net>(sensor.slavePath(), dir.path());
        // Loud in CI, where ser2net is installed: never a silent skip.
        ASSERT_EQ(server->error, "");
    }
    void TearDown() override {
        server.reset();
        sensor.stop();
    }
    Result Run(QStringList args) { return test::RunHeadless(dir.path(), args); }
    QString Device(bool telnet) const { return QString::fromStdString(server->device(telnet)); }

    QTemporaryDir dir;
    sim::PtyServer sensor{CheckingRate()};
    std::unique_ptr<Ser2net> server;
};

// identify, get, send back, and measurements as RUN makes them, over both
// kinds of port.
TEST_F(NetworkHeadless, CommandsOverRawAndRfc2217) {
    for (const bool telnet : {false, true}) {
        SCOPED_TRACE(telnet ? "rfc2217" : "raw");
        const Result id = Run({"identify", "--device", Device(telnet)});
        ASSERT_EQ(id.status, 0) << id.err;
        EXPECT_NE(id.out.find("\"sensor\":\"K-VOR-MX-80\""), std::string::npos) << id.out;

        const Result got = Run({"get", "-o", "sensor.ini", "--device", Device(telnet)});
        ASSERT_EQ(got.status, 0) << got.err;
        sim::ParaBlock para1{};
        sensor.withModel([&](sim::SensorModel& m) {
            para1 = m.block(sim::Memory::Ram, 1);
            m.setBlock(sim::Memory::Ram, 1, sim::ParaBlock{});
        });
        const Result sent = Run({"send", "sensor.ini", "--device", Device(telnet)});
        EXPECT_EQ(sent.status, 0) << sent.err;
        sensor.withModel(
            [&](sim::SensorModel& m) { EXPECT_EQ(m.block(sim::Memory::Ram, 1), para1); });

        const Result measured =
            Run({"measure", "--count", "20", "--format", "jsonl", "--device", Device(telnet)});
        EXPECT_EQ(measured.status, 0) << measured.err;
        EXPECT_EQ(std::count(measured.out.begin(), measured.out.end(), '\n'), 20);
    }
}

// Over RFC 2217 the baud-rate change reaches the sensor's line: afterwards
// the sensor hears the program at the new rate only.
TEST_F(NetworkHeadless, BaudRateChangeOverRfc2217) {
    const Result changed = Run({"baud", "57600", "--device", Device(true)});
    ASSERT_EQ(changed.status, 0) << changed.err;
    EXPECT_EQ(sensor.baudIndex(), 3);
    EXPECT_EQ(Run({"identify", "--baud", "57600", "--device", Device(true)}).status, 0);
    const Result old =
        Run({"identify", "--baud", "19200", "--timeout", "0.3", "--device", Device(true)});
    EXPECT_EQ(old.status, 4) << "the old rate reaches the line too: " << old.out;
    // Back, so that the raw port (ser2net's own 19200) talks to it again.
    EXPECT_EQ(Run({"baud", "19200", "--baud", "57600", "--device", Device(true)}).status, 0);
    EXPECT_EQ(Run({"identify", "--device", Device(false)}).status, 0);
}

// A device name that names no server is a usage error with the reason; a
// server that is not there is a port error with the cause.
TEST_F(NetworkHeadless, BadDevicesAreRefusedWithAReason) {
    const struct {
        QString device;
        int status;
        const char* text;
    } cases[] = {
        {"tcp://127.0.0.1", 2, "no port"},
        {"rfc2217://:4001", 2, "no host"},
        {"tcp://127.0.0.1:70000", 2, "not a number from 1 to 65535"},
        {"tcp://127.0.0.1:" + QString::number(FreePort()), 3, "refused the connection"},
        {QString("rfc2217://127.0.0.1:%1").arg(server->raw), 3,
         "did not answer the RFC 2217 negotiation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.toStdString());
        const Result r = Run({"identify", "--device", c.device});
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

class PyserialHeadless : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sensor.start()) << "no pseudo-terminal";
        server = std::make_unique<PyserialServer>(sensor.slavePath());
        ASSERT_EQ(server->error, "");
    }
    void TearDown() override {
        server.reset();
        sensor.stop();
    }
    Result Run(QStringList args) { return test::RunHeadless(dir.path(), args); }

    QTemporaryDir dir;
    sim::PtyServer sensor{CheckingRate()};
    std::unique_ptr<PyserialServer> server;
};

// The rate change holds on pyserial's line once the command has ended: the
// program waited for the server to confirm it. The next command at the new
// rate finds the sensor there.
TEST_F(PyserialHeadless, BaudRateChangeIsConfirmedBeforeTheCommandEnds) {
    ASSERT_EQ(Run({"identify", "--device", server->device()}).status, 0);
    const struct {
        const char *from, *to;
        int index;
        speed_t speed;
    } changes[] = {
        {"19200", "57600", 3, B57600},
        {"57600", "115200", 4, B115200},
        {"115200", "19200", 1, B19200},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        const Result changed = Run({"baud", c.to, "--baud", c.from, "--device", server->device()});
        ASSERT_EQ(changed.status, 0) << changed.err;
        EXPECT_EQ(sensor.baudIndex(), c.index);
        EXPECT_EQ(PtySpeed(sensor.slavePath()), c.speed) << "the server's line";
        const Result id = Run({"identify", "--baud", c.to, "--device", server->device()});
        EXPECT_EQ(id.status, 0) << id.err;
    }
}

// The connection dialog's TCP kind in the real program.
class NetworkDialog : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_TRUE(sensor.start());
        server = std::make_unique<Ser2net>(sensor.slavePath(), dir.path());
        ASSERT_EQ(server->error, "");
        program->SetDefaults();
        ShowPanel("MainPanel");
        QTest::mouseClick(Find("TOGGBTNConnect"), Qt::LeftButton);
        ASSERT_TRUE(Shown("ConnectionDialog"));
    }
    void TearDown() override {
        link().CloseCom();
        server.reset();
        sensor.stop();
        ProgramTest::TearDown();
    }
    void Choose(int protocol, quint16 port) {
        Enter("DROPCommType", views::LINK_TCP);
        Enter("DROPtcpProtocol", protocol);
        Put("EDITIpAdress", "127.0.0.1");
        Put("TEXTtcpport", std::to_string(port));
    }

    sim::PtyServer sensor{CheckingRate()};
    std::unique_ptr<Ser2net> server;
};

TEST_F(NetworkDialog, TryToConnectOverRfc2217ThenChangeTheRate) {
    Choose(views::TCP_RFC2217, server->rfc2217);
    Click("CBTNTryToConnect");
    const std::string status = Text("StatusLine");
    EXPECT_EQ(status.rfind("K-VOR-MX Firmware", 0), 0u) << status;
    EXPECT_FALSE(Dimmed("CBTNAcceptComSetting"));
    EXPECT_TRUE(Shown("EDITIpAdress")) << "the TCP kind keeps its controls";
    EXPECT_EQ(ItemText("EDITIpAdress", 0), "127.0.0.1");
    EXPECT_EQ(PtySpeed(sensor.slavePath()), speed_t(B19200));

    ASSERT_TRUE(Shown("CBTNChangeBaudRate"));
    Put("DROPBaudRate", 4);
    Click("CBTNChangeBaudRate");
    EXPECT_EQ(Text("StatusLine"), "Baudrate-change OK!");
    EXPECT_EQ(sensor.baudIndex(), 4);
    EXPECT_TRUE(link().isOpen());
    // The sensor hears only its own rate: the server's line follows.
    EXPECT_EQ(protocol::ConnectSequence(program->session), protocol::Connected::Identified)
        << program->session.statusText;
    EXPECT_EQ(PtySpeed(sensor.slavePath()), speed_t(B115200)) << "set over the same connection";

    // Accept keeps the history in the settings file, this address first.
    Click("CBTNAcceptComSetting");
    core::IniFile ini;
    ASSERT_EQ(ini.readFromFile(views().paths.settingsFile), 0);
    std::string first;
    EXPECT_TRUE(ini.getString("CONNECTION", "IP History 0", first, 255));
    EXPECT_EQ(first, "127.0.0.1");
}

TEST_F(NetworkDialog, RawConnectionAndItsLoss) {
    // An address used before moves up, and stays once.
    AddItem("EDITIpAdress", "127.0.0.1");
    Choose(views::TCP_RAW, server->raw);
    EXPECT_FALSE(Shown("CBTNChangeBaudRate"));
    Click("CBTNTryToConnect");
    EXPECT_EQ(Text("StatusLine").rfind("K-VOR-MX Firmware", 0), 0u);
    EXPECT_EQ(ItemText("EDITIpAdress", 0), "127.0.0.1");
    int seen = 0;
    for (int i = 0; i < Items("EDITIpAdress"); ++i)
        seen += ItemText("EDITIpAdress", i) == "127.0.0.1";
    EXPECT_EQ(seen, 1);

    // The server goes away: the link says so, as for a pulled adapter.
    server->stop();
    QDeadlineTimer deadline(10000);
    while (link().isOpen() && !deadline.hasExpired()) loop().processSystemEvents();
    EXPECT_FALSE(link().isOpen());
    EXPECT_EQ(Text("StatusLine"), "RS232-Port lost - device removed!");
    EXPECT_EQ(Text("TEXTstatus"), "RS232-Port lost - device removed!");
}

} // namespace
