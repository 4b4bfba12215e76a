// SPDX-License-Identifier: GPL-3.0-or-later
// The line monitor: every frame in and out, live, as the trace writes it;
// pause, filter, clear and save; its button, keys and help; and what RUN
// costs with the window open and closed.
#include "support/memory_sensor.h"

#include "core/frames.h"
#include "protocol/acquisition.h"
#include "protocol/identification.h"
#include "protocol/teach.h"
#include "views/line_monitor.h"
#include "views/logo.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;
using protocol::Traffic;
using views::TrafficModel;

class LineMonitorTest : public MemorySensorTest {
  protected:
    void SetUp() override {
        MemorySensorTest::SetUp();
        program->SetDefaults();
        views::PreparePanels(views().forms, views().binding, session());
        ShowPanel("MainPanel");
    }
    views::LineMonitor& monitor() { return views().lineMonitor; }
    TrafficModel& model() { return monitor().model(); }
    QString cell(int row, int column) {
        return model().data(model().index(row, column), Qt::DisplayRole).toString();
    }
    std::vector<std::string> column(int c) {
        std::vector<std::string> texts;
        for (int row = 0; row < model().rowCount(); ++row)
            texts.push_back(cell(row, c).toStdString());
        return texts;
    }
    void Connect() {
        StartSensor();
        protocol::ConnectSequence(session());
    }
    // Presses the button as the mouse does.
    void OpenMonitor() { QTest::mouseClick(Find("BTNLineMonitor"), Qt::LeftButton); }
    static std::string Read(const std::string& file) {
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    static std::string Hex(const sim::Frame& f) {
        return protocol::TraceHex(f.data(), int(f.size()));
    }
};

const std::vector<std::string> kConnectSequence = {
    "dummy frame",
    "echo check",
    "reply to echo check",
    "firmware request",
    "", // the firmware text, checked by its start
    "hardware request",
    "reply to hardware request",
    "read PARA0 from RAM",
    "reply to read PARA0 from RAM",
    "read PARA1 from RAM",
    "reply to read PARA1 from RAM",
};

TEST_F(LineMonitorTest, ConnectSequenceAppearsByteForByteInOrder) {
    OpenMonitor();
    ASSERT_TRUE(monitor().visible());
    Connect();
    monitor().refresh();

    const std::vector<std::string> what = column(TrafficModel::What);
    ASSERT_EQ(what.size(), kConnectSequence.size());
    for (size_t i = 0; i < what.size(); ++i) {
        if (!kConnectSequence[i].empty()) {
            EXPECT_EQ(what[i], kConnectSequence[i]) << i;
        }
    }
    EXPECT_EQ(what[4].rfind("firmware text \"K-VOR-MX Firmware", 0), 0u) << what[4];

    // The requests are the bytes the sensor got, in order; every reply is
    // one frame, the firmware text a raw block of 72 bytes.
    const std::vector<sim::Frame> written = line->writtenFrames();
    std::vector<std::string> sent;
    for (int row = 0; row < model().rowCount(); ++row) {
        if (cell(row, TrafficModel::Direction) == "TX")
            sent.push_back(cell(row, TrafficModel::Bytes).toStdString());
        else
            EXPECT_EQ(cell(row, TrafficModel::Bytes).size(), (row == 4 ? 72 : 36) * 3 - 1) << row;
    }
    ASSERT_EQ(sent.size(), written.size());
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], Hex(written[i])) << i;
    // The sensor's echo: the request's bytes with the echo mark.
    std::string echo = Hex(written[1]);
    echo.replace(6, 5, "00 AA");
    EXPECT_EQ(cell(2, TrafficModel::Bytes).toStdString(), echo);
    // Times go forward.
    for (int row = 1; row < model().rowCount(); ++row)
        EXPECT_LE(cell(row - 1, TrafficModel::Time).toDouble(),
                  cell(row, TrafficModel::Time).toDouble());
}

// The work a program leaves for the connect sequence's pauses goes with it:
// the next program on the same clock does its own, and only its own.
TEST_F(LineMonitorTest, AProgramMadeAgainOnTheSameClockStartsClean) {
    Restart();
    program->SetDefaults();
    Connect();
    monitor().refresh();
    EXPECT_EQ(column(TrafficModel::What).size(), kConnectSequence.size());
}

// Save writes what --trace writes, line for line, from the same entries.
TEST_F(LineMonitorTest, SaveWritesTheTraceFileFormat) {
    ASSERT_TRUE(program->trace.open(path("trace.txt"), session().channel, loop()));
    Connect();
    protocol::ResetMaxMin(session());
    ASSERT_TRUE(QDir(dir.path()).mkdir("series"));
    views().paths.recorderFile = path("series/LINE-3.DAT");
    OpenMonitor();
    popups.files.push_back({FILE_NEW, path("monitor.txt")});
    monitor().save();

    ASSERT_EQ(popups.fileRequests.size(), 1u);
    EXPECT_EQ(QDir(QString::fromStdString(popups.fileRequests[0].folder)),
              QDir(dir.filePath("series")));
    const std::string trace = Read(path("trace.txt")), saved = Read(path("monitor.txt"));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 13) << trace;
    EXPECT_EQ(saved, trace);
    EXPECT_NE(monitor().status().find("Trace saved to"), std::string::npos) << monitor().status();

    // An existing file is replaced only when the technician says so.
    popups.files.push_back({FILE_EXISTING, path("monitor.txt")});
    popups.answers.push_back(false);
    monitor().clear();
    monitor().save();
    EXPECT_EQ(Read(path("monitor.txt")), trace);
    popups.files.push_back({FILE_EXISTING, path("monitor.txt")});
    monitor().save();
    EXPECT_EQ(Read(path("monitor.txt")), "");

    popups.files.push_back({FILE_NEW, path("no-such-folder/t.txt")});
    monitor().save();
    EXPECT_NE(monitor().status().find("Error writing trace file"), std::string::npos);
}

// The filter lists one command's requests and what came back to them.
struct FilterCase {
    int command;
    std::vector<std::string> what;
};

// A trace file that stops taking lines (here: beyond the largest file the
// process may write) says so once on the status line; the line monitor goes
// on seeing everything.
TEST_F(LineMonitorTest, ATraceThatStopsBeingWritableSaysSoOnce) {
    ASSERT_TRUE(program->trace.open(path("trace.txt"), session().channel, loop()));
    StartSensor();
    const uint64_t before = views().lineMonitor.ring().end();
    const protocol::Request dummy{CMD_DUMMY, 0, protocol::Expect::Nothing};
    {
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN); // the write fails instead
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        const rlimit none{1, old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
        session().channel.send(dummy);
        EXPECT_EQ(Text("StatusLine"), protocol::kTraceFileErrorText);
        session().status("RUN");
        session().channel.send(dummy);
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_TRUE(program->trace.failed());
    EXPECT_EQ(Text("StatusLine"), "RUN") << "said once";
    EXPECT_EQ(views().lineMonitor.ring().end() - before, 2u) << "the monitor saw every frame";
}

TEST_F(LineMonitorTest, FilterListsOneCommand) {
    Connect();
    OpenMonitor();
    const FilterCase cases[] = {
        {CMD_READ_RAM,
         {"read PARA0 from RAM", "reply to read PARA0 from RAM", "read PARA1 from RAM",
          "reply to read PARA1 from RAM"}},
        {CMD_ECHO, {"echo check", "reply to echo check"}},
        {CMD_MEASURE, {}},
        {TrafficModel::kAllCommands, kConnectSequence},
    };
    auto* combo = monitor().window()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.command);
        const int item = combo->findData(c.command);
        ASSERT_GE(item, 0);
        combo->setCurrentIndex(item);
        emit combo->activated(item); // as a choice in the list
        std::vector<std::string> what = column(TrafficModel::What);
        if (c.command == TrafficModel::kAllCommands) what[4] = "";
        EXPECT_EQ(what, c.what);
    }
    // New entries of another command stay out of the list.
    monitor().setFilter(CMD_ECHO);
    protocol::ResetMaxMin(session());
    monitor().refresh();
    EXPECT_EQ(model().rowCount(), 2);
}

// Paused, the list stands still and says how much came meanwhile; nothing
// is lost, and resuming lists it. Clear starts afresh.
TEST_F(LineMonitorTest, PauseHoldsTheListAndKeepsCollecting) {
    Connect();
    OpenMonitor();
    const int before = model().rowCount();
    auto* pause = monitor().window()->findChild<QPushButton*>();
    ASSERT_NE(pause, nullptr);
    ASSERT_EQ(pause->text(), "Pause");
    QTest::mouseClick(pause, Qt::LeftButton);
    ASSERT_TRUE(monitor().paused());
    protocol::ResetMaxMin(session());
    protocol::ResetMaxMin(session());
    monitor().refresh();
    EXPECT_EQ(model().rowCount(), before);
    EXPECT_EQ(monitor().status().rfind("PAUSED - 4 new held", 0), 0u) << monitor().status();

    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_FALSE(monitor().paused());
    EXPECT_EQ(model().rowCount(), before + 4);
    EXPECT_EQ(cell(before + 3, TrafficModel::What), "reply to max/min reset");

    monitor().clear();
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_EQ(monitor().ring().size(), 0u);
    protocol::ResetMaxMin(session());
    monitor().refresh();
    EXPECT_EQ(column(TrafficModel::What),
              (std::vector<std::string>{"max/min reset", "reply to max/min reset"}));
}

// RUN with the monitor open: the list grows by one batch per refresh and is
// never made anew; with the monitor closed the list does no work at all and
// no text is made, while the ring still keeps every frame.
TEST_F(LineMonitorTest, RunCostsOneBatchPerRefreshAndNothingWhenClosed) {
    sim::SimConfig config;
    config.lineSpeed = true; // 19200 baud: a measurement every 38 ms
    StartSensor(config);
    protocol::ConnectSequence(session());
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        if (open) OpenMonitor();
        monitor().refresh();
        const int batches = model().batches(), resets = model().resets();
        const long long cells = model().cellsMade();
        const uint64_t entries = monitor().ring().end();
        QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
        // The window's timer, on the virtual clock: 10 times a second.
        const double t0 = clock.timer();
        int ticks = 0;
        for (int i = 1; i <= 800; ++i)
            clock.at(t0 + 0.1 * i, [&] {
                ++ticks;
                if (monitor().visible()) monitor().refresh();
            });
        clock.at(t0 + 80.05, [this] { session().setRunState(RUN_STOPPED); });
        protocol::PushRUN(session());
        const uint64_t frames = monitor().ring().end() - entries;
        EXPECT_GT(frames, 2000u) << "a RUN of thousands of frames";
        EXPECT_EQ(model().resets(), resets);
        if (open) {
            EXPECT_LE(model().batches() - batches, ticks);
            EXPECT_LE(inserted.count(), ticks);
            EXPECT_GT(inserted.count(), ticks / 2);
            monitor().refresh();
            EXPECT_EQ(model().rowCount(), int(monitor().ring().size()));
            // KVOR_SCREENSHOTS=docs: the monitor during RUN as the README shows it.
            if (const QString docs = qEnvironmentVariable("KVOR_SCREENSHOTS"); !docs.isEmpty())
                monitor().window()->grab().save(docs + "/line-monitor.png");
        } else {
            EXPECT_EQ(model().batches(), batches);
            EXPECT_EQ(inserted.count(), 0);
            EXPECT_EQ(model().cellsMade(), cells);
        }
    }
}

TEST_F(LineMonitorTest, CtrlLTogglesBetweenPanelAndMonitorEscCloses) {
    QWidget* panel = Find("MainPanel");
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    Find("BTNStop")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor().visible(); }));
    QWidget* window = monitor().window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(QApplication::focusWidget(), window->findChild<QTableView*>());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitForWindowActive(panel));
    EXPECT_TRUE(monitor().visible());

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(monitor().visible());
}

TEST_F(LineMonitorTest, CopyGivesTheRowsChosenAsTraceLines) {
    Connect();
    OpenMonitor();
    auto* table = monitor().window()->findChild<QTableView*>();
    table->selectRow(1);
    table->selectionModel()->select(model().index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    const std::string text = QApplication::clipboard()->text().toStdString();
    const std::string all = monitor().text();
    const size_t first = all.find('\n') + 1;
    const size_t third = all.find('\n', all.find('\n', first) + 1) + 1;
    EXPECT_EQ(text, all.substr(first, third - first));
}

TEST_F(LineMonitorTest, RightClickShowsHelpAndOpensNothing) {
    QTest::mouseClick(Find("BTNLineMonitor"), Qt::RightButton);
    EXPECT_FALSE(monitor().visible());
    ASSERT_TRUE(Shown("HelpText1"));
    EXPECT_EQ(Text("HelpText1").rfind("LINE-MONITOR-BUTTON:\n", 0), 0u);
    const QRect box = Find("HelpText1")->geometry();
    EXPECT_TRUE(Find("MainPanel")->rect().contains(box)) << "not cut off at the edge";
}

TEST_F(LineMonitorTest, ClosesWithTheMainPanel) {
    OpenMonitor();
    ASSERT_TRUE(monitor().visible());
    const QPointer<QWidget> window = monitor().window();
    program->DiscardPanels();
    EXPECT_TRUE(!window || !window->isVisible());
}

} // namespace
