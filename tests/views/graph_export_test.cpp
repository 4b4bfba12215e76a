// SPDX-License-Identifier: GPL-3.0-or-later
// SAVE GRAPH: the graph shown in the shared place goes to the file chosen in
// the file dialog, as a picture or as its numbers, and the status line says
// how it went.
#include "support/program_fixture.h"

#include "core/live_values.h"
#include "core/parameter_sets.h"
#include "ui/graph_widget.h"
#include "views/graph_export.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;

class SaveGraph : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        PanelsAsAtStart();
        session().identity.pixelCount = 1024;
        session().identity.evaluationFamily = 1;
        ParameterBlock& p0 = session().params.std0;
        p0.word[word::HardwareMode] = 0;
        p0.word[word::TeachValue] = 500;
        p0.word[word::UpperTolerance] = 50;
        p0.word[word::LowerTolerance] = 50;
        p0.word[word::AnalogOutMode] = 1; // analogue traces: the maximum and the value
        for (int i = 0; i < kVideoSamples; ++i)
            session().videoProfile[size_t(i)] = uint16_t(1000 + i);
        session().videoXStep = 4;
        ShowPanel("MainPanel");
        ShowPanel("Para1Page");
    }

  public: // what the screen shows, for the tables of cases
    // RUN's drawing of 150 measurements, the value i in the i-th and the
    // maximum 900 in all: the history holds the values 50 .. 149.
    void RunSamples() {
        views().runStarted();
        session().live.maxValue = 900;
        for (int i = 0; i < 150; ++i) {
            session().live.measValue = uint16_t(i);
            views().drawMeasurement();
        }
        views().drawNow();
    }
    void VideoProfile() {
        views().videoStarted();
        session().params.lines.videoThreshold = 1100;
        views().drawVideo();
    }
    // A change of the trigger threshold shows the data graph.
    void DataProfile() {
        BandLines& lines = session().params.lines;
        lines.upperTolerance = 600;
        lines.lowerTolerance = 400;
        lines.teach = 500;
        Enter("NUMTriggThreshold", 77);
    }

  protected:
    // Presses SAVE GRAPH; the file dialog answers `file`.
    void Save(const std::string& file) {
        popups.files.push_back({QFile::exists(Q(file)) ? FILE_EXISTING : FILE_NEW, file});
        QTest::mouseClick(Find("BTNSaveGraph"), Qt::LeftButton);
    }
    static QString Q(const std::string& s) { return QString::fromStdString(s); }
    static QByteArray Read(const std::string& file) {
        QFile f(Q(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList Lines(const QByteArray& text) {
        QStringList lines = QString::fromLatin1(text).split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        return lines;
    }
    std::string Status() { return Text("StatusLine"); }
    QStringList Files() { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

// --- Pictures --------------------------------------------------------------

struct PictureCase {
    const char* file;
    QByteArray signature; // the first bytes
    const char* inside;   // text the file holds, or nullptr
};

class SavePicture : public SaveGraph, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(SavePicture, WritesTheRollGraphInTheFormatOfTheExtension) {
    const PictureCase& c = GetParam();
    RunSamples();
    Save(path(c.file));
    EXPECT_EQ(Status(), views::kGraphSavedText);
    const QByteArray bytes = Read(path(c.file));
    EXPECT_TRUE(bytes.startsWith(c.signature));
    EXPECT_GT(bytes.size(), 2000) << "axes, ticks and six traces";
    if (c.inside) {
        EXPECT_TRUE(bytes.contains(c.inside));
    }
    EXPECT_EQ(Files(), QStringList{c.file}) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Formats, SavePicture,
                         ::testing::Values(PictureCase{"g.png", QByteArray("\x89PNG\r\n\x1a\n", 8),
                                                       nullptr},
                                           // the measured value's trace is red
                                           PictureCase{"g.svg", "<?xml", "#ff0000"},
                                           PictureCase{"g.PDF", "%PDF-", "%%EOF"}));

TEST_F(SaveGraph, PngHasTheGraphsSizeAndShowsItsTraces) {
    RunSamples();
    Save(path("roll.png"));
    QImage image;
    ASSERT_TRUE(image.loadFromData(Read(path("roll.png")), "PNG"));
    EXPECT_EQ(image.size(), Find("GRAPHRaw")->size());
    int red = 0, green = 0; // the measured value; the tolerance band
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            red += p == qRgb(0xFF, 0, 0);
            green += p == qRgb(0, 0x80, 0);
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(green, 500);
}

// --- Numbers ---------------------------------------------------------------

struct CsvCase {
    const char* what;
    void (SaveGraph::*show)();
    const char* defaultName; // the file dialog's proposal
    const char* header;
    const char* first; // the first and last line after the header
    const char* last;
    int lines; // with the header
};

void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.what; }

class SaveNumbers : public SaveGraph, public ::testing::WithParamInterface<CsvCase> {};

TEST_P(SaveNumbers, OfTheGraphShownLast) {
    const CsvCase& c = GetParam();
    // Another graph first: what counts is the one shown last.
    if (c.show == &SaveGraph::VideoProfile)
        RunSamples();
    else
        VideoProfile();
    (this->*c.show)();
    Save(path("numbers.csv"));
    EXPECT_EQ(Status(), views::kGraphSavedText);
    ASSERT_EQ(popups.fileRequests.size(), 1u);
    EXPECT_EQ(popups.fileRequests[0].defaultName, c.defaultName);
    const QStringList lines = Lines(Read(path("numbers.csv")));
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines[0], c.header);
    EXPECT_EQ(lines[1], c.first);
    EXPECT_EQ(lines.back(), c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, SaveNumbers,
    ::testing::Values(
        // the oldest sample first, drawn at x = 99; the newest at x = 0
        CsvCase{"Roll", &SaveGraph::RunSamples, "ROLL-GRAPH.png",
                "x,upperLimit,lowerLimit,setPoint,measValue,analog1,analog2",
                "99,550,450,500,50,50,900", "0,550,450,500,149,149,900", 101},
        // x is the pixel position, 4 pixels a sample
        CsvCase{"Video", &SaveGraph::VideoProfile, "VIDEO-GRAPH.png", "x,intensity,videoThreshold",
                "0,1000,1100", "1020,1255,1100", 257},
        CsvCase{"Data", &SaveGraph::DataProfile, "DATA-GRAPH.png",
                "index,intensity,triggerThreshold,upperTolerance,lowerTolerance,teach",
                "0,1000,77,600,400,500", "255,1255,77,600,400,500", 257}),
    [](const ::testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.what); });

// --- The dialog ------------------------------------------------------------

TEST_F(SaveGraph, DialogStartsInTheRecorderFilesFolderAndOffersEveryFormat) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("series"));
    views().paths.recorderFile = path("series/LINE-3.DAT");
    QTest::mouseClick(Find("BTNSaveGraph"), Qt::LeftButton);
    ASSERT_EQ(popups.fileRequests.size(), 1u);
    const FileSelectRequest& r = popups.fileRequests[0];
    EXPECT_EQ(QDir(Q(r.folder)), QDir(dir.filePath("series")));
    for (const char* pattern : {"(*.png)", "(*.svg)", "(*.pdf)", "(*.csv)"})
        EXPECT_NE(r.filter.find(pattern), std::string::npos) << pattern;
    EXPECT_NE(r.button, BUTTON_LOAD);
}

// Nothing is written, and the status line stays as it was, when the dialog is
// cancelled or the replacing of an existing file declined.
TEST_F(SaveGraph, CancelledOrDeclinedWritesNothing) {
    RunSamples();
    Put("StatusLine", "before");
    QTest::mouseClick(Find("BTNSaveGraph"), Qt::LeftButton); // cancelled
    EXPECT_TRUE(Files().isEmpty());

    QFile old(dir.filePath("old.csv"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    popups.answers.push_back(false);
    Save(path("old.csv"));
    ASSERT_EQ(popups.questions.size(), 1u);
    EXPECT_EQ(popups.questions[0].text, "Graph-File already exists - overwrite ?");
    EXPECT_EQ(Read(path("old.csv")), "old");
    EXPECT_EQ(Files(), QStringList{"old.csv"});
    EXPECT_EQ(Status(), "before");

    Save(path("old.csv")); // yes
    EXPECT_TRUE(Read(path("old.csv")).startsWith("x,upperLimit"));
    EXPECT_EQ(Status(), views::kGraphSavedText);
}

TEST_F(SaveGraph, FileThatCannotBeWrittenSaysSo) {
    RunSamples();
    QFile file(dir.filePath("a-file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFile readOnly(dir.filePath("read-only.png"));
    ASSERT_TRUE(readOnly.open(QIODevice::WriteOnly) && readOnly.write("keep") == 4);
    readOnly.close();
    ASSERT_TRUE(readOnly.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    for (const char* name :
         {"no-such-folder/g.csv", "no-such-folder/g.png", "a-file/g.pdf", "read-only.png"}) {
        SCOPED_TRACE(name);
        Put("StatusLine", "");
        Save(path(name));
        EXPECT_EQ(Status(), views::kGraphWriteFailedText);
    }
    EXPECT_EQ(Read(path("read-only.png")), "keep");
    EXPECT_EQ(Files(), (QStringList{"a-file", "read-only.png"}));
}

// --- The button ------------------------------------------------------------

TEST_F(SaveGraph, CtrlSPressesTheButtonWhereverTheFocusIs) {
    QWidget* window = Find("MainPanel");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Find("NEDITToleranceUP")->setFocus();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popups.fileRequests.empty(); }));
    EXPECT_EQ(popups.fileRequests.size(), 1u);
}

TEST_F(SaveGraph, RightClickShowsTheHelpInsideThePanel) {
    QTest::mouseClick(Find("BTNSaveGraph"), Qt::RightButton);
    EXPECT_TRUE(popups.fileRequests.empty());
    ASSERT_TRUE(Shown("HelpText1"));
    EXPECT_EQ(Text("HelpText1").rfind("SAVE-GRAPH-BUTTON:\n", 0), 0u);
    const QRect box = Find("HelpText1")->geometry();
    EXPECT_TRUE(Find("MainPanel")->rect().contains(box)) << "not cut off at the edge";
}

// The button has a place of its own on the main panel.
TEST_F(SaveGraph, ButtonCoversNoOtherControl) {
    QWidget* button = Find("BTNSaveGraph");
    const std::vector<QWidget*> transient = {Find("HelpText1"), Find("HelpText2"),
                                             Find("ConnectionDialog")};
    for (QWidget* w : button->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == button || std::find(transient.begin(), transient.end(), w) != transient.end())
            continue;
        EXPECT_FALSE(w->geometry().intersects(button->geometry())) << w->objectName().toStdString();
    }
}

} // namespace
