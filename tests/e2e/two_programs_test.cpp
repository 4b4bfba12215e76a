// SPDX-License-Identifier: GPL-3.0-or-later
// Two complete programs in one process, each with its own window, files and
// simulated sensor: nothing one of them does reaches the other.
#include "support/popups.h"
#include "support/widgets.h"

#include "app/program.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "sim/pty_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace kvor;
using kvor::sim::SimConfig;

// One program at its own bench: a folder, scripted pop-ups and a sensor.
class Bench : public Widgets {
  public:
    explicit Bench(const SimConfig& config) : server(config) {
        app::ProgramOptions o;
        o.settingsFile = path("MX-Reruz.ini");
        o.ports = {{1, path("no-such-port")}};
        program = std::make_unique<app::Program>(std::move(o));
        program->paths.recorderFile = path("RECORD.DAT");
        program->popups.setResponder(&popups);
    }
    ~Bench() override {
        if (program) program->link.CloseCom();
        server.stop();
    }
    QWidget* root() const override {
        return program && program->hasViews() ? &program->views().window() : nullptr;
    }

    // Panels, start values, the port on the sensor and the connect sequence.
    void Connect() {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        ASSERT_EQ(program->LoadPanels(), 0);
        program->link.mapComPort(1, server.slavePath());
        program->SetDefaults();
        ASSERT_GE(protocol::OpenSerialPort(program->session, 1, 1), 0);
        protocol::ConnectSequence(program->session);
        ShowPanel("MainPanel");
        ASSERT_FALSE(Dimmed("BTNRun"));
    }
    // A click on a control of this window: as with a mouse, the window is
    // made the active one first.
    void ClickInWindow(const char* name) {
        QWidget* window = root();
        QCoreApplication::processEvents(); // what the other window asked for first
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        Click(name);
    }
    int Frames() {
        int n = 0;
        server.withModel([&](sim::SensorModel& m) { n = int(m.framesReceived()); });
        return n;
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    QTemporaryDir dir;
    ScriptedPopups popups;
    sim::PtyServer server;
    std::unique_ptr<app::Program> program;
};

SimConfig Model(uint16_t family, uint16_t code) {
    SimConfig c;
    c.identity.family = family;
    c.identity.modelCode = code;
    return c;
}

class TwoPrograms : public ::testing::Test {
  protected:
    Bench a{Model(1, 10080)}; // a peak model
    Bench b{Model(1, 55)};    // an edge model
    QObject timers;           // what is still pending when a test ends goes with it
};

TEST_F(TwoPrograms, EachIdentifiesItsOwnSensor) {
    a.Connect();
    b.Connect();
    EXPECT_EQ(a.program->session.identity.evaluationFamily, 2);
    EXPECT_EQ(b.program->session.identity.evaluationFamily, 1);
    EXPECT_EQ(a.Line("TEXTsensorinfo", 0), "K-VOR-MX-80-RA");
    EXPECT_EQ(b.Line("TEXTsensorinfo", 0), "K-VOR-MX-55");
    EXPECT_NE(&a.program->views().window(), &b.program->views().window());
}

// Both RUN loops at once: B's runs inside A's (a click while A's loop waits),
// each stops on its own STOP and each draws only its own sensor's frames.
TEST_F(TwoPrograms, RunLoopsSideBySide) {
    a.Connect();
    b.Connect();
    QTimer::singleShot(300, &timers, [this] { b.ClickInWindow("BTNRun"); }); // until B's STOP
    QTimer::singleShot(1000, &timers, [this] { b.ClickInWindow("BTNStop"); });
    QTimer::singleShot(1500, &timers, [this] { a.ClickInWindow("BTNStop"); });
    const int aBefore = a.Frames(), bBefore = b.Frames();
    a.ClickInWindow("BTNRun"); // returns at A's STOP
    EXPECT_GT(a.Frames() - aBefore, 10);
    EXPECT_GT(b.Frames() - bBefore, 5);
    for (Bench* bench : {&a, &b}) {
        EXPECT_EQ(bench->program->session.runState(), core::RUN_STOPPED);
        EXPECT_EQ(bench->Value("NUMValue"), bench->program->session.live.measValue);
        EXPECT_FALSE(bench->Dimmed("BTNRun"));
        EXPECT_NE(bench->Text("StatusLine"), "Timeout RS232-Line!");
    }
}

TEST_F(TwoPrograms, ClosingOneLeavesTheOtherAtWork) {
    a.Connect();
    b.Connect();
    a.program->requestClose();
    a.program->DiscardPanels();
    a.program.reset();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(a.path("MX-Reruz.ini"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(b.path("MX-Reruz.ini"))))
        << "only the closed program writes its settings";
    const int before = b.Frames();
    b.ClickInWindow("BTNGet");
    EXPECT_GT(b.Frames(), before);
    EXPECT_TRUE(b.popups.messages.empty());
    EXPECT_NE(b.Text("StatusLine"), "Timeout RS232-Line!");
}

} // namespace
