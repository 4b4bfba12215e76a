// SPDX-License-Identifier: GPL-3.0-or-later
// What the ui layer makes of what a user does to a control (ControlEvents),
// what it keeps of the values the program puts into widgets, the file
// dialog's choice, and the graph widget.
#include "ui/cached_button.h"
#include "ui/control_events.h"
#include "ui/graph_widget.h"
#include "ui/popups.h"
#include "ui/widget_values.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvor::ui;

// A window with a plain button, a checkable one and a field, shown, and what
// their events say, in order.
class Events : public ::testing::Test {
  protected:
    // The rectangles leave a margin and do not overlap: plain covers x 10 to 89 and toggle starts
    // at 100. A point just outside one control therefore lies on the bare window, which the press
    // beside the button relies on.
    void SetUp() override {
        window.resize(300, 200);
        plain.setGeometry(10, 10, 80, 30);
        toggle.setGeometry(100, 10, 80, 30);
        toggle.setCheckable(true);
        field.setGeometry(10, 60, 80, 30);
        window.show();
        listen(&plain, "plain ");
        listen(&toggle, "toggle ");
        listen(&field, "field ");
    }
    // The name is a prefix with its own trailing space, so "plain " and "commit" are joined to
    // "plain commit", the form in which the tests compare.
    void listen(QWidget* w, const std::string& name) {
        ControlEvents* e = ControlEvents::of(w);
        // The lambda takes the name by value because the connected slots run long after listen has
        // returned. Holding the bare pointer in what is enough, since it points to a string
        // literal.
        const auto note = [this, name](const char* what) {
            return [this, name, what] { seen.push_back(name + what); };
        };
        QObject::connect(e, &ControlEvents::leftPressed, note("left press"));
        QObject::connect(e, &ControlEvents::committed, note("commit"));
        QObject::connect(e, &ControlEvents::rightClicked, note("right click"));
        QObject::connect(e, &ControlEvents::rightDoubleClicked, note("right double click"));
        QObject::connect(e, &ControlEvents::keyPressed, note("key"));
    }

    // The window is declared before its child controls so that it is destroyed after them. Each
    // child then takes itself off the window's list; the other way round the window would delete
    // members that were never allocated with new.
    QWidget window;
    QPushButton plain{&window};
    QPushButton toggle{&window};
    QSpinBox field{&window};
    // Entries pile up over a whole test, so a test clears this before each step whose events it
    // wants to compare on their own.
    std::vector<std::string> seen;
};

// How the user works a button: with the mouse, with the Space key, or
// through assistive technology (its press action, or toggle action for a
// checkable button).
enum class Use { Mouse, Space, Press, Toggle };

// Press needs a widget that is a QAbstractButton, as the cast is not checked. For every use the
// function returns only once the click is over, so the caller can compare events at once.
void Work(QWidget* w, Use use) {
    // Qt keeps and owns the accessible interface, so it must not be deleted here.
    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(w)->actionInterface();
    switch (use) {
    case Use::Mouse: QTest::mouseClick(w, Qt::LeftButton); break;
    case Use::Space: QTest::keyClick(w, Qt::Key_Space); break;
    case Use::Press: // an animated click: down now, the click a moment later
        actions->doAction(QAccessibleActionInterface::pressAction());
        // The wait runs the event loop, which the timer behind the animated click needs. Without
        // it the function would return with the button still down and no commit recorded.
        EXPECT_TRUE(QTest::qWaitFor([w] { return !static_cast<QAbstractButton*>(w)->isDown(); }));
        break;
    case Use::Toggle: actions->doAction(QAccessibleActionInterface::toggleAction()); break;
    }
}

TEST_F(Events, OnlyTheMouseMakesALeftPress) {
    struct Case {
        QAbstractButton* button;
        Use use;
        std::vector<std::string> events;
    };
    // The lists are compared whole, so order and number count as well: the press or key comes
    // before the commit it leads to, and the accessible actions give a commit with nothing before
    // it.
    const Case cases[] = {
        {&plain, Use::Mouse, {"plain left press", "plain commit"}},
        {&plain, Use::Space, {"plain key", "plain commit"}},
        {&plain, Use::Press, {"plain commit"}},
        {&toggle, Use::Mouse, {"toggle left press", "toggle commit"}},
        {&toggle, Use::Space, {"toggle key", "toggle commit"}},
        {&toggle, Use::Toggle, {"toggle commit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.events.front() << ", use " << int(c.use));
        // The toggle is left on by the case before, so it is set back to off first. Clearing the
        // list afterwards keeps anything the reset might raise out of the comparison.
        setChecked(c.button, false);
        seen.clear();
        Work(c.button, c.use);
        EXPECT_EQ(seen, c.events);
        // From off, one change of state ends in on; a click that took effect twice would end in
        // off again.
        if (c.button == &toggle) {
            EXPECT_TRUE(toggle.isChecked());
        }
    }
}

TEST_F(Events, RightClicksAndKeysAreToldApartAndOpenNoMenu) {
    QTest::mouseClick(&field, Qt::RightButton);
    // QTest sends ordinary presses and releases ahead of the double click, so further right clicks
    // may be noted in between. That is why only the first and last entries are checked.
    QTest::mouseDClick(&field, Qt::RightButton);
    // Calling front or back on an empty vector is undefined, so the test has to stop here if
    // nothing was noted.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "field right click");
    EXPECT_EQ(seen.back(), "field right double click");
    seen.clear();
    QTest::keyClick(&plain, Qt::Key_A);
    EXPECT_EQ(seen, std::vector<std::string>{"plain key"});
    // A left press beside the button, released there, is no press of it.
    seen.clear();
    // The point is in the button's own coordinates, so it falls at (5, 5) of the window. The Space
    // key that follows must give only its key and commit; a press remembered from here would show
    // up as an extra entry.
    QTest::mousePress(&plain, Qt::LeftButton, {}, QPoint(-5, -5));
    QTest::mouseRelease(&plain, Qt::LeftButton, {}, QPoint(-5, -5));
    QTest::keyClick(&plain, Qt::Key_Space);
    EXPECT_EQ(seen, (std::vector<std::string>{"plain key", "plain commit"}));
}

TEST_F(Events, OneWatcherPerControl) {
    // SetUp has already asked for this control's watcher, and the listeners hang on that one.
    // Later calls must return the same object, and the click must still reach those listeners
    // once.
    EXPECT_EQ(ControlEvents::of(&plain), ControlEvents::of(&plain));
    QTest::mouseClick(&plain, Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"plain left press", "plain commit"}));
}

TEST(WidgetValues, ValuesSetByTheProgramRaiseNoSignals) {
    QSpinBox spin;
    QComboBox combo;
    combo.addItems({"a", "b"});
    QPushButton button;
    button.setCheckable(true);
    int signals_ = 0;
    // The connections come after addItems, because filling an empty combo box selects its first
    // row and would be counted.
    QObject::connect(&spin, &QSpinBox::valueChanged, [&] { ++signals_; });
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++signals_; });
    QObject::connect(&button, &QPushButton::toggled, [&] { ++signals_; });
    // Each new value differs from the one the widget starts with (0, the first row, unchecked), so
    // Qt's own setters would have raised a signal for each. 77 also fits a spin box's default
    // range of 0 to 99.
    setValue(&spin, 77);
    setCurrentValue(&combo, 1);
    setChecked(&button, true);
    EXPECT_EQ(signals_, 0);
    EXPECT_EQ(spin.value(), 77);
    EXPECT_EQ(currentValue(&combo), 1);
    EXPECT_TRUE(button.isChecked());
}

TEST(WidgetValues, ReadOutsFollowEveryChangeOfValue) {
    // Read-outs skip a repaint when their text stays; each new value shows.
    const double values[] = {0.05, 0.05, 0.06, 0.0549, 0.05, 1e9, -1e9, 0};
    QDoubleSpinBox readOut;
    readOut.setReadOnly(true);
    readOut.setDecimals(2);
    // The last large values are cut to this range: 1e9 has to read as 1000 and -1e9 as -1000, each
    // with two decimals.
    readOut.setRange(-1000, 1000);
    // One box takes all values in turn, so the order matters. After 0.06 the value 0.0549 rounds
    // to 0.05 and the text must change; the 0.05 that follows is a new value with the same text.
    for (double v : values) {
        SCOPED_TRACE(v);
        setValue(&readOut, v);
        // The expected text comes from the box's own formatting, so the check holds whatever
        // decimal separator the locale uses.
        EXPECT_EQ(readOut.cleanText(),
                  readOut.textFromValue(qBound(readOut.minimum(), v, readOut.maximum())));
    }
}

TEST(WidgetValues, DropDownKeepsAValueItDoesNotList) {
    QComboBox average;
    average.addItems({"1", "2", "4"});
    // The shift gives rows 0, 1 and 2 the values 1, 2 and 4, matching their texts, so a row's
    // value is not its index.
    for (int i = 0; i < 3; ++i) setItemValue(&average, i, 1 << i);
    // No row has the value 3, yet it must be read back as 3. Setting 2 afterwards must replace it
    // and select the row with that text.
    setCurrentValue(&average, 3);
    EXPECT_EQ(currentValue(&average), 3);
    setCurrentValue(&average, 2);
    EXPECT_EQ(currentValue(&average), 2);
    EXPECT_EQ(average.currentText(), "2");
}

TEST(WidgetValues, HidingAControlHidesItsCaption) {
    QWidget form;
    auto* field = new QSpinBox(&form);
    // The caption below names its control by this object name, so the two strings must stay equal.
    field->setObjectName("NUMMax");
    auto* buddy = new QLabel("Max", &form);
    // A label can belong to a control in two ways, as its buddy or through the captionFor
    // property. The third label has neither link and must stay visible.
    buddy->setBuddy(field);
    auto* caption = new QLabel("Max value", &form);
    caption->setProperty("captionFor", "NUMMax");
    auto* other = new QLabel("Other", &form);
    // New child widgets start out hidden until their parent is shown. Showing the form first makes
    // the later checks depend on setShown alone.
    form.show();
    setShown(field, false);
    EXPECT_TRUE(field->isHidden());
    EXPECT_TRUE(buddy->isHidden());
    EXPECT_TRUE(caption->isHidden());
    EXPECT_FALSE(other->isHidden());
    setShown(field, true);
    EXPECT_FALSE(caption->isHidden());
}

TEST(WidgetValues, ColoursGoOverTheFormsStyleAndKeepIt) {
    QLineEdit box;
    box.setStyleSheet("QLineEdit { border: 1px solid black; }");
    setBackground(&box, 0xFF0000);
    // The two colours must differ: "color:" is also the end of "background-color:", so with equal
    // colours the check for the text colour could pass on the background. The numbers are read as
    // red, green, blue, so 0x0000FF becomes #0000ff.
    setTextColour(&box, 0x0000FF);
    setBold(&box, true);
    const QString style = box.styleSheet();
    EXPECT_TRUE(style.startsWith("QLineEdit { border: 1px solid black; }")) << style.toStdString();
    EXPECT_TRUE(style.contains("background-color: #ff0000;")) << style.toStdString();
    EXPECT_TRUE(style.contains("color: #0000ff;"));
    EXPECT_TRUE(style.contains("font-weight: bold;"));
    // A second background must take the place of the first rather than be added behind it, hence a
    // count of one.
    setBackground(&box, 0x008000);
    EXPECT_EQ(box.styleSheet().count("background-color"), 1);
}

TEST(WidgetValues, AButtonOverAGraphShowsItsStateAfterEveryChange) {
    // The zoom button keeps its last picture; a toggle must still show.
    CachedButton zoom;
    zoom.setText("ZOOM");
    zoom.setCheckable(true);
    zoom.resize(80, 30);
    zoom.show();
    setChecked(&zoom, false);
    const QImage off = zoom.grab().toImage();
    setChecked(&zoom, true);
    const QImage on = zoom.grab().toImage();
    EXPECT_NE(on, off);
    // Going back to a state seen before is compared with the picture taken then, so a stale
    // picture from the state in between would fail.
    setChecked(&zoom, false);
    EXPECT_EQ(zoom.grab().toImage(), off);
    setChecked(&zoom, true);
    EXPECT_EQ(zoom.grab().toImage(), on);
}

// The file a name chosen in the file dialog stands for, in a folder holding
// old.ini, x.txt and RECORD.DAT.
TEST(FileDialog, ChosenNameEndsInTheFilterExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"old.ini", "x.txt", "RECORD.DAT"}) {
        // Opening for writing creates the file, and it stays empty, as only its existence matters
        // to the results.
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* filter;
        FileButton button;
        const char* chosen;
        int result;
        const char* file; // the path's name; nullptr: no path
        // This comes last with a default so that a case can leave it out; only the case that takes
        // a name as it stands sets it to false.
        bool restrict = true;
    };
    // A foreign extension is added to, not replaced: "x.txt" under *.ini becomes "x.txt.ini",
    // which is new. "new." does not get a second dot, and RECORD.DAT fits *.dat because case is
    // ignored. With the load button, a name that leads to no existing file is cancelled.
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
        // The marker shows whether the path was written: a cancelled choice must leave the
        // caller's string as it was.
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
    // The folder is empty, so every result is a new file. With no filter selected the first in the
    // list counts, so "g" becomes "g.png". "g.CSV" stays although PNG is selected, because CSV is
    // in the list; "g.txt" fits neither and becomes "g.txt.csv".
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

TEST(Graph, PlotsRectanglesAndCursors) {
    GraphWidget g;
    // Clearing first makes the count below start at zero, whatever a new graph holds.
    g.deleteAllPlots();
    g.plotRectangle(10, 0.25, 20, 1.0, Qt::red, Qt::red);
    const double x[] = {1, 2, 3}, y[] = {4, 5, 6};
    g.plotXY(x, y, 3, Qt::blue, GraphWidget::Solid, 2);
    g.setCursorPosition(2, 300, 0.75);
    // The rectangle and the curve count as one plot each; the cursor is not a plot.
    EXPECT_EQ(g.plotCount(), 2);
    g.deleteAllPlots();
    EXPECT_EQ(g.plotCount(), 0);
    double cx, cy;
    EXPECT_TRUE(g.cursorPosition(2, &cx, &cy)) << "cursors stay";
    EXPECT_EQ(cx, 300);
    // Cursor 5 was never set, so the call must report false.
    EXPECT_FALSE(g.cursorPosition(5, &cx, &cy));
}

TEST(Graph, StripChartKeepsTheLastScreenfulNewestFirstWhenReversed) {
    GraphWidget g;
    // Two traces of three points each. The block holds one value per trace for each sample, so the
    // fourth sample, 4 and 40, pushes out the first, 1 and 10. Traces are numbered from 1 and come
    // back oldest first.
    g.setStripChart(2, 3);
    const double block[] = {1, 10, 2, 20, 3, 30, 4, 40}; // four samples of two traces
    g.plotStrip(block, 4);
    EXPECT_EQ(g.stripTrace(1), (QVector<double>{2, 3, 4}));
    EXPECT_EQ(g.stripTrace(2), (QVector<double>{20, 30, 40}));
}

// A graph changed while hidden draws nothing then, and shows the change as
// soon as it is painted: shown, or grabbed off screen.
TEST(GraphWhileHidden, ShowsWhatChangedMeanwhile) {
    // One pixel of exactly this red is enough, so nothing but the curve may be drawn in it.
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
        // With both axes from 0 to 10, the line at y = 5 crosses the middle of the plot and cannot
        // fall outside the picture.
        g.setAxisRange(GraphWidget::XAxis, 0, 10);
        g.setAxisRange(GraphWidget::LeftYAxis, 0, 10);
        g.show();
        // This lets the first showing be handled before the graph is hidden, so the curve is added
        // to a graph that has already been on screen.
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
