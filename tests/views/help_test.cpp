#include "support/program_fixture.h"

#include "ui/controls.h"
#include "ui/ui.h"
#include "views/logo.h"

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

struct Box {
    int panel, control;
};
constexpr Box kBox1{PANEL, MAIN_HelpText1}, kBox2{PANEL, MAIN_HelpText2},
    kBox3{POPUP, POPUP_HelpText3};

// The program places the pages at (105, 8) and the dialog at (278, 336) as it
// loads them.
class Help : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        program->SetDefaults();
        views::PreparePanels(session());
        DisplayPanel(PANEL);
        DisplayPanel(PARA1);
    }
    void rightClick(int panel, int control) {
        QTest::mouseClick(CtrlWidget(panel, control), Qt::RightButton);
    }
    static bool visible(Box b) { return GetCtrlVisible(b.panel, b.control); }
    static std::string text(Box b) { return GetCtrlString(b.panel, b.control); }
    static std::pair<int, int> leftTop(Box b) {
        const CtrlRect r = GetCtrlBoundingRect(b.panel, b.control);
        return {r.left, r.top};
    }
};

TEST_F(Help, SameControlTwiceOpensThenCloses) {
    rightClick(PANEL, MAIN_BTNRun);
    EXPECT_TRUE(visible(kBox1));
    EXPECT_EQ(text(kBox1), kRunText);
    rightClick(PANEL, MAIN_BTNRun);
    EXPECT_FALSE(visible(kBox1));
}

TEST_F(Help, ASecondControlClosesTheBoxWithItsTextThenOpensItBesideIt) {
    rightClick(PANEL, MAIN_BTNRun);
    rightClick(PANEL, MAIN_BTNStop);
    EXPECT_FALSE(visible(kBox1));
    EXPECT_EQ(text(kBox1), kStopText);

    rightClick(PANEL, MAIN_BTNStop);
    EXPECT_TRUE(visible(kBox1));
    EXPECT_EQ(text(kBox1), kStopText);
    const CtrlRect stop = GetCtrlBoundingRect(PANEL, MAIN_BTNStop);
    EXPECT_EQ(leftTop(kBox1), std::make_pair(stop.left + stop.width + 10, stop.top - 10));
}

TEST_F(Help, LeftOrRightClickOnAnOpenBoxClosesIt) {
    const struct {
        int panel, control;
        Box box;
        Qt::MouseButton button;
    } cases[] = {
        {PANEL, MAIN_BTNRun, kBox1, Qt::LeftButton},
        {PANEL, MAIN_BTNRun, kBox1, Qt::RightButton},
        {PARA1, PARA1_DROPaverage, kBox2, Qt::LeftButton},
        {PARA1, PARA1_DROPaverage, kBox2, Qt::RightButton},
        {POPUP, POPUP_CBTNTryToConnect, kBox3, Qt::LeftButton},
        {POPUP, POPUP_CBTNTryToConnect, kBox3, Qt::RightButton},
    };
    DisplayPanel(POPUP);
    for (const auto& c : cases) {
        CallCtrlCallback(c.panel, c.control, EVENT_RIGHT_CLICK);
        ASSERT_TRUE(visible(c.box)) << c.control;
        auto* edit = qobject_cast<QPlainTextEdit*>(CtrlWidget(c.box.panel, c.box.control));
        QTest::mouseClick(edit->viewport(), c.button);
        EXPECT_FALSE(visible(c.box)) << c.control << " " << c.button;
    }
}

// Box positions from the rectangle of the reference control (L, T, W) and,
// for page controls, the page's position on the main panel (PL, PT).
TEST_F(Help, BoxesGoBesideTheirReferenceControl) {
    enum Base { L, LW, LmW };
    const struct {
        int panel, control;
        Box box;
        int refControl;
        Base base;
        int dx, dy;
    } cases[] = {
        {PANEL, MAIN_BTNRun, kBox1, MAIN_BTNRun, LW, 10, -10},
        {PANEL, MAIN_BTNSend, kBox1, MAIN_BTNSend, LW, 20, -20},
        {PANEL, MAIN_TOGGBTNConnect, kBox1, MAIN_TOGGBTNConnect, LW, 10, -35},
        {PANEL, MAIN_NEDITEdgeLeft, kBox1, MAIN_NEDITEdgeLeft, LW, 10, -20},
        {PANEL, MAIN_NEDITEdgeRight, kBox1, MAIN_NEDITEdgeRight, LmW, -100, -20},
        {PARA1, PARA1_DROPaverage, kBox2, PARA1_DROPaverage, LW, 20, -10},
        {PARA2, PARA2_SLIDEpower, kBox1, PARA2_SLIDEpower, LW, 170, -10},
        {PARA2, PARA2_NUMTriggThreshold, kBox1, PARA2_SLIDEVideoThreshold, LW, 30, -10},
        {PARA2, PARA2_ButtonTeach, kBox1, PARA2_ButtonTeach, L, 90, -10},
        {PARA2, PARA2_NEDITTeach, kBox1, PARA2_NEDITTeach, L, 250, -10},
        {CALIB, CALIB_BINSWopmode, kBox1, CALIB_BINSWopmode, LW, 160, -10},
        {POPUP, POPUP_CBTNDiscardComSetting, kBox3, POPUP_CBTNDiscardComSetting, L, -200, -65},
    };
    for (const auto& c : cases) {
        const CtrlRect r = GetCtrlBoundingRect(c.panel, c.refControl);
        int pageTop = 0, pageLeft = 0;
        if (c.panel != c.box.panel) GetPanelPos(c.panel, &pageTop, &pageLeft);
        const int base = c.base == L ? r.left : c.base == LW ? r.left + r.width : r.left - r.width;
        CallCtrlCallback(c.panel, c.control, EVENT_RIGHT_CLICK);
        EXPECT_TRUE(visible(c.box)) << c.control;
        EXPECT_EQ(leftTop(c.box), std::make_pair(pageLeft + base + c.dx, pageTop + r.top + c.dy))
            << "panel " << c.panel << " control " << c.control;
        CallCtrlCallback(c.panel, c.control, EVENT_RIGHT_CLICK); // close again
        EXPECT_FALSE(visible(c.box));
    }
    // Only the evaluation end field opens box 1 starting left of itself.
    CallCtrlCallback(PANEL, MAIN_NEDITEdgeRight, EVENT_RIGHT_CLICK);
    EXPECT_LT(leftTop(kBox1).first, GetCtrlBoundingRect(PANEL, MAIN_NEDITEdgeRight).left);
}

TEST_F(Help, TheThreeGraphsPlaceBox2BesideTheRollGraph) {
    // Let the video graph lie elsewhere to tell the rectangles apart.
    SetCtrlPos(PANEL, MAIN_GRAPHVideo, 300, 500);
    SetCtrlVisible(PANEL, MAIN_GRAPHRaw, false);
    SetCtrlVisible(PANEL, MAIN_GRAPHVideo, true);
    const CtrlRect roll = GetCtrlBoundingRect(PANEL, MAIN_GRAPHRaw);
    const auto expected = std::make_pair(roll.left + 80, roll.top + 40);

    rightClick(PANEL, MAIN_GRAPHVideo);
    EXPECT_TRUE(visible(kBox2));
    EXPECT_EQ(leftTop(kBox2), expected);
    EXPECT_EQ(text(kBox2).rfind("VIDEO-GRAPH-WINDOW:\n", 0), 0u);
    EXPECT_FALSE(visible(kBox1));

    for (int graph : {MAIN_GRAPHData, MAIN_GRAPHRaw}) {
        CallCtrlCallback(PANEL, graph, EVENT_RIGHT_CLICK); // closes with the new text
        CallCtrlCallback(PANEL, graph, EVENT_RIGHT_CLICK);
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
        rightClick(PARA1, PARA1_NEDITToleranceLO);
        EXPECT_TRUE(visible(kBox1));
        EXPECT_EQ(text(kBox1), c.text) << c.firmware;
        rightClick(PARA1, PARA1_NEDITToleranceLO);
    }
}

TEST_F(Help, ControlsWithoutHelpLeaveTheBoxesAlone) {
    DisplayPanel(CALIB);
    rightClick(CALIB, CALIB_TEXTcalibrate);
    rightClick(PANEL, MAIN_StatusLine);
    rightClick(PARA1, PARA1_DROPevalmode); // has help: box 1 opens
    rightClick(CALIB, CALIB_TEXTcalibrate);
    EXPECT_TRUE(visible(kBox1));
    EXPECT_FALSE(visible(kBox2));
    EXPECT_FALSE(visible(kBox3));
}

// A box opened for a page control lies over the page, and shows all of its
// text without scrolling, also with a desktop font larger than the layout's.
TEST_F(Help, OpenBoxIsInFrontAndShowsItsWholeText) {
    const struct {
        int panel, control;
        Box box;
    } cases[] = {
        {PARA1, PARA1_DROPhardware, kBox1},     {PARA1, PARA1_DROPaverage, kBox2},
        {PANEL, MAIN_GRAPHRaw, kBox2},          {PARA2, PARA2_DROPpowermode, kBox1},
        {POPUP, POPUP_CBTNTryToConnect, kBox3},
    };
    DisplayPanel(POPUP);
    for (const auto& c : cases) {
        if (c.panel == PARA2) DisplayPanel(PARA2);
        QWidget* box = CtrlWidget(c.box.panel, c.box.control);
        QFont large = box->font();
        large.setPixelSize(20);
        box->setFont(large);
        CallCtrlCallback(c.panel, c.control, EVENT_RIGHT_CLICK);
        QApplication::processEvents();
        auto* edit = qobject_cast<QPlainTextEdit*>(box);
        const QPoint centre = edit->geometry().center();
        QWidget* top = PanelWidget(c.box.panel)->childAt(centre);
        EXPECT_TRUE(top == edit || edit->isAncestorOf(top)) << c.control;
        EXPECT_EQ(edit->verticalScrollBar()->maximum(), 0) << c.control;
        CallCtrlCallback(c.panel, c.control, EVENT_RIGHT_CLICK);
    }
}

} // namespace
