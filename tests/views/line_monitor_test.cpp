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
        PanelsAsAtStart();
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
    "reply to echo check: echo mark",
    "firmware request",
    "", // the firmware text, checked by its start
    "hardware request",
    "reply to hardware request: family 1, 4096 pixels, span 2048, firmware 316, model 80, "
    "video 1024",
    "read PARA0 from RAM",
    "reply to read PARA0 from RAM: Power=500 Power-Mode=1 Polarity=1 Eval-Mode=1 Eval-Begin=1 "
    "Eval-End=1024 Teach-Value=512 Upper-Tolerance=100 Lower-Tolerance=100 Average=2 "
    "Trigger-Mode=0 Analog-Out-Mode=0 CCD-OP-Mode=0 Hardware-Mode=1 Video-Threshold=25",
    "read PARA1 from RAM",
    "reply to read PARA1 from RAM: Trigger-Threshold=256 RS-232-Mode=0 RS-232-Baudrate=1 "
    "Analog-Zoom-Mode=0 Para5=0 Para6=0 Para7=0 Para8=0 Para9=0 Para10=0 Para11=0 "
    "um-Slope=1024 um-Offset=32767",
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
         {kConnectSequence[7], kConnectSequence[8], kConnectSequence[9], kConnectSequence[10]}},
        {CMD_ECHO, {"echo check", "reply to echo check: echo mark"}},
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

// Open... shows a trace file in a window of its own, with the same
// filter, copy and save, while the live list goes on; a file that is none
// is refused and changes nothing.
TEST_F(LineMonitorTest, OpensATraceFileBesideTheLiveList) {
    ASSERT_TRUE(program->trace.open(path("trace.txt"), session().channel, loop()));
    Connect();
    protocol::ResetMaxMin(session());
    const std::string trace = Read(path("trace.txt"));
    {
        QFile f(QString::fromStdString(path("trace.txt")));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("a note of the technician\n0.9 RX 00 5"); // and a cut last line
    }
    OpenMonitor();
    monitor().refresh();
    const std::vector<std::string> live = column(TrafficModel::What);
    ASSERT_EQ(live.size(), 13u);

    popups.files.push_back({FILE_EXISTING, path("trace.txt")});
    QTest::mouseClick(monitor().window()->findChild<QPushButton*>("OpenTrace"), Qt::LeftButton);
    ASSERT_EQ(popups.fileRequests.size(), 1u);
    EXPECT_EQ(popups.fileRequests[0].button, BUTTON_LOAD);
    views::LineMonitor* file = monitor().fileMonitor();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->visible());
    EXPECT_TRUE(monitor().visible()) << "the live list stays";
    QWidget* window = file->window();
    EXPECT_TRUE(window->windowTitle().endsWith("trace.txt")) << window->windowTitle().toStdString();
    EXPECT_EQ(window->findChildren<QPushButton*>().size(), 2)
        << "Save and Open, no Pause, no Clear";
    EXPECT_EQ(file->text(), trace) << "the entries, their requests and their fields";
    EXPECT_NE(file->status().find("13 listed of 13 entries of " + path("trace.txt")),
              std::string::npos)
        << file->status();
    EXPECT_NE(file->status().find("lines skipped: 2 (no trace lines), the first is line 14"),
              std::string::npos)
        << file->status();

    // The filter and copy, as a technician uses them.
    auto* combo = window->findChild<QComboBox*>();
    const int item = combo->findData(CMD_RESET_MAXMIN);
    combo->setCurrentIndex(item);
    emit combo->activated(item);
    ASSERT_EQ(file->model().rowCount(), 2);
    auto* table = window->findChild<QTableView*>();
    table->selectAll();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    const size_t last2 = trace.rfind('\n', trace.rfind('\n', trace.size() - 2) - 1) + 1;
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), trace.substr(last2));
    popups.files.push_back({FILE_NEW, path("resets.txt")});
    file->save();
    EXPECT_EQ(Read(path("resets.txt")), trace.substr(last2));

    // The live list goes on by itself.
    protocol::ResetMaxMin(session());
    monitor().refresh();
    file->refresh();
    EXPECT_EQ(model().rowCount(), 15);
    EXPECT_EQ(file->model().rowCount(), 2);

    // Ctrl+O in the file window: a binary file is refused, the window keeps its file.
    {
        QFile f(QString::fromStdString(path("binary.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x00\x01\xFF\xFE\n\x7F"
                           "ELF",
                           9));
    }
    popups.files.push_back({FILE_EXISTING, path("binary.txt")});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(table, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(popups.fileRequests.size(), 3u);
    EXPECT_NE(file->status().find(path("binary.txt") + " is no trace file"), std::string::npos)
        << file->status();
    EXPECT_EQ(file->path(), path("trace.txt"));
    EXPECT_EQ(file->model().rowCount(), 2);
    // A folder neither.
    EXPECT_FALSE(monitor().openFile(dir.path().toStdString()));
    EXPECT_NE(monitor().status().find("Cannot open trace file"), std::string::npos);

    // Closing the main panel closes both.
    monitor().close();
    EXPECT_FALSE(file->visible());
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
