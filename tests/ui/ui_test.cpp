// The UI adapter: how it turns what the user does with a control into events
// for the control's handler, and what it keeps of the program's values.
#include "ui/controls.h"
#include "ui/graph_widget.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace kvor::ui;

// "Event" recorded when the right-click hook runs.
constexpr int kRightClickHook = -1;

std::vector<std::pair<int, int>> seen; // (control, event)

int Record(int, int control, int event) {
    seen.push_back({control, event});
    return 0;
}

// The six panels loaded (offscreen) as the program loads them, the main panel
// and the Para1 page displayed, and a recording handler on a few controls.
class UiAdapter : public ::testing::Test {
  protected:
    void SetUp() override {
        UiReset();
        ASSERT_TRUE(LoadPanels());
        seen.clear();
        for (int c : {MAIN_BTNRun, MAIN_TOGGBTN_Para2, MAIN_RBTEeprom})
            SetCtrlHandler(PANEL, c, Record);
        for (int c : {PARA1_DROPpolarity, PARA1_NEDITToleranceUP}) SetCtrlHandler(PARA1, c, Record);
        DisplayPanel(PANEL);
        DisplayPanel(PARA1);
    }
    void TearDown() override { UiReset(); }

    static bool LoadPanels() {
        if (LoadPanel(0, PANEL) != PANEL) return false;
        for (PanelId page : {PARA1, PARA2, RECORDER, CALIB, POPUP})
            if (LoadPanel(PANEL, page) != page) return false;
        return true;
    }
    std::vector<int> events() {
        std::vector<int> e;
        for (auto [c, ev] : seen) e.push_back(ev);
        return e;
    }
};

// How the user works a button: with the mouse, with the Space key, or
// through assistive technology (its press action, or toggle action for a
// checkable button).
enum class Use { Mouse, Space, Press, Toggle };

void Work(QWidget* w, Use use) {
    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(w)->actionInterface();
    switch (use) {
    case Use::Mouse: QTest::mouseClick(w, Qt::LeftButton); break;
    case Use::Space: QTest::keyClick(w, Qt::Key_Space); break;
    case Use::Press: // an animated click: down now, the click a moment later
        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(QTest::qWaitFor([w] { return !static_cast<QAbstractButton*>(w)->isDown(); }));
        break;
    case Use::Toggle: actions->doAction(QAccessibleActionInterface::toggleAction()); break;
    }
}

TEST_F(UiAdapter, OnlyTheMouseMakesALeftPress) {
    struct Case {
        int control;
        Use use;
        std::vector<int> events;
    };
    const Case cases[] = {
        {MAIN_BTNRun, Use::Mouse, {EVENT_LEFT_CLICK, EVENT_COMMIT}},
        {MAIN_BTNRun, Use::Space, {EVENT_KEYPRESS, EVENT_COMMIT}},
        {MAIN_BTNRun, Use::Press, {EVENT_COMMIT}},
        {MAIN_TOGGBTN_Para2, Use::Mouse, {EVENT_LEFT_CLICK, EVENT_VAL_CHANGED, EVENT_COMMIT}},
        {MAIN_TOGGBTN_Para2, Use::Space, {EVENT_KEYPRESS, EVENT_VAL_CHANGED, EVENT_COMMIT}},
        {MAIN_TOGGBTN_Para2, Use::Toggle, {EVENT_VAL_CHANGED, EVENT_COMMIT}},
        {MAIN_RBTEeprom, Use::Toggle, {EVENT_VAL_CHANGED, EVENT_COMMIT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.control << ", use " << int(c.use));
        SetCtrlVal(PANEL, c.control, 0);
        seen.clear();
        Work(CtrlWidget(PANEL, c.control), c.use);
        EXPECT_EQ(events(), c.events);
        if (c.control != MAIN_BTNRun) {
            EXPECT_EQ(GetCtrlInt(PANEL, c.control), 1);
        }
    }
}

TEST_F(UiAdapter, RightClicksAndKeysReachTheHandler) {
    QWidget* w = CtrlWidget(PARA1, PARA1_NEDITToleranceUP);
    QTest::mouseClick(w, Qt::RightButton);
    QTest::mouseDClick(w, Qt::RightButton);
    EXPECT_EQ(seen.front(), (std::pair<int, int>{PARA1_NEDITToleranceUP, EVENT_RIGHT_CLICK}));
    EXPECT_EQ(seen.back().second, EVENT_RIGHT_DOUBLE_CLICK);
    seen.clear();
    QTest::keyClick(CtrlWidget(PANEL, MAIN_BTNRun), Qt::Key_A);
    EXPECT_EQ(events(), (std::vector<int>{EVENT_KEYPRESS}));
}

TEST_F(UiAdapter, ASecondHandlerReplacesTheFirst) {
    std::vector<int> committed;
    SetCtrlHandler(PANEL, MAIN_BTNRun, [&committed](int panel, int control, int event) {
        if (event == EVENT_COMMIT) committed.push_back(panel * 100 + control);
        return 0;
    });
    QTest::mouseClick(CtrlWidget(PANEL, MAIN_BTNRun), Qt::LeftButton);
    EXPECT_EQ(committed, (std::vector<int>{PANEL * 100 + MAIN_BTNRun}));
    EXPECT_TRUE(seen.empty()) << "the new handler replaced the old one";
}

TEST_F(UiAdapter, RightClickHookRunsBeforeTheHandler) {
    SetRightClickHook([](int, int control) { seen.push_back({control, kRightClickHook}); });
    QTest::mouseClick(CtrlWidget(PARA1, PARA1_NEDITToleranceUP), Qt::RightButton);
    EXPECT_EQ(seen,
              (std::vector<std::pair<int, int>>{{PARA1_NEDITToleranceUP, kRightClickHook},
                                                {PARA1_NEDITToleranceUP, EVENT_RIGHT_CLICK}}));
}

TEST_F(UiAdapter, ResetForgetsHandlersAndTheRightClickHook) {
    SetRightClickHook([](int, int control) { seen.push_back({control, kRightClickHook}); });
    UiReset();
    ASSERT_TRUE(LoadPanels());
    DisplayPanel(PANEL);
    DisplayPanel(PARA1);
    QTest::mouseClick(CtrlWidget(PANEL, MAIN_BTNRun), Qt::LeftButton);
    QTest::mouseClick(CtrlWidget(PARA1, PARA1_NEDITToleranceUP), Qt::RightButton);
    EXPECT_EQ(CallCtrlCallback(PANEL, MAIN_RBTEeprom, EVENT_COMMIT), 0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(UiAdapter, ValuesSetByTheProgramRaiseNoEvents) {
    SetCtrlVal(PARA1, PARA1_NEDITToleranceUP, 77);
    SetCtrlVal(PARA1, PARA1_DROPpolarity, 1);
    SetCtrlVal(PANEL, MAIN_RBTEeprom, 1);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(GetCtrlInt(PARA1, PARA1_NEDITToleranceUP), 77);
}

TEST_F(UiAdapter, UserEditsOfInputsAreValueChangesAndCommits) {
    auto* spin = qobject_cast<QSpinBox*>(CtrlWidget(PARA1, PARA1_NEDITToleranceUP));
    spin->setValue(spin->value() + 1); // as an arrow click does
    EXPECT_EQ(events(), (std::vector<int>{EVENT_VAL_CHANGED, EVENT_COMMIT}));
    seen.clear();
    auto* combo = qobject_cast<QComboBox*>(CtrlWidget(PARA1, PARA1_DROPpolarity));
    combo->activated(0);
    EXPECT_EQ(events(), (std::vector<int>{EVENT_VAL_CHANGED, EVENT_COMMIT}));
}

TEST_F(UiAdapter, ReadOutsFollowEveryChangeOfValue) {
    // Read-outs skip a repaint when their text stays; each new value shows.
    const double values[] = {0.05, 0.05, 0.06, 0.0549, 0.05, 1e9, -1e9, 0};
    auto* readOut = qobject_cast<QDoubleSpinBox*>(CtrlWidget(PANEL, MAIN_NUMTolUpMm));
    ASSERT_TRUE(readOut && readOut->isReadOnly());
    for (double v : values) {
        SCOPED_TRACE(v);
        SetCtrlVal(PANEL, MAIN_NUMTolUpMm, v);
        EXPECT_EQ(readOut->cleanText(),
                  readOut->textFromValue(qBound(readOut->minimum(), v, readOut->maximum())));
    }
}

TEST_F(UiAdapter, AButtonOverAGraphShowsItsStateAfterEveryChange) {
    // The zoom button keeps its last picture; a toggle must still show.
    auto* zoom = qobject_cast<QAbstractButton*>(CtrlWidget(PANEL, MAIN_TOGGButtonZoom));
    ASSERT_TRUE(zoom);
    zoom->show();
    SetCtrlVal(PANEL, MAIN_TOGGButtonZoom, 0);
    const QImage off = zoom->grab().toImage();
    SetCtrlVal(PANEL, MAIN_TOGGButtonZoom, 1);
    const QImage on = zoom->grab().toImage();
    EXPECT_NE(on, off);
    SetCtrlVal(PANEL, MAIN_TOGGButtonZoom, 0);
    EXPECT_EQ(zoom->grab().toImage(), off);
    SetCtrlVal(PANEL, MAIN_TOGGButtonZoom, 1);
    EXPECT_EQ(zoom->grab().toImage(), on);
}

TEST_F(UiAdapter, TheMainPanelGivesItsGrowthToTheGraphs) {
    QWidget* panel = PanelWidget(PANEL);
    auto rect = [](int panel, int control) { return CtrlWidget(panel, control)->geometry(); };
    const QSize drawn = panel->size();
    EXPECT_EQ(panel->minimumSize(), drawn) << "never below the drawn size";
    EXPECT_LE(drawn.height(), 700) << "fits a 1366 x 768 screen with title bar and desktop panel";
    const QRect roll = rect(PANEL, MAIN_GRAPHRaw), bar = rect(PANEL, MAIN_GRAPHBar);
    const QRect status = rect(PANEL, MAIN_StatusLine), value = rect(PANEL, MAIN_NUMValue);
    const QRect run = rect(PANEL, MAIN_BTNRun), zoom = rect(PANEL, MAIN_TOGGButtonZoom);
    const QRect page = PanelWidget(PARA1)->geometry();

    const int dx = 640, dy = 384;
    panel->resize(drawn + QSize(dx, dy));
    EXPECT_EQ(rect(PANEL, MAIN_GRAPHRaw), roll.adjusted(0, 0, dx, dy));
    EXPECT_EQ(rect(PANEL, MAIN_GRAPHBar), bar.adjusted(0, dy, dx, dy));
    EXPECT_EQ(rect(PANEL, MAIN_StatusLine), status.adjusted(0, dy, dx, dy));
    EXPECT_EQ(rect(PANEL, MAIN_NUMValue), value.translated(dx, dy)) << "moves with its group";
    EXPECT_EQ(rect(PANEL, MAIN_BTNRun), run.translated(0, dy));
    EXPECT_EQ(rect(PANEL, MAIN_TOGGButtonZoom), zoom) << "stays on the graph's corner";
    EXPECT_EQ(PanelWidget(PARA1)->geometry(), page.adjusted(0, 0, 0, dy));

    panel->resize(drawn);
    EXPECT_EQ(rect(PANEL, MAIN_GRAPHRaw), roll) << "back to the drawn layout";
    EXPECT_EQ(PanelWidget(PARA1)->geometry(), page);
}

TEST_F(UiAdapter, DropDownKeepsAValueItDoesNotList) {
    SetCtrlVal(PARA1, PARA1_DROPaverage, 3);
    EXPECT_EQ(GetCtrlInt(PARA1, PARA1_DROPaverage), 3);
    SetCtrlVal(PARA1, PARA1_DROPaverage, 2);
    EXPECT_EQ(GetCtrlInt(PARA1, PARA1_DROPaverage), 2);
}

TEST_F(UiAdapter, HidingAControlHidesItsCaption) {
    SetCtrlVisible(PANEL, MAIN_NUMMax, false);
    const auto labels = PanelWidget(PANEL)->findChildren<QLabel*>();
    int captions = 0;
    for (QLabel* l : labels)
        if (l->buddy() == CtrlWidget(PANEL, MAIN_NUMMax) ||
            l->property("captionFor").toString() == "NUMMax") {
            ++captions;
            EXPECT_TRUE(l->isHidden());
        }
    EXPECT_GT(captions, 0);
}

TEST_F(UiAdapter, AddressAndTcpPortTakeTheirLengthAtMost) {
    DisplayPanel(POPUP);
    const std::pair<int, int> fields[] = {{POPUP_EDITIpAdress, 255}, {POPUP_TEXTtcpport, 31}};
    const QString typed(300, QChar('7'));
    for (auto [control, most] : fields) {
        SCOPED_TRACE(control);
        SetCtrlVal(POPUP, control, "");
        QTest::keyClicks(CtrlWidget(POPUP, control), typed);
        EXPECT_EQ(GetCtrlString(POPUP, control).size(), size_t(most)) << "typed";
        SetCtrlVal(POPUP, control, typed.toStdString());
        EXPECT_EQ(GetCtrlString(POPUP, control).size(), size_t(most)) << "set by the program";
    }
}

// The file a name chosen in the file dialog stands for, in a folder holding
// old.ini, x.txt and RECORD.DAT.
TEST(FileDialog, ChosenNameEndsInTheFilterExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"old.ini", "x.txt", "RECORD.DAT"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* filter;
        FileButton button;
        const char* chosen;
        int result;
        const char* file; // the path's name; nullptr: no path
        bool restrict = true;
    };
    const Case cases[] = {
        {"*.ini", BUTTON_OK, "x.txt", FILE_NEW, "x.txt.ini"},
        {"*.ini", BUTTON_OK, "new", FILE_NEW, "new.ini"},
        {"*.ini", BUTTON_OK, "new.", FILE_NEW, "new.ini"},
        {"*.ini", BUTTON_OK, "old", FILE_EXISTING, "old.ini"},
        {"*.ini", BUTTON_OK, "old.ini", FILE_EXISTING, "old.ini"},
        {"*.dat", BUTTON_OK, "RECORD.DAT", FILE_EXISTING, "RECORD.DAT"},
        {"*.dat", BUTTON_LOAD, "RECORD.DAT", FILE_EXISTING, "RECORD.DAT"},
        {"*.dat", BUTTON_LOAD, "x.txt", FILE_CANCELLED, nullptr},
        {"*.ini", BUTTON_LOAD, "none.ini", FILE_CANCELLED, nullptr},
        {"*.ini", BUTTON_OK, "x.txt", FILE_EXISTING, "x.txt", false},
        {"*.*", BUTTON_LOAD, "x.txt", FILE_EXISTING, "x.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filter << " " << c.chosen << " button " << c.button);
        FileSelectRequest r;
        r.filter = c.filter;
        r.button = c.button;
        r.restrictExtension = c.restrict;
        std::string path = "untouched";
        EXPECT_EQ(ChosenFile(r, dir.filePath(c.chosen).toStdString(), &path), c.result);
        EXPECT_EQ(path, c.file ? dir.filePath(c.file).toStdString() : "untouched");
    }
}

// A list of filters: a name keeps the extension of any of them, and takes
// that of the filter selected in the dialog otherwise.
TEST(FileDialog, FilterListTakesTheSelectedFiltersExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileSelectRequest r;
    r.filter = "PNG image (*.png);;CSV table (*.csv)";
    const struct {
        const char* chosen;
        const char* selected;
        const char* file;
    } cases[] = {
        {"g", "CSV table (*.csv)", "g.csv"},         {"g", "", "g.png"},
        {"g.CSV", "PNG image (*.png)", "g.CSV"},     {"g.png", "CSV table (*.csv)", "g.png"},
        {"g.txt", "CSV table (*.csv)", "g.txt.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chosen << " " << c.selected);
        std::string path;
        EXPECT_EQ(ChosenFile(r, dir.filePath(c.chosen).toStdString(), &path, c.selected), FILE_NEW);
        EXPECT_EQ(path, dir.filePath(c.file).toStdString());
    }
}

TEST_F(UiAdapter, GraphPlotsRectanglesAndCursors) {
    GraphWidget* g = Graph(PANEL, MAIN_GRAPHBar);
    ASSERT_NE(g, nullptr);
    g->deleteAllPlots();
    g->plotRectangle(10, 0.25, 20, 1.0, Qt::red, Qt::red);
    const double x[] = {1, 2, 3}, y[] = {4, 5, 6};
    g->plotXY(x, y, 3, Qt::blue, GraphWidget::Solid, 2);
    g->setCursorPosition(2, 300, 0.75);
    EXPECT_EQ(g->plotCount(), 2);
    g->deleteAllPlots();
    EXPECT_EQ(g->plotCount(), 0);
    double cx, cy;
    EXPECT_TRUE(g->cursorPosition(2, &cx, &cy)) << "cursors stay";
    EXPECT_EQ(cx, 300);
    EXPECT_FALSE(g->cursorPosition(5, &cx, &cy));
}

TEST_F(UiAdapter, StripChartKeepsTheLastScreenfulNewestFirstWhenReversed) {
    GraphWidget* g = Graph(PANEL, MAIN_GRAPHRaw);
    g->setStripChart(2, 3);
    const double block[] = {1, 10, 2, 20, 3, 30, 4, 40}; // four samples of two traces
    g->plotStrip(block, 4);
    EXPECT_EQ(g->stripTrace(1), (QVector<double>{2, 3, 4}));
    EXPECT_EQ(g->stripTrace(2), (QVector<double>{20, 30, 40}));
}

// A graph changed while hidden draws nothing then, and shows the change as
// soon as it is painted: shown, or grabbed off screen.
TEST(GraphWhileHidden, ShowsWhatChangedMeanwhile) {
    const auto hasRed = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(Qt::red)) return true;
        return false;
    };
    for (const bool grabbed : {true, false}) {
        SCOPED_TRACE(grabbed ? "grabbed" : "shown");
        GraphWidget g;
        g.resize(300, 200);
        g.setAxisRange(GraphWidget::XAxis, 0, 10);
        g.setAxisRange(GraphWidget::LeftYAxis, 0, 10);
        g.show();
        QCoreApplication::processEvents();
        g.hide();
        const double x[] = {0, 10}, y[] = {5, 5};
        g.plotXY(x, y, 2, Qt::red, GraphWidget::Solid, 3);
        QTest::qWait(40); // the replot it asked for comes and goes
        if (!grabbed) {
            g.show();
            QTest::qWait(40);
        }
        EXPECT_TRUE(hasRed(g.grab().toImage()));
    }
}

} // namespace
