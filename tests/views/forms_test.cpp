// The window's forms as the program makes them: the main panel grows from
// its drawn size and gives the growth to the graphs, the pages grow with it,
// and the dialog's fields take their length at most.
#include "support/widgets.h"

#include "views/forms.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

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
    EXPECT_EQ(panel->minimumSize(), drawn) << "never below the drawn size";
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
