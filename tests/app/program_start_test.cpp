// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own start (Program::Start): when the port of the settings
// opens, the connect sequence goes first and the panels are made in its first
// pause. What the technician finds and what the sensor hears must be those of
// the start step by step: the panels first, then the port and the sequence.
#include "support/popups.h"
#include "support/qt_wait.h"
#include "support/sim_helpers.h"
#include "support/widgets.h"

#include "app/close_signals.h"
#include "app/program.h"
#include "protocol/traffic_log.h"
#include "sim/memory_line.h"
#include "sim/virtual_event_loop.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace kvor;
using namespace kvor::ui;

// The main window, when there is one.
QWidget* MainWindow(app::Program& program) {
    return program.hasViews() ? &program.views().window() : nullptr;
}

// Every named control of the window (the pages and the dialog are its
// children) with its text and dimming.
std::vector<std::string> EveryControl(app::Program& program) {
    struct Window : Widgets {
        explicit Window(app::Program& p) : program(p) {}
        QWidget* root() const override { return MainWindow(program); }
        app::Program& program;
    } window(program);
    std::vector<std::string> controls;
    for (QWidget* c : window.root()->findChildren<QWidget*>()) {
        const std::string name = c->objectName().toStdString();
        if (name.empty() || name.rfind("qt_", 0) == 0) continue;
        controls.push_back(name + " \"" + window.Text(name) + "\"" +
                           (c->isEnabled() ? "" : " dimmed"));
    }
    std::sort(controls.begin(), controls.end());
    return controls;
}

// What a start leaves: every control's text and dimming, the pop-ups, and
// every byte the sensor heard.
struct Started {
    std::vector<std::string> controls;
    std::vector<std::string> messages;
    std::vector<uint8_t> written;
    // Per frame written: were the panels there when it went out?
    std::vector<bool> panelsAtFrame;
};

struct Case {
    const char* name;
    std::function<void(sim::SimConfig&)> sensor;
    bool portOpens = true;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// What a fresh program starts with: settings that name COM port `comPort`
// at 115200 baud, the simulated sensor on a fresh in-memory line at that
// rate, the virtual clock, and pop-ups answered from a script.
struct StartBench {
    StartBench(int comPort, const sim::SimConfig& config) : line(clock, config) {
        std::ofstream(settings) << "[CONNECTION]\nCOM Port = " << comPort << "\nBaudrate = 4\n";
    }
    StartBench(const StartBench&) = delete;
    StartBench& operator=(const StartBench&) = delete;

    app::ProgramOptions options() {
        app::ProgramOptions o;
        o.loop = &clock;
        o.settingsFile = settings;
        o.portFactory = line.portFactory();
        return o;
    }
    // A program of the bench: its pop-ups answered from the script.
    void take(app::Program& program) { program.popups.setResponder(&popups); }

    QTemporaryDir dir;
    const std::string settings = dir.filePath("MX-Reruz.ini").toStdString();
    sim::VirtualEventLoop clock;
    sim::MemoryLine line;
    ScriptedPopups popups;
};

class ProgramStart : public ::testing::TestWithParam<Case> {
  protected:
    // One start of a fresh program on COM port 1 (the sensor hears nothing
    // at a rate other than its 115200 baud).
    Started start(const std::function<void(app::Program&)>& how) {
        sim::SimConfig config;
        config.baudIndex = 4;
        config.baudCheck = true;
        GetParam().sensor(config);
        StartBench bench(1, config);
        if (!GetParam().portOpens) bench.line.failOpens(link::PORT_NOT_FOUND);
        Started s;
        {
            app::Program program(bench.options());
            bench.take(program);
            program.trace.watch(program.session.channel, bench.clock,
                                [&s, &program](const protocol::TrafficEntry& e) {
                                    if (e.kind == protocol::Traffic::FrameOut)
                                        s.panelsAtFrame.push_back(MainWindow(program) != nullptr);
                                });
            how(program);
            s.controls = EveryControl(program);
            program.DiscardPanels();
        }
        for (const auto& m : bench.popups.messages) s.messages.push_back(m.title + ": " + m.text);
        s.written = bench.line.written();
        return s;
    }
};

TEST_P(ProgramStart, ShowsAndSendsWhatTheStartStepByStepDoes) {
    const Started stepwise = start([](app::Program& p) {
        ASSERT_EQ(p.LoadPanels(), 0);
        p.SetDefaults();
        p.Connect();
        p.views().ShowMainPanel();
    });
    const Started started = start([](app::Program& p) { ASSERT_EQ(p.Start(), 0); });

    EXPECT_EQ(started.controls, stepwise.controls);
    EXPECT_EQ(started.messages, stepwise.messages);
    EXPECT_EQ(started.written, stepwise.written);
    if (!GetParam().portOpens) {
        EXPECT_TRUE(started.written.empty());
        return;
    }
    // The dummy frame went out before the panels were made, all the rest after.
    ASSERT_GE(started.panelsAtFrame.size(), 2u);
    EXPECT_FALSE(started.panelsAtFrame[0]);
    for (size_t i = 1; i < started.panelsAtFrame.size(); ++i)
        EXPECT_TRUE(started.panelsAtFrame[i]) << "frame " << i;
}

// SIGTERM or SIGINT right after the dummy frame, while there is no panel
// yet: the close is not lost; it waits for the panels, then saves what they
// hold and ends the program.
TEST(ProgramStartClose, ACloseBeforeThePanelsWaitsForThem) {
    sim::SimConfig config;
    config.baudIndex = 4;
    StartBench bench(3, config);
    sim::VirtualEventLoop& clock = bench.clock;
    app::Program program(bench.options());
    bench.take(program);
    bool asked = false;
    program.trace.watch(program.session.channel, clock, [&](const protocol::TrafficEntry& e) {
        if (e.kind != protocol::Traffic::FrameOut || asked) return;
        ASSERT_EQ(MainWindow(program), nullptr);
        asked = true;
        program.requestClose();
    });

    ASSERT_EQ(program.Start(), 0);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(ProcessEventsUntil([&clock] { return clock.quitRequested(); }));
    std::ifstream in(bench.settings, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("COM Port = 3\r\nBAUDRATE = 4\r\n"), std::string::npos) << text;
    program.DiscardPanels();
}

// From the sequence's first pause to its end the window is on screen and
// takes no input (busy cursor); then it takes input.
TEST(ProgramStartBusy, TheWindowShowsTheSequenceAndTakesNoInputUntilItEnds) {
    sim::SimConfig config;
    config.baudIndex = 4;
    StartBench bench(1, config);
    app::Program program(bench.options());
    bench.take(program);
    int framesWithWindow = 0;
    program.trace.watch(program.session.channel, bench.clock, [&](const protocol::TrafficEntry& e) {
        if (e.kind != protocol::Traffic::FrameOut || !MainWindow(program)) return;
        ++framesWithWindow;
        EXPECT_TRUE(MainWindow(program)->isVisible()) << "frame " << framesWithWindow;
        EXPECT_TRUE(program.views().gate.busy()) << "frame " << framesWithWindow;
    });
    ASSERT_EQ(program.Start(), 0);
    EXPECT_GE(framesWithWindow, 3); // firmware, hardware, the blocks
    EXPECT_FALSE(program.views().gate.busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    program.DiscardPanels();
}

INSTANTIATE_TEST_SUITE_P(
    Sensors, ProgramStart,
    ::testing::Values(
        Case{"Identified", [](sim::SimConfig&) {}},
        Case{"Silent", [](sim::SimConfig& c) { c.faults.silent = true; }},
        Case{"FirmwareTooOld", [](sim::SimConfig& c) { c.identity.firmwareVersion = 300; }},
        Case{"ForeignFamily", [](sim::SimConfig& c) { c.identity.familyText = "K-VOR-PQ"; }},
        Case{"PortDoesNotOpen", [](sim::SimConfig&) {}, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
