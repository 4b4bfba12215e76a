// SPDX-License-Identifier: GPL-3.0-or-later
// The window's forms as the program makes them: the main panel grows from
// its drawn size and gives the growth to the graphs, the pages grow with it;
// on a small screen the graphs give up room first, then the content scrolls;
// the panels keep their light colours under a dark desktop theme; and the
// dialog's fields take their length at most.
#include "support/dark_palette.h"
#include "support/widgets.h"

#include "views/forms.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class Forms : public ::testing::Test, public Widgets {
  public:
    QWidget* root() const override { return &forms->main; }

  protected:
    std::unique_ptr<kvor::views::Forms> forms = std::make_unique<kvor::views::Forms>();
};

TEST_F(Forms, TheMainPanelGivesItsGrowthToTheGraphs) {
    QWidget* panel = &forms->main;
    panel->show();
    const QSize drawn = panel->size();
    EXPECT_EQ(panel->minimumHeight(), drawn.height()) << "never lower than drawn";
    EXPECT_LE(drawn.height(), 700) << "fits a 1366 x 768 screen with title bar and desktop panel";
    const QRect roll = Rect("GRAPHRaw"), bar = Rect("GRAPHBar");
    const QRect status = Rect("StatusLine"), hint = Rect("HintLine"), value = Rect("NUMValue");
    const QRect run = Rect("BTNRun"), zoom = Rect("TOGGButtonZoom");
    const QRect page = forms->para1.geometry();
    EXPECT_EQ(page.topLeft(), QPoint(8, 68)) << "below the logo strip";
    EXPECT_EQ(forms->dialog.pos(), QPoint(336, 278));

    const int dx = 640, dy = 384;
    panel->resize(drawn + QSize(dx, dy));
    EXPECT_EQ(Rect("GRAPHRaw"), roll.adjusted(0, 0, dx, dy));
    EXPECT_EQ(Rect("GRAPHBar"), bar.adjusted(0, dy, dx, dy));
    EXPECT_EQ(Rect("StatusLine"), status.translated(0, dy));
    EXPECT_EQ(Rect("HintLine"), hint.adjusted(0, dy, dx, dy)) << "the hint line takes the width";
    EXPECT_EQ(Rect("NUMValue"), value.translated(dx, dy)) << "moves with its group";
    EXPECT_EQ(Rect("BTNRun"), run.translated(0, dy));
    EXPECT_EQ(Rect("TOGGButtonZoom"), zoom) << "stays on the graph's corner";
    EXPECT_EQ(forms->para1.geometry(), page.adjusted(0, 0, 0, dy));

    panel->resize(drawn);
    EXPECT_EQ(Rect("GRAPHRaw"), roll) << "back to the drawn layout";
    EXPECT_EQ(forms->para1.geometry(), page);
}

// The content is laid out at the size the form draws: a window of that size
// shows every control where the form draws it.
TEST_F(Forms, AtTheDrawnSizeEachControlIsWhereTheFormDrawsIt) {
    QWidget drawnPanel;
    Ui::MainPanel drawn;
    drawn.setupUi(&drawnPanel);
    forms->main.resize(drawnPanel.size());
    forms->main.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(forms->content->size(), drawnPanel.size());
    for (const char* name : {"GRAPHRaw", "GRAPHBar", "GRAPHVideo", "BTNRun", "StatusLine",
                             "HintLine", "NUMValue", "TOGGButtonZoom"})
        EXPECT_EQ(Rect(name), drawnPanel.findChild<QWidget*>(name)->geometry()) << name;
}

// Widgets of the content that overlap without one lying within the other.
std::set<std::string> Overlaps(const QWidget* content) {
    std::vector<const QWidget*> shown;
    for (const QWidget* w : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && !w->objectName().isEmpty()) shown.push_back(w);
    std::set<std::string> overlaps;
    for (const QWidget* a : shown)
        for (const QWidget* b : shown) {
            const QRect ra = a->geometry(), rb = b->geometry();
            if (a < b && ra.intersects(rb) && !ra.contains(rb) && !rb.contains(ra))
                overlaps.insert(a->objectName().toStdString() + " / " +
                                b->objectName().toStdString());
        }
    return overlaps;
}

TEST_F(Forms, OnASmallScreenTheContentScrolls) {
    QWidget* window = &forms->main;
    QScrollArea* scroll = forms->scroll;
    window->show();
    const QSize drawn = window->size();
    const std::set<std::string> drawnOverlaps = Overlaps(forms->content);

    EXPECT_TRUE(drawnOverlaps.empty()) << *drawnOverlaps.begin();

    // 1920 x 1080 at 150 % and 200 %, and 1366 x 768, less a desktop panel:
    // the window fits, and scrolls each control into view.
    for (const QSize available : {QSize(1280, 690), QSize(960, 510), QSize(1366, 738)}) {
        SCOPED_TRACE(available.width());
        window->resize(drawn);
        forms->screenFit->fit(available);
        EXPECT_LE(window->minimumWidth(), available.width());
        EXPECT_LE(window->minimumHeight(), available.height());
        EXPECT_LE(window->width(), available.width());
        EXPECT_LE(window->height(), available.height());
        window->layout()->activate();
        QCoreApplication::processEvents();
        for (const char* name : {"BTNRun", "BTNStop", "BTNVideo", "BTNGet", "BTNSend",
                                 "TOGGBTNConnect", "BTNSaveGraph", "BTNLineMonitor",
                                 "NEDITEdgeRight", "StatusLine", "NUMValue", "BTNMenu"}) {
            QWidget* w = Find(name);
            // Scrolled as far as it takes to see all of it.
            const QRect at(w->mapTo(forms->content, QPoint(0, 0)), w->size());
            const QSize view = scroll->viewport()->size();
            scroll->horizontalScrollBar()->setValue(at.right() + 1 - view.width());
            scroll->verticalScrollBar()->setValue(at.bottom() + 1 - view.height());
            const QRect seen(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(seen)) << name;
        }
    }
}

TEST(PanelColours, StayLightUnderADarkDesktopTheme) {
    const QPalette desktop = QApplication::palette();
    const QPalette dark = DarkDesktopPalette();
    // A theme dark from the start, and one switched to while the window is open.
    for (const bool darkAtStart : {true, false}) {
        SCOPED_TRACE(darkAtStart);
        if (darkAtStart) QApplication::setPalette(dark);
        kvor::views::Forms forms;
        if (!darkAtStart) QApplication::setPalette(dark);
        for (QWidget* w : {static_cast<QWidget*>(forms.para1.ui.lblDROPevalmode),
                           static_cast<QWidget*>(forms.main.ui.RBTRam),
                           static_cast<QWidget*>(forms.main.ui.BTNGet)}) {
            const QPalette p = w->palette();
            EXPECT_LT(p.color(QPalette::WindowText).lightness(), 80)
                << w->objectName().toStdString();
            EXPECT_LT(p.color(QPalette::ButtonText).lightness(), 80);
            EXPECT_GT(p.color(QPalette::Window).lightness(), 200);
        }
        QApplication::setPalette(desktop);
    }
    // A light desktop theme keeps its own colours.
    kvor::views::Forms forms;
    EXPECT_EQ(forms.main.palette(), QApplication::palette());
}

TEST_F(Forms, AddressAndTcpPortTakeTheirLengthAtMost) {
    forms->main.show();
    ShowPanel("ConnectionDialog");
    QLineEdit* address = Find<QComboBox>("EDITIpAdress")->lineEdit();
    QLineEdit* port = Find<QLineEdit>("TEXTtcpport");
    const QString typed(300, QChar('7'));
    for (auto [field, most] : {std::pair{address, 255}, std::pair{port, 31}}) {
        SCOPED_TRACE(most);
        field->clear();
        QTest::keyClicks(field, typed);
        EXPECT_EQ(field->text().size(), most) << "typed";
        field->setText(typed);
        EXPECT_EQ(field->text().size(), most) << "set by the program";
    }
}

TEST_F(Forms, PagesAndDialogStartHidden) {
    forms->main.show();
    for (const char* panel :
         {"Para1Page", "Para2Page", "RecorderPage", "CalibPage", "ConnectionDialog"})
        EXPECT_FALSE(Shown(panel)) << panel;
}

} // namespace
