// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_fixture.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

namespace {

using namespace kvor;
using namespace kvor::ui;

const char* const kRunText = "RUN-BUTTON:\nStart the continuosly serial RS232-data-\ntransfer "
                             "between PC and K-VOR sensor...\nA frame of 16 meas.-values is "
                             "transferred!";
const char* const kStopText =
    "STOP-BUTTON:\nStops the serial RS232-data-transfer\nbetween PC and K-VOR sensor.";

// The three help boxes: 1 and 2 on the main panel, 3 on the dialog.
constexpr const char* kBox1 = "HelpText1";
constexpr const char* kBox2 = "HelpText2";
constexpr const char* kBox3 = "HelpText3";

// The program places the pages at (105, 8) and the dialog at (278, 336) as it
// loads them.
class Help : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        PanelsAsAtStart();
        ShowPanel("MainPanel");
        ShowPanel("Para1Page");
    }
    void rightClick(const char* control) { RightClick(control); }
    bool visible(const char* box) { return Shown(box); }
    std::string text(const char* box) { return Text(box); }
    std::pair<int, int> leftTop(const char* box) {
        const QRect r = Rect(box);
        return {r.left(), r.top()};
    }
    // Where a control's page lies on the main panel; (0, 0) for a control
    // on the panel of its help box.
    QPoint PageOffset(const char* control, const char* box) {
        QWidget* form = Find(control)->parentWidget();
        while (form->parentWidget() && form->parentWidget() != Find(box)->parentWidget())
            form = form->parentWidget();
        return form->parentWidget() && Find(box)->parentWidget() != form ? form->pos() : QPoint();
    }
};

TEST_F(Help, SameControlTwiceOpensThenCloses) {
    rightClick("BTNRun");
    EXPECT_TRUE(visible(kBox1));
    EXPECT_EQ(text(kBox1), kRunText);
    rightClick("BTNRun");
    EXPECT_FALSE(visible(kBox1));
}

TEST_F(Help, ASecondControlClosesTheBoxWithItsTextThenOpensItBesideIt) {
    rightClick("BTNRun");
    rightClick("BTNStop");
    EXPECT_FALSE(visible(kBox1));
    EXPECT_EQ(text(kBox1), kStopText);

    rightClick("BTNStop");
    EXPECT_TRUE(visible(kBox1));
    EXPECT_EQ(text(kBox1), kStopText);
    const QRect stop = Rect("BTNStop");
    EXPECT_EQ(leftTop(kBox1), std::make_pair(stop.left() + stop.width() + 10, stop.top() - 10));
}

TEST_F(Help, LeftOrRightClickOnAnOpenBoxClosesIt) {
    const struct {
        const char* control;
        const char* box;
        Qt::MouseButton button;
    } cases[] = {
        {"BTNRun", kBox1, Qt::LeftButton},           {"BTNRun", kBox1, Qt::RightButton},
        {"DROPaverage", kBox2, Qt::LeftButton},      {"DROPaverage", kBox2, Qt::RightButton},
        {"CBTNTryToConnect", kBox3, Qt::LeftButton}, {"CBTNTryToConnect", kBox3, Qt::RightButton},
    };
    for (const auto& c : cases) {
        // The dialog holds the input while it is open: it is open for its
        // own controls only.
        Find("ConnectionDialog")->setVisible(c.box == std::string(kBox3));
        RightClick(c.control);
        ASSERT_TRUE(visible(c.box)) << c.control;
        auto* edit = Find<QPlainTextEdit>(c.box);
        QTest::mouseClick(edit->viewport(), c.button);
        EXPECT_FALSE(visible(c.box)) << c.control << " " << c.button;
    }
}

// Box positions from the rectangle of the reference control (L, T, W) and,
// for page controls, the page's position on the main panel (PL, PT).
TEST_F(Help, BoxesGoBesideTheirReferenceControl) {
    enum Base { L, LW, LmW };
    const struct {
        const char* control;
        const char* box;
        const char* refControl;
        Base base;
        int dx, dy;
    } cases[] = {
        {"BTNRun", kBox1, "BTNRun", LW, 10, -10},
        {"TOGGButtonLegend", kBox1, "TOGGButtonLegend", LW, 10, -10},
        {"BTNSend", kBox1, "BTNSend", LW, 20, -20},
        {"TOGGBTNConnect", kBox1, "TOGGBTNConnect", LW, 10, -35},
        {"NEDITEdgeLeft", kBox1, "NEDITEdgeLeft", LW, 10, -20},
        {"NEDITEdgeRight", kBox1, "NEDITEdgeRight", LmW, -100, -20},
        {"DROPaverage", kBox2, "DROPaverage", LW, 20, -10},
        {"SLIDEpower", kBox1, "SLIDEpower", LW, 170, -10},
        {"NUMTriggThreshold", kBox1, "SLIDEVideoThreshold", LW, 30, -10},
        {"ButtonTeach", kBox1, "ButtonTeach", L, 90, -10},
        {"NEDITTeach", kBox1, "NEDITTeach", L, 250, -10},
        {"BINSWopmode", kBox1, "BINSWopmode", LW, 160, -10},
        {"CBTNDiscardComSetting", kBox3, "CBTNDiscardComSetting", L, -200, -65},
    };
    for (const auto& c : cases) {
        const QRect r = Rect(c.refControl);
        const QPoint page = PageOffset(c.control, c.box);
        const int base = c.base == L    ? r.left()
                         : c.base == LW ? r.left() + r.width()
                                        : r.left() - r.width();
        RightClick(c.control);
        EXPECT_TRUE(visible(c.box)) << c.control;
        EXPECT_EQ(leftTop(c.box), std::make_pair(page.x() + base + c.dx, page.y() + r.top() + c.dy))
            << "control " << c.control;
        RightClick(c.control); // close again
        EXPECT_FALSE(visible(c.box));
    }
    // Only the evaluation end field opens box 1 starting left of itself.
    RightClick("NEDITEdgeRight");
    EXPECT_LT(leftTop(kBox1).first, Rect("NEDITEdgeRight").left());
}

TEST_F(Help, TheThreeGraphsPlaceBox2BesideTheRollGraph) {
    // Let the video graph lie elsewhere to tell the rectangles apart.
    Find("GRAPHVideo")->move(500, 300);
    Find("GRAPHRaw")->hide();
    Find("GRAPHVideo")->show();
    const QRect roll = Rect("GRAPHRaw");
    const auto expected = std::make_pair(roll.left() + 80, roll.top() + 40);

    rightClick("GRAPHVideo");
    EXPECT_TRUE(visible(kBox2));
    EXPECT_EQ(leftTop(kBox2), expected);
    EXPECT_EQ(text(kBox2).rfind("VIDEO-GRAPH-WINDOW:\n", 0), 0u);
    EXPECT_FALSE(visible(kBox1));

    for (const char* graph : {"GRAPHData", "GRAPHRaw"}) {
        RightClick(graph); // closes with the new text
        RightClick(graph);
        EXPECT_TRUE(visible(kBox2)) << graph;
        EXPECT_EQ(leftTop(kBox2), expected) << graph;
    }
    EXPECT_EQ(text(kBox2).rfind("ROLL-GRAPH-WINDOW:\n", 0), 0u);
}

TEST_F(Help, LowerToleranceTextFollowsTheFirmwareVersion) {
    const struct {
        int firmware;
        const char* text;
    } cases[] = {
        {302, "TOLERANCE-VALUE:\nNumerical input field to preset the lower\nand upper tolerance "
              "limit in [pixel] \nat the hardware."},
        {303, "TOLERANCE-LOW:\nNumerical input field to preset the lower\ntolerance limit in "
              "[pixel] = distance to\nthe teach-in-value."},
    };
    for (const auto& c : cases) {
        session().identity.firmwareVersion = uint16_t(c.firmware);
        rightClick("NEDITToleranceLO");
        EXPECT_TRUE(visible(kBox1));
        EXPECT_EQ(text(kBox1), c.text) << c.firmware;
        rightClick("NEDITToleranceLO");
    }
}

TEST_F(Help, ControlsWithoutHelpLeaveTheBoxesAlone) {
    ShowPanel("CalibPage");
    rightClick("TEXTcalibrate");
    rightClick("StatusLine");
    rightClick("DROPevalmode"); // has help: box 1 opens
    rightClick("TEXTcalibrate");
    EXPECT_TRUE(visible(kBox1));
    EXPECT_FALSE(visible(kBox2));
    EXPECT_FALSE(visible(kBox3));
}

// A box opened for a page control lies over the page, and shows all of its
// text without scrolling, also with a desktop font larger than the layout's.
TEST_F(Help, OpenBoxIsInFrontAndShowsItsWholeText) {
    const struct {
        const char* control;
        const char* box;
        bool onPara2 = false;
    } cases[] = {
        {"DROPhardware", kBox1},        {"DROPaverage", kBox2},      {"GRAPHRaw", kBox2},
        {"DROPpowermode", kBox1, true}, {"CBTNTryToConnect", kBox3},
    };
    for (const auto& c : cases) {
        // The dialog holds the input while it is open: it is open for its
        // own controls only.
        Find("ConnectionDialog")->setVisible(c.box == std::string(kBox3));
        if (c.onPara2) ShowPanel("Para2Page");
        QWidget* box = Find(c.box);
        QFont large = box->font();
        large.setPixelSize(20);
        box->setFont(large);
        RightClick(c.control);
        QApplication::processEvents();
        auto* edit = qobject_cast<QPlainTextEdit*>(box);
        const QPoint centre = edit->geometry().center();
        QWidget* top = edit->parentWidget()->childAt(centre);
        EXPECT_TRUE(top == edit || edit->isAncestorOf(top)) << c.control;
        EXPECT_EQ(edit->verticalScrollBar()->maximum(), 0) << c.control;
        RightClick(c.control);
    }
}

} // namespace
