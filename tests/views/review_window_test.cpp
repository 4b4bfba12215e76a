// SPDX-License-Identifier: GPL-3.0-or-later
// The review window as a user works it: Ctrl+O in the main window and the
// file dialog, the plot with its band, zoom and pan by keys, a range selected
// by Shift+drag, the band typed in, the unit, copy and save; a refused file
// keeps what is shown.
#include "support/fifo.h"
#include "support/memory_sensor.h"

#include "core/cp1252.h"
#include "core/live_values.h"
#include "core/recorder_file.h"
#include "views/review_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>
#include <qcustomplot.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace kvor;

// Rows of the statistics table.
enum Row { Count, Mean, Sd, Minimum, Maximum, Range, InBand, Cp, Cpk, Drift };

class ReviewWindowTest : public MemorySensorTest {
  protected:
    void SetUp() override {
        MemorySensorTest::SetUp();
        PanelsAsAtStart();
        ShowPanel("MainPanel");
    }
    views::ReviewWindow& review() { return views().review; }
    template <class W = QWidget> W* Part(const char* name) {
        W* w = review().window() ? review().window()->findChild<W*>(name) : nullptr;
        if (!w) ADD_FAILURE() << "no " << name;
        return w;
    }
    std::string Cell(Row row, int column) {
        QTableWidgetItem* item = Part<QTableWidget>("ReviewStatistics")->item(row, column);
        return item ? item->text().toStdString() : "";
    }
    // A recorder file of mode 0, one sample each 0.5 s, micrometres ten times the pixels.
    std::string Recorder(const char* name, const std::vector<uint16_t>& values) {
        core::ParameterBlock para1{};
        std::string text =
            core::RecorderHeader(0, "18.12.2026", "10:00:00", 0.5, int(values.size()), para1);
        for (const uint16_t v : values) {
            core::LiveValues live;
            live.measValue = v;
            live.measValueUm = v * 10u;
            text += core::RecorderSampleLine(live);
        }
        std::ofstream(path(name), std::ios::binary) << core::utf8ToCp1252(text);
        return path(name);
    }
    // Ctrl+O in the main window, the file chosen in the dialog.
    void OpenByKeys(const std::string& file) {
        popups.files.push_back({ui::FILE_EXISTING, file});
        QWidget* panel = Find("MainPanel");
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        QTest::keyClick(panel, Qt::Key_O, Qt::ControlModifier);
    }
    static void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The mouse moved over a widget (QTest's moves do not reach an offscreen
    // window's widgets once a button went up).
    static void Move(QWidget* w, QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton,
                         buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    int Px(double time) {
        return int(std::lround(Part<QCustomPlot>("ReviewPlot")->xAxis->coordToPixel(time)));
    }
};

const std::vector<uint16_t> kTen = {500, 502, 499, 503, 501, 498, 504, 500, 520, 480};

// Ctrl+O opens the chosen file in the window: the plot holds every sample,
// the statistics are the series', and the band is the pages' band lines.
TEST_F(ReviewWindowTest, CtrlOOpensARecorderFileWithThePagesBand) {
    session().params.lines.teach = 500;
    session().params.lines.lowerTolerance = 495;
    session().params.lines.upperTolerance = 505;
    OpenByKeys(Recorder("RECORD.DAT", kTen));
    ASSERT_TRUE(review().visible());
    ASSERT_EQ(popups.fileRequests.size(), 1u);
    EXPECT_EQ(popups.fileRequests[0].folder, dir.path().toStdString());
    EXPECT_NE(review().window()->windowTitle().indexOf("RECORD.DAT"), -1);
    auto* plot = Part<QCustomPlot>("ReviewPlot");
    EXPECT_EQ(plot->graph(0)->dataCount(), 10);
    EXPECT_EQ(Cell(Count, 0), "10");
    EXPECT_EQ(Cell(Mean, 0), "500.7");
    EXPECT_EQ(Cell(Minimum, 0), "480");
    EXPECT_EQ(Cell(InBand, 0), "80 %");
    EXPECT_EQ(Cell(Count, 1), ""); // no selection yet
    EXPECT_EQ(Part<QLineEdit>("ReviewLower")->text(), "495");
    EXPECT_EQ(Part<QLineEdit>("ReviewUpper")->text(), "505");
    EXPECT_EQ(Part<QLineEdit>("ReviewSetPoint")->text(), "500");
    // Band and set-point drawn in the plot and in the histogram.
    EXPECT_EQ(plot->itemCount(), 4); // fill, two limits, set-point
    EXPECT_EQ(Part<QCustomPlot>("ReviewHistogram")->itemCount(), 3);
    EXPECT_NE(Text("StatusLine"), "x"); // the main window is untouched and still there
}

// Shift+drag selects a range of time: its statistics beside the whole
// series'; a click drops it, and so does Esc; Esc again closes the window.
TEST_F(ReviewWindowTest, ShiftDragSelectsARangeEscDropsItThenCloses) {
    ASSERT_TRUE(review().open(Recorder("r.dat", kTen)));
    auto* plot = Part<QCustomPlot>("ReviewPlot");
    QApplication::processEvents();
    plot->replot();
    const int y = plot->axisRect()->center().y();
    // From 0.9 s to 2.6 s: the samples at 1, 1.5, 2 and 2.5 s.
    QTest::mousePress(plot, Qt::LeftButton, Qt::ShiftModifier, QPoint(Px(0.9), y));
    Move(plot, QPoint(Px(1.8), y), Qt::LeftButton);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::ShiftModifier, QPoint(Px(2.6), y));
    ASSERT_TRUE(review().selection());
    EXPECT_EQ(Cell(Count, 1), "4");
    EXPECT_EQ(Cell(Minimum, 1), "498");
    EXPECT_EQ(Cell(Maximum, 1), "503");
    EXPECT_EQ(Cell(Count, 0), "10");
    // The cursor read-out names the nearest sample.
    Move(plot, QPoint(Px(1.45), y));

    EXPECT_EQ(Part<QLabel>("ReviewCursor")->text().toStdString(), "1.5 s: 503 pixel");

    // The right button selects too.
    QTest::mousePress(plot, Qt::RightButton, {}, QPoint(Px(3.9), y));
    QTest::mouseRelease(plot, Qt::RightButton, {}, QPoint(Px(4.6), y));
    EXPECT_EQ(Cell(Count, 1), "2");
    QTest::keyClick(plot, Qt::Key_Escape);
    EXPECT_FALSE(review().selection());
    EXPECT_EQ(Cell(Count, 1), "");
    EXPECT_TRUE(review().visible());
    QTest::keyClick(plot, Qt::Key_Escape);
    EXPECT_FALSE(review().visible());
}

// + and - zoom the time axis about its middle, Left and Right pan it,
// Home fits the whole series again.
TEST_F(ReviewWindowTest, KeysZoomAndPan) {
    ASSERT_TRUE(review().open(Recorder("r.dat", kTen)));
    auto* plot = Part<QCustomPlot>("ReviewPlot");
    const QCPRange all = plot->xAxis->range();
    QTest::keyClick(plot, Qt::Key_Plus);
    EXPECT_NEAR(plot->xAxis->range().size(), all.size() / 2, 1e-9);
    EXPECT_NEAR(plot->xAxis->range().center(), all.center(), 1e-9);
    const QCPRange zoomed = plot->xAxis->range();
    QTest::keyClick(plot, Qt::Key_Right);
    EXPECT_NEAR(plot->xAxis->range().lower, zoomed.lower + zoomed.size() * 0.1, 1e-9);
    QTest::keyClick(plot, Qt::Key_Minus);
    QTest::keyClick(plot, Qt::Key_Minus);
    EXPECT_NEAR(plot->xAxis->range().size(), all.size() * 2, 1e-9);
    QTest::keyClick(plot, Qt::Key_Home);
    EXPECT_EQ(plot->xAxis->range(), all);
    EXPECT_LE(all.lower, 0);
    EXPECT_GE(all.upper, 4.5);
}

// The band typed in counts at once; in µm there is no band until one is
// typed, and the values are the file's micrometres.
TEST_F(ReviewWindowTest, BandTypedInAndTheUnit) {
    ASSERT_TRUE(review().open(Recorder("r.dat", kTen)));
    Type(Part<QLineEdit>("ReviewLower"), "490");
    Type(Part<QLineEdit>("ReviewUpper"), "510");
    EXPECT_EQ(Cell(InBand, 0), "80 %");
    EXPECT_NE(Cell(Cp, 0), "—");
    Type(Part<QLineEdit>("ReviewUpper"), "");
    EXPECT_EQ(Cell(InBand, 0), "80 %") << "one limit alone changes nothing yet";
    Type(Part<QLineEdit>("ReviewUpper"), "abc");
    EXPECT_EQ(Part<QLineEdit>("ReviewUpper")->text(), "510");
    EXPECT_NE(Part<QLabel>("ReviewStatus")->text().indexOf("Not a number"), -1);

    auto* unit = Part<QComboBox>("ReviewUnit");
    unit->setFocus();
    QTest::keyClick(unit, Qt::Key_Down); // to µm, as activated
    EXPECT_EQ(Cell(Mean, 0), "5007");
    EXPECT_EQ(Cell(InBand, 0), "—");
    EXPECT_EQ(Part<QLineEdit>("ReviewLower")->text(), "");
    QTest::keyClick(unit, Qt::Key_Up);
    EXPECT_EQ(Cell(Mean, 0), "500.7");
    EXPECT_EQ(Part<QLineEdit>("ReviewLower")->text(), "490");
}

// A constant series has no deviation and no Cp, shown as "—".
TEST_F(ReviewWindowTest, ConstantSeriesShowsDashes) {
    ASSERT_TRUE(review().open(Recorder("c.dat", std::vector<uint16_t>(50, 512))));
    review().setBand(500, 520);
    EXPECT_EQ(Cell(Sd, 0), "—");
    EXPECT_EQ(Cell(Cp, 0), "—");
    EXPECT_EQ(Cell(Cpk, 0), "—");
    EXPECT_EQ(Cell(InBand, 0), "100 %");
}

// A file that cannot be read says why and leaves the series shown as it was.
TEST_F(ReviewWindowTest, RefusedFileKeepsTheSeriesShown) {
    ASSERT_TRUE(review().open(Recorder("r.dat", kTen)));
    const std::string fifo = path("pipe.dat");
    ASSERT_TRUE(MakeFifo(fifo));
    std::ofstream(path("garbage.dat"), std::ios::binary) << std::string("\x7f"
                                                                        "ELF\x02\x01\x01\0\0",
                                                                        9);
    const struct {
        std::string file;
        const char* says;
    } cases[] = {
        {fifo, "not a regular file"},
        {path("garbage.dat"), "not a text file"},
        {path("missing.dat"), "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        popups.messages.clear();
        EXPECT_TRUE(ReturnsWithoutWaiting(fifo, [&] { OpenByKeys(c.file); }));
        ASSERT_EQ(popups.messages.size(), 1u);
        EXPECT_NE(popups.messages[0].text.find("Cannot open " + c.file + ": " + c.says),
                  std::string::npos)
            << popups.messages[0].text;
        EXPECT_EQ(review().path(), path("r.dat"));
        EXPECT_EQ(Cell(Count, 0), "10");
    }
}

// Copy puts the statistics on the clipboard as text; Save writes them as
// CSV or JSON by the name's extension, with the selection's row.
TEST_F(ReviewWindowTest, CopyAndSave) {
    ASSERT_TRUE(review().open(Recorder("r.dat", kTen)));
    review().select(1, 2.5);
    QTest::mouseClick(Part("ReviewCopy"), Qt::LeftButton);
    const std::string copied = QApplication::clipboard()->text().toStdString();
    EXPECT_NE(
        copied.find("whole series\nrange of time:      whole series\ncount:              10\n"),
        std::string::npos)
        << copied;
    EXPECT_NE(copied.find("selection\nrange of time:      selection, from 1 s to 2.5 s\n"
                          "count:              4\n"),
              std::string::npos)
        << copied;

    const auto read = [](const std::string& file) {
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    };
    popups.files.push_back({ui::FILE_NEW, path("stats.csv")});
    QTest::mouseClick(Part("ReviewSave"), Qt::LeftButton);
    const std::string csv = read(path("stats.csv"));
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "selection,from,to,unit,count,mean,standardDeviation,minimum,maximum,range,lower,"
              "upper,setPoint,inBand,cp,cpk,drift,driftUnit");
    EXPECT_NE(csv.find("\nwhole series,,,pixel,10,500.7,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\nselection,1,2.5,pixel,4,"), std::string::npos) << csv;

    popups.files.push_back({ui::FILE_NEW, path("stats.json")});
    QTest::mouseClick(Part("ReviewSave"), Qt::LeftButton);
    const std::string json = read(path("stats.json"));
    EXPECT_EQ(json.rfind("{\"file\":\"" + path("r.dat") + "\",\"kind\":\"recorder file\"", 0), 0u)
        << json;
    EXPECT_NE(json.find("\"label\":\"selection\""), std::string::npos);
    EXPECT_NE(Part<QLabel>("ReviewStatus")->text().indexOf("Statistics saved to"), -1);
}

// KVOR_SCREENSHOTS=docs: the window with a drifting series, its band, a
// selection and the histogram, as the manual shows it.
TEST_F(ReviewWindowTest, Screenshot) {
    const QString docs = qEnvironmentVariable("KVOR_SCREENSHOTS");
    if (docs.isEmpty()) GTEST_SKIP() << "KVOR_SCREENSHOTS not set";
    std::vector<uint16_t> values;
    for (int k = 0; k < 600; ++k)
        values.push_back(
            uint16_t(500 + k / 60 + int(6 * std::sin(k * 0.7) + 4 * std::cos(k * 1.9))));
    session().params.lines.teach = 505;
    session().params.lines.lowerTolerance = 490;
    session().params.lines.upperTolerance = 520;
    ASSERT_TRUE(review().open(Recorder("RECORD.DAT", values)));
    review().select(200, 260);
    review().window()->resize(1180, 620);
    QApplication::processEvents();
    review().plot()->replot();
    review().histogram()->replot();
    auto* plot = Part<QCustomPlot>("ReviewPlot");
    Move(plot, QPoint(Px(230), plot->axisRect()->center().y()));
    EXPECT_TRUE(review().window()->grab().save(docs + "/review-window.png"));
}

} // namespace
