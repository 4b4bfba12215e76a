// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_fixture.h"

#include "core/live_values.h"
#include "core/parameter_sets.h"
#include "ui/graph_widget.h"

#include <QLabel>
#include <QTest>

#include <utility>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;

class Display : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        program->SetDefaults();
        identity().pixelCount = 1024;
        identity().evaluationFamily = 1;
        identity().evaluationLow = 1;
        identity().evaluationHigh = 1024;
        params().std0.word[word::HardwareMode] = 0;
        params().std0.word[word::TeachValue] = 500;
        params().std0.word[word::UpperTolerance] = 50;
        params().std0.word[word::LowerTolerance] = 50;
        live() = LiveValues{};
        live().leftEdge = 300;
        live().rightEdge = 700;
        live().measValue = 500;
        live().edgeCount = 2;
    }
    SensorIdentity& identity() { return session().identity; }
    ParameterStore& params() { return session().params; }
    LiveValues& live() { return session().live; }
    GraphWidget* bar() { return GraphOf("GRAPHBar"); }
    double Cursor(int n) {
        double x = -1, y = -1;
        bar()->cursorPosition(n, &x, &y);
        return x;
    }
};

struct EdgeCase {
    uint16_t edgeCount, sideA, sideB;
    double x1, x2; // -1: no rectangle
};

class EdgeRectangle : public Display, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeRectangle, ShadesThePartOfTheLineBetweenTheEdges) {
    live().edgeCount = GetParam().edgeCount;
    live().sideLevelA = GetParam().sideA;
    live().sideLevelB = GetParam().sideB;
    identity().evaluationHigh = 900;
    views().live.PlotVIDEOBarGraphV303();
    const auto rects = bar()->rectangles();
    if (GetParam().x1 < 0) {
        EXPECT_TRUE(rects.empty());
        return;
    }
    ASSERT_EQ(rects.size(), 1);
    EXPECT_EQ(rects[0].x1, GetParam().x1);
    EXPECT_EQ(rects[0].x2, GetParam().x2);
    EXPECT_EQ(rects[0].y1, 0.25);
    EXPECT_EQ(rects[0].y2, 1.0);
    EXPECT_EQ(rects[0].fill, QColor(0xFF, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, EdgeRectangle,
                         ::testing::Values(EdgeCase{0, 0, 0, -1, -1}, EdgeCase{1, 1, 2, 300, 900},
                                           EdgeCase{1, 2, 2, 1, 300}, EdgeCase{2, 0, 0, 300, 700},
                                           EdgeCase{5, 0, 0, 300, 700}));

struct PositionCase {
    uint16_t family, evalMode, left, right, low, high;
    double cursor;
};

class EvaluatedPosition : public Display, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(EvaluatedPosition, CursorOneMarksItWithinTheLimits) {
    const PositionCase c = GetParam();
    identity().evaluationFamily = c.family;
    params().std0.word[word::EvalMode] = c.evalMode;
    live().leftEdge = c.left;
    live().rightEdge = c.right;
    identity().evaluationLow = c.low;
    identity().evaluationHigh = c.high;
    views().live.PlotVIDEOBarGraphV303();
    EXPECT_EQ(Cursor(1), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(Cases, EvaluatedPosition,
                         ::testing::Values(PositionCase{1, 0, 300, 701, 1, 1024, 300},
                                           PositionCase{1, 1, 300, 701, 1, 1024, 701},
                                           PositionCase{2, 0, 300, 701, 1, 1024, 500},
                                           PositionCase{1, 2, 0, 701, 1, 1024, 1},
                                           PositionCase{1, 2, 0, 701, 20, 1024, 20},
                                           PositionCase{1, 0, 950, 990, 1, 900, 900},
                                           PositionCase{1, 0, 10, 990, 50, 900, 50}));

TEST_F(Display, ToleranceColourOfBothLayouts) {
    params().std0.word[word::TeachValue] = 20;
    params().std0.word[word::LowerTolerance] = 50; // lower limit -30: only the upper one can fail
    live().measValue = 0;
    views().live.PlotVIDEOBarGraphV303();
    EXPECT_EQ(Background("NUMValue"), 0x008000u);
    live().measValue = 71;
    views().live.PlotVIDEOBarGraphV303();
    EXPECT_EQ(Background("NUMValueMm"), 0xFF0000u);

    params().cl0.word[word::TeachValue] = 20;
    params().cl0.word[word::LowerTolerance] = 50;
    live().measValue = 0;
    views().live.PlotVIDEOBarGraphCL();
    EXPECT_EQ(Background("NUMValue"), 0xFF0000u) << "the CL lower limit is at least 1";
}

// Beside each value read-out its tolerance state in words, for those who
// cannot tell red from green; a value on a limit is inside. A measurement
// frame is drawn as RUN draws it: bar graph, then roll graph.
struct ToleranceCase {
    uint16_t meas;
    const char* said;
    uint32_t colour;
};

class ToleranceText : public Display, public ::testing::WithParamInterface<ToleranceCase> {};

TEST_P(ToleranceText, SaysWhatTheColourSays) {
    live().measValue = GetParam().meas; // teach 500, tolerances 50
    views().drawMeasurement();
    views().drawNow();
    for (auto [readOut, state] :
         {std::pair{"NUMValue", "TEXTTolValue"}, std::pair{"NUMValueMm", "TEXTTolValueMm"}}) {
        SCOPED_TRACE(readOut);
        EXPECT_EQ(Background(readOut), GetParam().colour);
        EXPECT_EQ(Text(state), GetParam().said);
        // Said whole, beside the read-out's caption and above the read-out.
        const auto* label = Find<QLabel>(state);
        const auto* caption = Find<QLabel>(std::string("lbl") + readOut);
        for (const QLabel* l : {label, caption})
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                << l->objectName().toStdString();
        EXPECT_FALSE(label->geometry().intersects(caption->geometry()));
        EXPECT_FALSE(label->geometry().intersects(Rect(readOut)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ToleranceText,
                         ::testing::Values(ToleranceCase{500, "in tolerance", 0x008000},
                                           ToleranceCase{550, "in tolerance", 0x008000},
                                           ToleranceCase{450, "in tolerance", 0x008000},
                                           ToleranceCase{551, "above tolerance", 0xFF0000},
                                           ToleranceCase{449, "below tolerance", 0xFF0000},
                                           ToleranceCase{0, "below tolerance", 0xFF0000}));

// For a CL sensor the roll graph has the last word on the millimetre
// read-out's colour only; each state text follows its own read-out.
TEST_F(Display, EachToleranceTextFollowsItsOwnReadOut) {
    EXPECT_EQ(Text("TEXTTolValue"), "") << "nothing said before the first measurement";
    identity().evaluationFamily = 3;
    params().cl0.word[word::TeachValue] = 1000;
    params().cl0.word[word::UpperTolerance] = 100;
    params().cl0.word[word::LowerTolerance] = 100;
    live().measValue = 1024; // the bar's limit is the pixel count, the roll graph's one less
    views().drawMeasurement();
    views().drawNow();
    EXPECT_EQ(Background("NUMValue"), 0x008000u);
    EXPECT_EQ(Text("TEXTTolValue"), "in tolerance");
    EXPECT_EQ(Background("NUMValueMm"), 0xFF0000u);
    EXPECT_EQ(Text("TEXTTolValueMm"), "above tolerance");
}

TEST_F(Display, ReadOuts) {
    params().std0.word[word::AnalogOutMode] = 3;
    live().maxValue = 100;
    live().minValue = 130;
    live().measValueUm = 3000000000u;
    live().outputState = 4;
    params().std0.word[word::PowerMode] = 0;
    Put("SLIDEpower", 321);
    live().actualPower = 999;
    views().live.PlotVIDEOBarGraphV303();
    EXPECT_EQ(Value("NUMAnalog"), -30);
    EXPECT_DOUBLE_EQ(Number("NUMValueMm"), 3000000.0) << "unsigned micrometres";
    EXPECT_EQ(Value("LEDOut1"), 0);
    EXPECT_EQ(Value("LEDOut2"), 0);
    EXPECT_EQ(Value("SLIDEpower"), 321) << "power follows only in Power-Mode 1";
    live().outputState = 3;
    params().std0.word[word::PowerMode] = 1;
    views().live.PlotVIDEOBarGraphV303();
    EXPECT_EQ(Value("LEDOut1"), 1);
    EXPECT_EQ(Value("LEDOut2"), 1);
    EXPECT_EQ(Value("SLIDEpower"), 999);
}

TEST_F(Display, HardwareModeTakesTheSensorsTolerance) {
    params().std0.word[word::HardwareMode] = 3;
    live().hwTolerance = 10;
    live().measValue = 511;
    views().live.PlotVIDEOBarGraphV303();
    EXPECT_EQ(Background("NUMValue"), 0xFF0000u);
    EXPECT_DOUBLE_EQ(Number("NUMTolUpMm"), 0.01);
}

TEST_F(Display, DataGraphDrawsTheProfileAndTheFourLines) {
    params().lines.triggerThreshold = 77;
    views().profiles.PlotDATACurve();
    GraphWidget* g = GraphOf("GRAPHData");
    ASSERT_EQ(g->curveCount(), 5);
    EXPECT_EQ(g->curveColor(1), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(g->curveData(1)[10].y(), 77);
    views().profiles.PlotVIDEOCurve();
    EXPECT_EQ(GraphOf("GRAPHVideo")->curveCount(), 2);
}

// The roll graph: newest sample last in the history, band, zoom and colours.
// The history of a fresh program is all zeros.
class Roll : public Display {
  protected:
    void SetUp() override {
        Display::SetUp();
        Enter("TOGGButtonZoom", 1);
    }
    // One measurement frame on the roll graph, drawn.
    void RollOnce() {
        views().roll.addSample();
        views().roll.show();
    }
    const double* History() { return views().roll.RollHistory().data(); }
    const double* Newest() { return History() + 6 * 99; }
    void YRange(double* lo, double* hi) {
        GraphOf("GRAPHRaw")->axisRange(GraphWidget::LeftYAxis, lo, hi);
    }
};

struct ZoomCase {
    uint16_t tolerance, meas;
    double lo, hi;
};

class ZoomWindow : public Roll, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomWindow, FollowsTheToleranceAndTheValue) {
    params().std0.word[word::UpperTolerance] = GetParam().tolerance;
    params().std0.word[word::LowerTolerance] = GetParam().tolerance;
    live().measValue = GetParam().meas;
    RollOnce();
    double lo, hi;
    YRange(&lo, &hi);
    EXPECT_EQ(lo, GetParam().lo);
    EXPECT_EQ(hi, GetParam().hi);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomWindow,
                         ::testing::Values(ZoomCase{40, 500, 420, 580}, ZoomCase{39, 500, 460, 540},
                                           ZoomCase{39, 400, 340, 540}, ZoomCase{40, 400, 300, 580},
                                           ZoomCase{39, 600, 460, 660},
                                           ZoomCase{300, 500, 1, 1023}));

TEST_F(Roll, ZoomOffShowsTheWholeLine) {
    Enter("TOGGButtonZoom", 0);
    RollOnce();
    double lo, hi;
    YRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1024);
}

TEST_F(Roll, SampleHoldsBandTeachValueAndAnalogTraces) {
    params().std0.word[word::TeachValue] = 1000;
    params().std0.word[word::UpperTolerance] = 100;
    params().std0.word[word::LowerTolerance] = 1000;
    params().std0.word[word::AnalogOutMode] = 2;
    live().minValue = 1023;
    live().measValue = 1023;
    RollOnce();
    EXPECT_EQ(Newest()[0], 1023) << "upper band at most pixel count - 1";
    EXPECT_EQ(Newest()[1], 1) << "lower band at least 1";
    EXPECT_EQ(Newest()[2], 1000);
    EXPECT_EQ(Newest()[3], 1023);
    EXPECT_EQ(Newest()[4], 1) << "minimum at the line's end draws at 1";
    EXPECT_EQ(Newest()[5], 1023);
    EXPECT_EQ(Background("NUMValue"), 0x008000u) << "a value on the limit is inside";

    params().std0.word[word::AnalogOutMode] = 7;
    RollOnce();
    EXPECT_EQ(Newest()[5], 1);
    EXPECT_EQ(Newest()[4], 1023);
    EXPECT_EQ(History()[6 * 98 + 3], 1023) << "the previous sample moved one place";
}

TEST_F(Roll, HistoryCarriesOnAndShowsOnTheChart) {
    for (int i = 0; i < 150; ++i) {
        live().measValue = uint16_t(i);
        RollOnce();
    }
    EXPECT_EQ(Newest()[3], 149);
    EXPECT_EQ(History()[3], 50);
    // The chart holds exactly the history: samples 50 to 149, no older one
    // left over in the screen's extra point.
    const QVector<double> trace = GraphOf("GRAPHRaw")->stripTrace(4);
    ASSERT_EQ(trace.size(), 100);
    EXPECT_EQ(trace.front(), 50);
    EXPECT_EQ(trace.back(), 149);
}

// Each graph says what its axes count. The roll graph's traces are pixel
// positions on the line (the millimetre value has a read-out of its own),
// for every sensor family and whatever micrometre scale the sensor has.
TEST_F(Roll, AxesSayWhatTheyCount) {
    const struct {
        const char *graph, *x, *y;
    } titles[] = {
        {"GRAPHRaw", "samples, newest at the left", "pixel"},
        {"GRAPHVideo", "pixel", "intensity"},
        {"GRAPHData", "sample index", "intensity / pixel"},
    };
    for (uint16_t family : {1, 3}) {
        SCOPED_TRACE(family);
        identity().evaluationFamily = family;
        Set32(params().std1, word::UmSlope, 5120);
        Set32(params().cl1, word::UmSlope, 5120);
        RollOnce();
        for (const auto& t : titles) {
            SCOPED_TRACE(t.graph);
            GraphWidget* g = GraphOf(t.graph);
            EXPECT_EQ(g->axisTitle(GraphWidget::XAxis).toStdString(), t.x);
            EXPECT_EQ(g->axisTitle(GraphWidget::LeftYAxis).toStdString(), t.y);
        }
    }
}

// The titles are small: at the panel's drawn size the plot keeps most of
// each graph, and every title lies within its graph.
TEST_F(Roll, TitlesLeaveThePlotItsRoom) {
    ShowPanel("MainPanel");
    for (const char* name : {"GRAPHRaw", "GRAPHVideo", "GRAPHData"}) {
        SCOPED_TRACE(name);
        GraphWidget* g = GraphOf(name);
        g->grab(); // lays the graph out as on the screen
        const QRect plot = g->axisRect()->rect();
        EXPECT_GE(plot.width(), g->width() * 85 / 100);
        EXPECT_GE(plot.height(), g->height() * 80 / 100);
        EXPECT_GE(plot.left(), 0);
        EXPECT_LE(plot.bottom(), g->height());
    }
}

class RollLegend : public Roll {
  protected:
    void SetUp() override {
        Roll::SetUp();
        ShowPanel("MainPanel");
        RollOnce();
    }
    GraphWidget* graph() { return GraphOf("GRAPHRaw"); }
    // A click on the legend entry of a trace, where the user sees it.
    void ClickEntry(int trace) {
        const QRect entry = graph()->legendEntryRect(trace);
        ASSERT_FALSE(entry.isEmpty()) << "no entry for trace " << trace;
        QTest::mouseClick(graph(), Qt::LeftButton, {}, entry.center());
    }
    // Pixels of the set-point's black trace (and of the black axes) drawn.
    int BlackPixels() {
        graph()->replot(); // what the next display interval shows
        const QImage picture = graph()->grab().toImage();
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) n += (picture.pixel(x, y) & 0xFFFFFF) == 0;
        return n;
    }
};

// The legend names the six traces. A click on an entry hides its trace,
// whose samples still come into the history, and a second click shows it.
TEST_F(RollLegend, AClickOnAnEntryHidesItsTraceAndASecondShowsIt) {
    const char* names[] = {"upper limit", "lower limit", "set-point",
                           "value",       "analog 1",    "analog 2"};
    for (int t = 1; t <= 6; ++t) {
        SCOPED_TRACE(names[t - 1]);
        EXPECT_EQ(graph()->traceName(t).toStdString(), names[t - 1]);
        ClickEntry(t);
        for (int u = 1; u <= 6; ++u) EXPECT_EQ(graph()->traceShown(u), u != t) << "trace " << u;
        live().measValue = uint16_t(500 + t);
        RollOnce();
        EXPECT_EQ(Newest()[3], 500 + t) << "still collected";
        EXPECT_EQ(graph()->stripTrace(t).size(), 100);
        ClickEntry(t);
        EXPECT_TRUE(graph()->traceShown(t));
    }
    // What is hidden is not drawn: the set-point is the one black trace.
    for (int k = 0; k < 100; ++k) RollOnce();
    const int withSetPoint = BlackPixels();
    ClickEntry(3);
    EXPECT_LT(BlackPixels(), withSetPoint - graph()->axisRect()->width() / 2);
}

// LEGEND switches the whole legend off and on; it goes with the roll graph
// and has its help like every control.
TEST_F(RollLegend, TheLegendToggleSwitchesTheLegendOff) {
    const QPoint entry = graph()->legendEntryRect(1).center();
    Click("TOGGButtonLegend");
    EXPECT_TRUE(graph()->legendEntryRect(1).isEmpty());
    QTest::mouseClick(graph(), Qt::LeftButton, {}, entry);
    EXPECT_TRUE(graph()->traceShown(1)) << "a click where the entry was does nothing";
    Click("TOGGButtonLegend");
    EXPECT_EQ(graph()->legendEntryRect(1).center(), entry);

    RightClick("TOGGButtonLegend");
    EXPECT_EQ(Text("HelpText1").rfind("LEGEND-TOGGLE-BUTTON:\n", 0), 0u);
    views().profiles.show(views::GRAPH_VIDEO);
    EXPECT_FALSE(Shown("TOGGButtonLegend"));
    views().profiles.show(views::GRAPH_ROLL);
    EXPECT_TRUE(Shown("TOGGButtonLegend"));
}

} // namespace
