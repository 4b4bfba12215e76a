// What assistive technology finds on the panels: read-outs named by their
// captions and described, and page buttons that work from the keyboard and
// through their accessible actions as they do with the mouse.
#include "support/program_fixture.h"

#include "ui/controls.h"
#include "ui/lamp_widget.h"
#include "ui/ui.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace kvor;
using namespace kvor::ui;

using Accessibility = ProgramTest;

QAccessibleInterface* Accessible(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

// The texts of the labels of a widget.
std::vector<QString> Labels(QWidget* w) {
    std::vector<QString> texts;
    for (const auto& [label, relation] : Accessible(w)->relations(QAccessible::Label))
        texts.push_back(label->text(QAccessible::Name));
    return texts;
}

struct ReadOut {
    int panel, control;
    const char* caption;
    const char* description;
};

const ReadOut kReadOuts[] = {
    {PANEL, MAIN_NUMValue, "Value [pixel]", "Measured value in pixels"},
    {PANEL, MAIN_NUMValueMm, "Value [mm]", "Measured value in millimetres"},
    {PANEL, MAIN_NUMLeftEdge, "Left edge", "Left edge in pixels"},
    {PANEL, MAIN_NUMRightEdge, "Right edge", "Right edge in pixels"},
    {PANEL, MAIN_NUMTolUpMm, "Tol. + [mm]", "Upper tolerance in millimetres"},
    {PANEL, MAIN_NUMTolLoMm, "Tol. − [mm]", "Lower tolerance in millimetres"},
    {PANEL, MAIN_NUMAnalog, "Analog", "Analog output value"},
    {PANEL, MAIN_NUMMax, "Max", "Maximum value"},
    {PANEL, MAIN_NUMMin, "Min", "Minimum value"},
    {PANEL, MAIN_NUMComPort, "COM", "COM port number"},
    {PANEL, MAIN_LEDOut1, "OUT0", "Output 1 lamp"},
    {PANEL, MAIN_LEDOut2, "OUT1", "Output 2 lamp"},
    {PANEL, MAIN_StatusLine, "Status", "Status line"},
    {RECORDER, REC_TEXTrecfile, "File", "Recorder file"},
    {RECORDER, REC_TEXTrecstatus, "Status", "Recorder status"},
    {RECORDER, REC_TEXTstartdate, "Date", "Start date"},
    {RECORDER, REC_TEXTstarttime, "Time", "Start time"},
    {RECORDER, REC_NUMcounter, "Samples", "Stored samples"},
    {RECORDER, REC_NUMdays, "d", "Duration days"},
    {RECORDER, REC_NUMhours, "h", "Duration hours"},
    {RECORDER, REC_NUMminutes, "min", "Duration minutes"},
    {RECORDER, REC_NUMseconds, "s", "Duration seconds"},
    {CALIB, CALIB_TEXTsensorinfo, "Sensor", "Sensor information"},
    {POPUP, POPUP_TEXTstatus, "Status", "Connection status"},
};

TEST_F(Accessibility, ReadOutsAreLabelledByTheirCaptionAndDescribed) {
    for (const ReadOut& r : kReadOuts) {
        SCOPED_TRACE(r.description);
        QWidget* w = CtrlWidget(r.panel, r.control);
        EXPECT_TRUE(w->accessibleName().isEmpty()) << "a set name would hide the live value";
        EXPECT_EQ(Labels(w), std::vector<QString>{QString(r.caption)});
        EXPECT_EQ(Accessible(w)->text(QAccessible::Name), QString(r.caption));
        EXPECT_EQ(Accessible(w)->text(QAccessible::Description), QString(r.description));
    }
}

TEST_F(Accessibility, AReadOutSaysItsCaptionAndItsValue) {
    SetCtrlVal(PANEL, MAIN_NUMValue, 1234);
    SetCtrlVal(PANEL, MAIN_StatusLine, "Line Ok!");
    for (auto [control, said] : {std::pair{MAIN_NUMValue, "Value [pixel] 1234"},
                                 std::pair{MAIN_StatusLine, "Status Line Ok!"}}) {
        QAccessibleInterface* a = Accessible(CtrlWidget(PANEL, control));
        EXPECT_EQ(a->text(QAccessible::Name) + " " + a->text(QAccessible::Value), QString(said));
    }
}

// Read-outs of every panel, by kind: read-only numbers and texts, and lamps.
TEST_F(Accessibility, EveryReadOutHasACaption) {
    for (PanelId panel : {PANEL, PARA1, PARA2, RECORDER, CALIB, POPUP}) {
        for (QWidget* w : PanelWidget(panel)->findChildren<QWidget*>()) {
            if (qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue; // its inner field
            auto* spin = qobject_cast<QAbstractSpinBox*>(w);
            auto* edit = qobject_cast<QLineEdit*>(w);
            const bool readOut = qobject_cast<Lamp*>(w) || (spin && spin->isReadOnly()) ||
                                 (edit && edit->isReadOnly());
            if (!readOut) continue;
            EXPECT_EQ(Labels(w).size(), 1u) << w->objectName().toStdString();
            EXPECT_FALSE(w->accessibleDescription().isEmpty()) << w->objectName().toStdString();
        }
    }
}

// The page buttons, worked while the Para2 page is shown.
enum class Use { Mouse, Space, Toggle };

struct PageCase {
    const char* what;
    int button;
    PanelId page;
    Use use;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.what; }

class PageButtons : public ProgramTest, public ::testing::WithParamInterface<PageCase> {};

struct PageButton {
    int button;
    PanelId page;
};
constexpr PageButton kPageButtons[] = {{MAIN_TOGGBTN_Para1, PARA1},
                                       {MAIN_TOGGBTN_Para2, PARA2},
                                       {MAIN_TOGGBTN_Recorder, RECORDER},
                                       {MAIN_TOGGBTN_Calib, CALIB}};

TEST_P(PageButtons, ShowTheirPageAndReleaseTheOthers) {
    const PageCase& c = GetParam();
    views().ShowMainPanel();
    QTest::mouseClick(CtrlWidget(PANEL, MAIN_TOGGBTN_Para2), Qt::LeftButton);
    ASSERT_TRUE(PanelVisible(PARA2));

    QWidget* button = CtrlWidget(PANEL, c.button);
    switch (c.use) {
    case Use::Mouse: QTest::mouseClick(button, Qt::LeftButton); break;
    case Use::Space: QTest::keyClick(button, Qt::Key_Space); break;
    case Use::Toggle:
        Accessible(button)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        break;
    }
    for (const PageButton& p : kPageButtons) {
        SCOPED_TRACE(p.page);
        EXPECT_EQ(GetCtrlInt(PANEL, p.button), p.button == c.button ? 1 : 0);
        EXPECT_EQ(PanelVisible(p.page), p.page == c.page);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ThreeWays, PageButtons,
    ::testing::Values(PageCase{"RecorderByMouse", MAIN_TOGGBTN_Recorder, RECORDER, Use::Mouse},
                      PageCase{"RecorderBySpace", MAIN_TOGGBTN_Recorder, RECORDER, Use::Space},
                      PageCase{"RecorderByToggle", MAIN_TOGGBTN_Recorder, RECORDER, Use::Toggle},
                      PageCase{"CalibBySpace", MAIN_TOGGBTN_Calib, CALIB, Use::Space},
                      PageCase{"ShownPageBySpace", MAIN_TOGGBTN_Para2, PARA2, Use::Space},
                      PageCase{"ShownPageByToggle", MAIN_TOGGBTN_Para2, PARA2, Use::Toggle}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.what); });

} // namespace
