// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a technician finds his way in it: the title says what is
// connected, the hint line what a status means, the connection dialog holds
// the input while it is open, the window takes none while the connect
// sequence runs, every command has its key, every control its tooltip, and
// Tab follows the screen.
#include "support/dark_palette.h"
#include "support/memory_sensor.h"

#include "core/frames.h"
#include "core/parameter_sets.h"
#include "protocol/identification.h"
#include "views/views.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace kvor;
using namespace kvor::core;

// GET reads both blocks.
const std::vector<uint16_t> kGet = {CMD_READ_RAM, CMD_READ_RAM};

class Window : public MemorySensorTest {
  protected:
    // The main window in front and active, as at the bench: its keys work.
    void InFront() {
        ShowPanel("MainPanel");
        QWidget* window = Find("MainPanel");
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    std::string Title() { return Find("MainPanel")->windowTitle().toStdString(); }
    // Commands the PC wrote since `before` of them.
    std::vector<uint16_t> CommandsSince(size_t before) const {
        const std::vector<uint16_t> all = Commands();
        return {all.begin() + long(std::min(before, all.size())), all.end()};
    }
    // A key pressed where the focus is.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }
    std::string FocusName() const {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName().toStdString() : "";
    }
    bool DialogOpen() { return !Find("ConnectionDialog")->isHidden(); }
};

// --- The title and the hint line -------------------------------------------

TEST_F(Window, TitleSaysWhatIsConnected) {
    EXPECT_EQ(Title(), "K-VOR-MX-Reruz 3.16 \u2014 no sensor");
    StartSensor();
    protocol::ConnectSequence(session());
    const std::string name = protocol::SensorName(session().identity);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(Title(), "K-VOR-MX-Reruz 3.16 \u2014 " + name + " on in-memory line, 19200 baud");
    line->vanish();
    QTest::qWait(1);
    clock.processSystemEvents();
    EXPECT_EQ(Text("StatusLine"), "RS232-Port lost - device removed!");
    EXPECT_EQ(Title(), "K-VOR-MX-Reruz 3.16 \u2014 port lost");
    EXPECT_NE(Text("HintLine").find("Plug it in again"), std::string::npos) << Text("HintLine");
}

// The program's own ports: COM port 1 names a device that does not exist.
class NoPort : public ProgramTest {};

TEST_F(NoPort, APortThatDoesNotOpenIsExplainedInTheWindow) {
    ASSERT_LT(protocol::OpenSerialPort(session(), 1, 1), 0);
    const std::string hint = Text("HintLine");
    EXPECT_EQ(hint.rfind(path("no-such-port") + ": ", 0), 0u) << hint;
    EXPECT_EQ(Find("MainPanel")->windowTitle().toStdString(),
              "K-VOR-MX-Reruz 3.16 \u2014 no sensor");
}

TEST_F(Window, TerseStatusTextsGetAPlainHint) {
    StartScripted([](const sim::Frame&) { return std::vector<sim::Output>{}; }); // never answers
    Click("BTNGet");
    EXPECT_EQ(Text("StatusLine"), "Timeout-RS-232...");
    EXPECT_NE(Text("HintLine").find("did not answer in time"), std::string::npos);
    // A text that says enough has no hint.
    StartSensor();
    Click("BTNGet");
    EXPECT_EQ(Text("HintLine"), "");
}

// --- The connect sequence holds the input ------------------------------------

TEST_F(Window, NoInputWhileTheConnectSequenceRuns) {
    StartSensor();
    InFront();
    bool busyCursor = false;
    size_t before = 0;
    // In the sequence's first pause: a click on GET and a key for RUN.
    loop().doInPause(this, [&] {
        busyCursor = QApplication::overrideCursor() &&
                     QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        before = Commands().size();
        Click("BTNGet");
        Press(Qt::Key_F5);
    });
    protocol::ConnectSequence(session());
    EXPECT_TRUE(busyCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Only the sequence's own requests went out: echo, firmware, hardware, two reads.
    const std::vector<uint16_t> after = CommandsSince(before);
    EXPECT_EQ(std::count(after.begin(), after.end(), uint16_t(CMD_MEASURE)), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), uint16_t(CMD_READ_RAM)), 2);
    // Afterwards the window takes input again.
    const size_t now = Commands().size();
    Click("BTNGet");
    EXPECT_EQ(CommandsSince(now), kGet);
}

// --- The connection dialog is a dialog ---------------------------------------

TEST_F(Window, TheDialogHoldsTheInputWhileItIsOpen) {
    StartSensor();
    InFront();
    Click("TOGGBTNConnect");
    ASSERT_TRUE(DialogOpen());
    QTest::qWait(1); // the dialog takes the focus
    EXPECT_EQ(FocusName(), "DROPCommType");
    const size_t before = Commands().size();
    Click("BTNRun");
    Click("BTNGet");
    EXPECT_EQ(FocusName(), "DROPCommType") << "a click beside the dialog leaves the focus in it";
    Press(Qt::Key_F5);
    Press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(CommandsSince(before).empty());
    // Tab goes round the dialog's controls and never leaves it.
    std::vector<std::string> visited;
    for (int i = 0; i < 12; ++i) {
        Press(Qt::Key_Tab);
        visited.push_back(FocusName());
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(Find("ConnectionDialog")->isAncestorOf(focus)) << FocusName();
    }
    EXPECT_NE(std::find(visited.begin(), visited.end(), "DROPCommType"), visited.end())
        << "round the dialog and back to its first control";
    // Esc is discard: the dialog closes, the toggle is released.
    Press(Qt::Key_Escape);
    EXPECT_FALSE(DialogOpen());
    EXPECT_FALSE(Find<QAbstractButton>("TOGGBTNConnect")->isChecked());
    // And the window takes input again.
    Click("BTNGet");
    EXPECT_EQ(CommandsSince(before), kGet);
}

TEST_F(Window, EnterInTheDialogTriesToConnectThenAccepts) {
    StartSensor();
    InFront();
    Click("TOGGBTNConnect");
    Find("NUMrs232comport")->setFocus();
    const size_t before = Commands().size();
    Press(Qt::Key_Return);
    const std::vector<uint16_t> tried = CommandsSince(before);
    EXPECT_NE(std::find(tried.begin(), tried.end(), uint16_t(CMD_ECHO)), tried.end())
        << "Enter before a try is Try to connect";
    ASSERT_TRUE(Find("CBTNAcceptComSetting")->isEnabled());
    Press(Qt::Key_Return);
    EXPECT_FALSE(DialogOpen()) << "Enter after a try is Accept";
}

// --- Keys --------------------------------------------------------------------

struct KeyCase {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    uint16_t command; // the first frame it sends
    bool loop;        // RUN and VIDEO: a sensor that never answers ends them
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class CommandKeys : public Window, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CommandKeys, SendTheirCommandWhereverTheFocusIs) {
    const KeyCase& c = GetParam();
    if (c.loop) {
        StartScripted([](const sim::Frame&) { return std::vector<sim::Output>{}; });
    } else {
        StartSensor();
        protocol::ConnectSequence(session());
    }
    // RESET is there while the analog output is on.
    Find("ButtonReset")->setVisible(true);
    InFront();
    Find("NEDITEdgeLeft")->setFocus();
    const size_t before = Commands().size();
    Press(c.key, c.modifiers);
    const std::vector<uint16_t> sent = CommandsSince(before);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), c.command);
}

INSTANTIATE_TEST_SUITE_P(
    Window, CommandKeys,
    ::testing::Values(KeyCase{"RunF5", Qt::Key_F5, Qt::NoModifier, CMD_MEASURE, true},
                      KeyCase{"VideoF6", Qt::Key_F6, Qt::NoModifier, CMD_MEASURE, true},
                      KeyCase{"GetCtrlG", Qt::Key_G, Qt::ControlModifier, CMD_READ_RAM, false},
                      KeyCase{"SendCtrlT", Qt::Key_T, Qt::ControlModifier, CMD_WRITE_RAM, false},
                      KeyCase{"TeachCtrlShiftT", Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier,
                              CMD_TEACH, false},
                      KeyCase{"ResetCtrlR", Qt::Key_R, Qt::ControlModifier, CMD_RESET_MAXMIN,
                              false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.what); });

TEST_F(Window, PagesHelpAndQuitHaveKeys) {
    InFront();
    Find("NEDITEdgeLeft")->setFocus();
    Press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_TRUE(Shown("Para2Page"));
    EXPECT_FALSE(Shown("Para1Page"));
    Press(Qt::Key_3, Qt::AltModifier);
    EXPECT_TRUE(Shown("RecorderPage"));
    Press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(Shown("Para1Page"));
    // F1 on a control opens its help box, as a right click does.
    Find("BTNRun")->setFocus();
    Press(Qt::Key_F1);
    ASSERT_TRUE(Shown("HelpText1"));
    EXPECT_EQ(Text("HelpText1").rfind("RUN-BUTTON:\n", 0), 0u);
    // Ctrl+Q closes the window as its close button does: the settings are
    // written and the program ends.
    Press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(loop().quitRequested());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("MX-Reruz.ini"))));
}

TEST_F(Window, EnterPressesTheFocusedButton) {
    StartSensor();
    protocol::ConnectSequence(session());
    InFront();
    Find("BTNGet")->setFocus();
    const size_t before = Commands().size();
    Press(Qt::Key_Return);
    QTest::qWait(1);
    EXPECT_EQ(CommandsSince(before), kGet);
}

TEST_F(Window, TabFollowsTheScreenAndARadioGroupIsOneStop) {
    InFront();
    Find("TOGGBTN_Para1")->setFocus();
    std::vector<std::string> order{FocusName()};
    for (int i = 0; i < 60 && (order.size() < 2 || order.back() != order.front()); ++i) {
        Press(Qt::Key_Tab);
        order.push_back(FocusName());
    }
    const auto at = [&order](const char* name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    // Down the left column, then the right one.
    EXPECT_LT(at("TOGGBTN_Para1"), at("BTNRun"));
    EXPECT_LT(at("BTNRun"), at("BTNStop"));
    EXPECT_LT(at("BTNStop"), at("BTNGet"));
    EXPECT_LT(at("BTNGet"), at("BTNSend"));
    EXPECT_LT(at("BTNSend"), at("NEDITEdgeLeft"));
    // The memory target's radio buttons: one stop, the chosen one.
    const int radios = int(std::count(order.begin(), order.end(), "RBTRam") +
                           std::count(order.begin(), order.end(), "RBTEeprom") +
                           std::count(order.begin(), order.end(), "RBTFile"));
    EXPECT_EQ(radios, 1);
}

// --- Tooltips ------------------------------------------------------------------

TEST_F(Window, EveryControlHasATooltip) {
    const struct {
        const char* control;
        std::vector<const char*> contains;
    } cases[] = {
        {"BTNRun", {"RUN", "F5", "Start the continuosly serial RS232-data-transfer"}},
        {"BTNGet", {"GET", "Ctrl+G"}},
        {"TOGGBTN_Para2", {"Ctrl+2", "Alt+2"}},
        {"TOGGBTNConnect", {"CONNECT", "Ctrl+K", "Opens a popup-window"}},
        {"RBTEeprom", {"EEPROM"}},
        {"CBTNTryToConnect", {}},
        {"SLIDEpower", {"Power"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        const std::string tip = Find(c.control)->toolTip().toStdString();
        EXPECT_FALSE(tip.empty());
        for (const char* part : c.contains) EXPECT_NE(tip.find(part), std::string::npos) << tip;
    }
    // Every button, field and drop-down of every panel has one.
    for (QWidget* w : Find("MainPanel")->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QSlider*>(w);
        if (control && !w->objectName().isEmpty()) {
            EXPECT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString();
        }
    }
}

TEST_F(Window, ASliderTipShowsItsValue) {
    Enter("SLIDEpower", 321);
    EXPECT_NE(Find("SLIDEpower")->toolTip().toStdString().find("Power: 321"), std::string::npos)
        << Find("SLIDEpower")->toolTip().toStdString();
}

// The gap between the left column and the graphs shows the panel's own
// background, not the desktop's window colour.
QColor PanelBackground(QWidget* panel) { return panel->grab().toImage().pixelColor(615, 300); }

TEST_F(Window, ThePanelKeepsItsOwnBackground) {
    EXPECT_EQ(PanelBackground(Find("MainPanel")), QColor(0xe8, 0xeb, 0xef));
}

// --- A dark desktop theme ----------------------------------------------------

class DarkDesktop : public Window {
  protected:
    void SetUp() override {
        desktop_ = QApplication::palette();
        QApplication::setPalette(DarkDesktopPalette());
        Window::SetUp();
    }
    void TearDown() override {
        Window::TearDown();
        QApplication::setPalette(desktop_);
    }
    QPalette desktop_;
};

// The panels keep their light colours with dark texts; the pop-ups and
// lists of the desktop's own follow its theme.
TEST_F(DarkDesktop, PanelsKeepTheirColoursWindowsOfTheDesktopFollowIt) {
    StartSensor();
    protocol::ConnectSequence(session());
    InFront();
    Press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(PanelBackground(Find("MainPanel")), QColor(0xe8, 0xeb, 0xef));
    for (const char* name : {"RBTEeprom", "lblDROPevalmode", "BTNGet", "lblNUMValue"}) {
        const QPalette p = Find(name)->palette();
        EXPECT_LT(p.color(QPalette::WindowText).lightness(), 80) << name;
        EXPECT_GT(p.color(QPalette::Window).lightness(), 200) << name;
    }
    Click("LogoPicture");
    QWidget* about = Find("AboutBox");
    ASSERT_TRUE(about);
    EXPECT_LT(about->palette().color(QPalette::Window).lightness(), 80) << "the desktop's";
    // KVOR_SCREENSHOTS=docs: the window under a dark theme as the docs show it.
    if (const QString docs = qEnvironmentVariable("KVOR_SCREENSHOTS"); !docs.isEmpty())
        Find("MainPanel")->grab().save(docs + "/window-dark-desktop.png");
    about->close();
}

} // namespace
