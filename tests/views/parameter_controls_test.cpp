#include "support/program_fixture.h"

#include "core/parameter_sets.h"
#include "ui/controls.h"
#include "ui/graph_widget.h"
#include "ui/ui.h"
#include "views/profile_graphs.h"

#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;

// Start values; the calibration controls start locked.
class ParameterControls : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        program->SetDefaults();
        identity().pixelCount = 4096;
        identity().modelCode = 80;
        identity().evaluationLow = 1;
        identity().evaluationHigh = 1024;
    }
    SensorIdentity& identity() { return session().identity; }
    ParameterStore& params() { return session().params; }
    // The user types a value into a numeric input (or the program delivers
    // the event the input raises).
    static int Enter(int panel, int control, int value, int event) {
        SetCtrlVal(panel, control, value);
        CallCtrlCallback(panel, control, event);
        return GetCtrlInt(panel, control);
    }
    static void Choose(int panel, int control, int value) {
        auto* combo = qobject_cast<QComboBox*>(CtrlWidget(panel, control));
        combo->setCurrentIndex(value);
        emit combo->activated(value);
    }
    void SetSlope(Layout layout, uint32_t slope) {
        Set32(params().Block(layout, 1), word::UmSlope, slope);
    }
};

TEST_F(ParameterControls, UpperToleranceStopsAtTheEndOfTheLine) {
    const struct {
        int teach, typed, shown;
    } cases[] = {
        {4000, 200, 95}, {4000, 96, 96}, // teach + tolerance = pixel count is allowed
        {4095, 5, 0},    {4096, 5, 0},   // no room left: 0, not a wrapped-around value
        {6000, 1, 0},
    };
    SetSlope(Layout::Standard, 10240); // 10 µm per pixel
    const ParameterStore before = params();
    for (const auto& c : cases) {
        params().std0.word[word::TeachValue] = uint16_t(c.teach);
        SetCtrlVal(PARA1, PARA1_NEDITToleranceUP, 12345); // so that typing changes it
        // Typed by the user: the input itself raises the value-change event.
        qobject_cast<QSpinBox*>(CtrlWidget(PARA1, PARA1_NEDITToleranceUP))->setValue(c.typed);
        EXPECT_EQ(GetCtrlInt(PARA1, PARA1_NEDITToleranceUP), c.shown) << c.teach << " " << c.typed;
        EXPECT_NEAR(GetCtrlDouble(PANEL, MAIN_NUMTolUpMm), c.shown * 10240 / 1024000.0, 1e-9);
    }
    EXPECT_EQ(params().std0.word[word::UpperTolerance], before.std0.word[word::UpperTolerance])
        << "the input holds the edit, not the block";
}

TEST_F(ParameterControls, LowerToleranceStaysBelowTheSetPoint) {
    const struct {
        int teach, typed, shown;
    } cases[] = {{50, 80, 49}, {50, 50, 50}, {1, 3, 0}, {0, 3, 0}};
    SetSlope(Layout::Standard, 20480);
    for (const auto& c : cases) {
        params().std0.word[word::TeachValue] = uint16_t(c.teach);
        EXPECT_EQ(Enter(PARA1, PARA1_NEDITToleranceLO, c.typed, EVENT_VAL_CHANGED), c.shown)
            << c.teach << " " << c.typed;
        EXPECT_NEAR(GetCtrlDouble(PANEL, MAIN_NUMTolLoMm), c.shown * 20480 / 1024000.0, 1e-9);
    }
}

TEST_F(ParameterControls, ToleranceInputsIgnoreCommits) {
    params().std0.word[word::TeachValue] = 50;
    EXPECT_EQ(Enter(PARA1, PARA1_NEDITToleranceLO, 80, EVENT_COMMIT), 80);
    EXPECT_EQ(Enter(PARA1, PARA1_NEDITToleranceUP, 9000, EVENT_COMMIT), 9000);
}

TEST_F(ParameterControls, ClLayoutUsesItsOwnBlocksAndLeavesTheUpperReadOut) {
    identity().modelCode = 20020;
    params().std0.word[word::TeachValue] = 4000;
    params().cl0.word[word::TeachValue] = 100;
    SetSlope(Layout::Standard, 1024);
    SetSlope(Layout::CL, 10240);
    SetCtrlVal(PANEL, MAIN_NUMTolUpMm, 7.5);
    SetCtrlVal(PANEL, MAIN_NUMTolLoMm, 7.5);

    EXPECT_EQ(Enter(PARA1, PARA1_NEDITToleranceUP, 4000, EVENT_VAL_CHANGED), 3995);
    EXPECT_DOUBLE_EQ(GetCtrlDouble(PANEL, MAIN_NUMTolUpMm), 7.5);

    EXPECT_EQ(Enter(PARA1, PARA1_NEDITToleranceLO, 150, EVENT_VAL_CHANGED), 99);
    EXPECT_NEAR(GetCtrlDouble(PANEL, MAIN_NUMTolLoMm), 99 * 10240 / 1024000.0, 1e-9);
}

TEST_F(ParameterControls, TeachInputStaysOnTheLineAndMovesTheBandLines) {
    const struct {
        int typed, shown, lower, upper;
    } cases[] = {
        {0, 1, 0, 51},
        {5000, 4095, 3945, 4096},
        {4096, 4096, 3946, 4096},
        {1000, 1000, 850, 1050},
    };
    params().std0.word[word::LowerTolerance] = 150;
    params().std0.word[word::UpperTolerance] = 50;
    // The standard tolerances count in both layouts.
    identity().modelCode = 20020;
    params().cl0.word[word::LowerTolerance] = 1;
    params().cl0.word[word::UpperTolerance] = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(Enter(PARA2, PARA2_NEDITTeach, c.typed, EVENT_COMMIT), c.shown) << c.typed;
        EXPECT_EQ(params().lines.teach, c.shown) << c.typed;
        EXPECT_EQ(params().lines.lowerTolerance, c.lower) << c.typed;
        EXPECT_EQ(params().lines.upperTolerance, c.upper) << c.typed;
    }
    EXPECT_EQ(Enter(PARA2, PARA2_NEDITTeach, 0, EVENT_VAL_CHANGED), 0) << "commit only";
}

TEST_F(ParameterControls, EvaluationRangeCorrectionsGoIntoBothBlocks) {
    const struct {
        int control, typed, shown, cursor;
        int wordIndex; // -1: blocks unchanged
    } cases[] = {
        {MAIN_NEDITEdgeLeft, 2000, 1023, 2, word::EvalBegin},
        {MAIN_NEDITEdgeLeft, 0, 1, 2, word::EvalBegin},
        {MAIN_NEDITEdgeLeft, 300, 300, 2, -1},
        {MAIN_NEDITEdgeRight, 0, 2, 3, word::EvalEnd},
        {MAIN_NEDITEdgeRight, 3000, 1024, 3, word::EvalEnd},
        {MAIN_NEDITEdgeRight, 700, 700, 3, -1},
    };
    GraphWidget* bar = Graph(PANEL, MAIN_GRAPHBar);
    for (const auto& c : cases) {
        for (ParameterBlock* b : {&params().std0, &params().cl0})
            b->word[word::EvalBegin] = b->word[word::EvalEnd] = 555;
        EXPECT_EQ(Enter(PANEL, c.control, c.typed, EVENT_COMMIT), c.shown) << c.typed;
        double x = 0, y = 0;
        ASSERT_TRUE(bar->cursorPosition(c.cursor, &x, &y));
        EXPECT_EQ(x, c.shown);
        EXPECT_EQ(y, 1.0);
        for (const ParameterBlock* b : {&params().std0, &params().cl0}) {
            EXPECT_EQ(b->word[word::EvalBegin], c.wordIndex == word::EvalBegin ? c.shown : 555);
            EXPECT_EQ(b->word[word::EvalEnd], c.wordIndex == word::EvalEnd ? c.shown : 555);
        }
    }
}

TEST_F(ParameterControls, ThresholdsBringTheirGraphToTheFront) {
    identity().videoFullScale = 1024;
    views::ShowSharedGraph(views::GRAPH_ROLL);

    qobject_cast<QSlider*>(CtrlWidget(PARA2, PARA2_SLIDEVideoThreshold))->setValue(50);
    EXPECT_EQ(params().lines.videoThreshold, 512);
    EXPECT_TRUE(GetCtrlVisible(PANEL, MAIN_GRAPHVideo));
    EXPECT_FALSE(GetCtrlVisible(PANEL, MAIN_GRAPHRaw));
    EXPECT_FALSE(GetCtrlVisible(PANEL, MAIN_GRAPHData));
    GraphWidget* video = Graph(PANEL, MAIN_GRAPHVideo);
    ASSERT_EQ(video->curveCount(), 2);
    EXPECT_EQ(video->curveData(1).front().y(), 512);

    EXPECT_EQ(Enter(PARA2, PARA2_NUMTriggThreshold, 300, EVENT_VAL_CHANGED), 300);
    EXPECT_EQ(params().lines.triggerThreshold, 300);
    EXPECT_TRUE(GetCtrlVisible(PANEL, MAIN_GRAPHData));
    EXPECT_FALSE(GetCtrlVisible(PANEL, MAIN_GRAPHRaw));
    EXPECT_FALSE(GetCtrlVisible(PANEL, MAIN_GRAPHVideo));
    EXPECT_GT(Graph(PANEL, MAIN_GRAPHData)->curveCount(), 0);
}

TEST_F(ParameterControls, ModeDropDownsDimOrHideWhatTheyMakeMeaningless) {
    const struct {
        int panel, control, value;
        std::vector<std::pair<int, int>> affected;
        bool dimmed, visible;
    } cases[] = {
        {PARA1,
         PARA1_DROPhardware,
         3,
         {{PARA1, PARA1_NEDITToleranceUP}, {PARA1, PARA1_NEDITToleranceLO}},
         true,
         true},
        {PARA1,
         PARA1_DROPhardware,
         2,
         {{PARA1, PARA1_NEDITToleranceUP}, {PARA1, PARA1_NEDITToleranceLO}},
         false,
         true},
        {PARA1,
         PARA1_DROPhardware,
         1,
         {{PARA1, PARA1_NEDITToleranceUP}, {PARA1, PARA1_NEDITToleranceLO}},
         true,
         true},
        {PARA2, PARA2_DROPpowermode, 1, {{PARA2, PARA2_SLIDEpower}}, true, true},
        {PARA2, PARA2_DROPpowermode, 0, {{PARA2, PARA2_SLIDEpower}}, false, true},
        {PARA1,
         PARA1_DROPanaMode,
         0,
         {{PANEL, MAIN_NUMAnalog},
          {PANEL, MAIN_NUMMax},
          {PANEL, MAIN_NUMMin},
          {PANEL, MAIN_ButtonReset}},
         false,
         false},
        {PARA1,
         PARA1_DROPanaMode,
         2,
         {{PANEL, MAIN_NUMAnalog},
          {PANEL, MAIN_NUMMax},
          {PANEL, MAIN_NUMMin},
          {PANEL, MAIN_ButtonReset}},
         false,
         true},
    };
    for (const auto& c : cases) {
        Choose(c.panel, c.control, c.value);
        for (auto [p, ctl] : c.affected) {
            EXPECT_EQ(GetCtrlDimmed(p, ctl), c.dimmed)
                << c.control << "=" << c.value << ": " << ctl;
            EXPECT_EQ(GetCtrlVisible(p, ctl), c.visible)
                << c.control << "=" << c.value << ": " << ctl;
        }
    }
}

TEST_F(ParameterControls, RightDoubleClicksOnTheCaptionToggleTheCalibrationLock) {
    auto locked = [] {
        return GetCtrlDimmed(CALIB, CALIB_NUMslope) && GetCtrlDimmed(CALIB, CALIB_WriteXFLASH) &&
               !GetCtrlVisible(CALIB, CALIB_WriteXFLASH);
    };
    auto unlocked = [] {
        return !GetCtrlDimmed(CALIB, CALIB_NUMslope) && !GetCtrlDimmed(CALIB, CALIB_WriteXFLASH) &&
               GetCtrlVisible(CALIB, CALIB_WriteXFLASH);
    };
    QWidget* caption = CtrlWidget(CALIB, CALIB_TEXTcalibrate);
    EXPECT_TRUE(locked());
    QTest::mouseClick(caption, Qt::RightButton);
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_TRUE(locked()) << "single clicks leave the lock alone";
    QTest::mouseDClick(caption, Qt::RightButton);
    EXPECT_TRUE(unlocked());
    EXPECT_FALSE(views().controls.calibrationLock);
    QTest::mouseDClick(caption, Qt::RightButton);
    EXPECT_TRUE(locked());
    EXPECT_TRUE(views().controls.calibrationLock);
}

} // namespace
