// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology finds on the panels: read-outs named by their
// captions and described, and page buttons that work from the keyboard and
// through their accessible actions as they do with the mouse.
#include "support/program_fixture.h"

#include "ui/lamp_widget.h"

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
    // The relation asked for yields the objects that label the widget, so a widget without a
    // caption gives an empty list.
    std::vector<QString> texts;
    for (const auto& [label, relation] : Accessible(w)->relations(QAccessible::Label))
        texts.push_back(label->text(QAccessible::Name));
    return texts;
}

struct ReadOut {
    const char* control;
    const char* caption;
    const char* description;
};

// Texts are compared exactly, units included. The lower tolerance has a real minus sign, not a
// hyphen, and the lamps' captions count from 0 while their names count from 1: LEDOut1 is "OUT0".
const ReadOut kReadOuts[] = {
    {"NUMValue", "Value [pixel]", "Measured value in pixels"},
    {"NUMValueMm", "Value [mm]", "Measured value in millimetres"},
    {"NUMLeftEdge", "Left edge", "Left edge in pixels"},
    {"NUMRightEdge", "Right edge", "Right edge in pixels"},
    {"NUMTolUpMm", "Tol. + [mm]", "Upper tolerance in millimetres"},
    {"NUMTolLoMm", "Tol. − [mm]", "Lower tolerance in millimetres"},
    {"NUMAnalog", "Analog", "Analog output value"},
    {"NUMMax", "Max", "Maximum value"},
    {"NUMMin", "Min", "Minimum value"},
    {"NUMComPort", "COM", "COM port number"},
    {"LEDOut1", "OUT0", "Output 1 lamp"},
    {"LEDOut2", "OUT1", "Output 2 lamp"},
    {"StatusLine", "Status", "Status line"},
    {"TEXTrecfile", "File", "Recorder file"},
    {"TEXTrecstatus", "Status", "Recorder status"},
    {"TEXTstartdate", "Date", "Start date"},
    {"TEXTstarttime", "Time", "Start time"},
    {"NUMcounter", "Samples", "Stored samples"},
    {"NUMdays", "d", "Duration days"},
    {"NUMhours", "h", "Duration hours"},
    {"NUMminutes", "min", "Duration minutes"},
    {"NUMseconds", "s", "Duration seconds"},
    {"TEXTsensorinfo", "Sensor", "Sensor information"},
    {"TEXTstatus", "Status", "Connection status"},
};

TEST_F(Accessibility, ReadOutsAreLabelledByTheirCaptionAndDescribed) {
    for (const ReadOut& r : kReadOuts) {
        SCOPED_TRACE(r.description);
        QWidget* w = Find(r.control);
        EXPECT_TRUE(w->accessibleName().isEmpty()) << "a set name would hide the live value";
        // The whole list is compared, so a second label on the same control fails as much as a
        // missing one.
        EXPECT_EQ(Labels(w), std::vector<QString>{QString(r.caption)});
        EXPECT_EQ(Accessible(w)->text(QAccessible::Name), QString(r.caption));
        EXPECT_EQ(Accessible(w)->text(QAccessible::Description), QString(r.description));
    }
}

TEST_F(Accessibility, AReadOutSaysItsCaptionAndItsValue) {
    Put("NUMValue", 1234);
    Put("StatusLine", "Line Ok!");
    // Name and value are joined by a space, as they would be heard one after the other. 1234 must
    // come without a thousands separator.
    for (auto [control, said] : {std::pair{"NUMValue", "Value [pixel] 1234"},
                                 std::pair{"StatusLine", "Status Line Ok!"}}) {
        QAccessibleInterface* a = Accessible(Find(control));
        EXPECT_EQ(a->text(QAccessible::Name) + " " + a->text(QAccessible::Value), QString(said));
    }
}

// The tolerance states beside the value read-outs: what they say is what
// assistive technology reads, and a description tells which value they judge.
TEST_F(Accessibility, ToleranceStatesAreReadAndDescribed) {
    // The defaults go in first, because they supply the band that the value 0 is judged against.
    program->SetDefaults();
    session().live.measValue = 0; // below the default band
    // The value was written straight into the session, so the bar is drawn by hand before the
    // states are read.
    views().live.drawBar();
    for (auto [control, description] :
         {std::pair{"TEXTTolValue", "Tolerance state of the value in pixels"},
          std::pair{"TEXTTolValueMm", "Tolerance state of the value in millimetres"}}) {
        QWidget* w = Find(control);
        EXPECT_TRUE(w->accessibleName().isEmpty()) << control;
        // Both states carry the same words here, so only the description tells them apart.
        EXPECT_EQ(Accessible(w)->text(QAccessible::Name), QString("below tolerance"));
        EXPECT_EQ(Accessible(w)->text(QAccessible::Description), QString(description));
    }
}

// Read-outs of every panel, by kind: read-only numbers and texts, and lamps.
TEST_F(Accessibility, EveryReadOutHasACaption) {
    // This walks the widgets themselves rather than the table above, so a read-out added to one of
    // these panels is checked even if nobody lists it there.
    for (const char* panel :
         {"MainPanel", "Para1Page", "Para2Page", "RecorderPage", "CalibPage", "ConnectionDialog"}) {
        for (QWidget* w : Find(panel)->findChildren<QWidget*>()) {
            // A spin box holds a line edit that is read-only when the box is. Counted by itself it
            // would be a read-out without a caption.
            if (qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue; // its inner field
            auto* spin = qobject_cast<QAbstractSpinBox*>(w);
            auto* edit = qobject_cast<QLineEdit*>(w);
            // A lamp always counts, as it takes no input; number and text fields count only when
            // they are read-only.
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
    // This also becomes the end of the test's name, where GoogleTest accepts no spaces or
    // punctuation, so keep it to letters and digits and unique.
    const char* what;
    const char* button;
    const char* page;
    Use use;
};

// GoogleTest finds this through the namespace of PageCase, so it has to stay beside that type.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.what; }

class PageButtons : public ProgramTest, public ::testing::WithParamInterface<PageCase> {};

struct PageButton {
    const char* button;
    const char* page;
};
constexpr PageButton kPageButtons[] = {{"TOGGBTN_Para1", "Para1Page"},
                                       {"TOGGBTN_Para2", "Para2Page"},
                                       {"TOGGBTN_Recorder", "RecorderPage"},
                                       {"TOGGBTN_Calib", "CalibPage"}};

// Every case starts from Para2 and then works one button. Afterwards exactly the chosen button is
// down and exactly its page is shown, which is checked for all four pairs.
TEST_P(PageButtons, ShowTheirPageAndReleaseTheOthers) {
    const PageCase& c = GetParam();
    views().ShowMainPanel();
    QTest::mouseClick(Find("TOGGBTN_Para2"), Qt::LeftButton);
    // If the starting page is not there, the later checks would prove nothing, so the test stops.
    ASSERT_TRUE(Shown("Para2Page"));

    QWidget* button = Find(c.button);
    switch (c.use) {
    case Use::Mouse: QTest::mouseClick(button, Qt::LeftButton); break;
    case Use::Space: QTest::keyClick(button, Qt::Key_Space); break;
    case Use::Toggle:
        Accessible(button)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        break;
    }
    for (const PageButton& p : kPageButtons) {
        SCOPED_TRACE(p.page);
        // One side is made a std::string so that the texts are compared; two char pointers would
        // compare addresses.
        const bool chosen = std::string(p.button) == c.button;
        EXPECT_EQ(Value(p.button), chosen ? 1 : 0);
        EXPECT_EQ(Shown(p.page), chosen);
    }
}

// The two ShownPage cases work the button that is already down. An ordinary checkable button would
// come up, but here it must stay at 1 with Para2 still shown. The other cases move to another
// page, so Para2 must be released.
INSTANTIATE_TEST_SUITE_P(
    ThreeWays, PageButtons,
    ::testing::Values(PageCase{"RecorderByMouse", "TOGGBTN_Recorder", "RecorderPage", Use::Mouse},
                      PageCase{"RecorderBySpace", "TOGGBTN_Recorder", "RecorderPage", Use::Space},
                      PageCase{"RecorderByToggle", "TOGGBTN_Recorder", "RecorderPage", Use::Toggle},
                      PageCase{"CalibBySpace", "TOGGBTN_Calib", "CalibPage", Use::Space},
                      PageCase{"ShownPageBySpace", "TOGGBTN_Para2", "Para2Page", Use::Space},
                      PageCase{"ShownPageByToggle", "TOGGBTN_Para2", "Para2Page", Use::Toggle}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.what); });

} // namespace
