// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_fixture.h"

#include "core/parameter_sets.h"
#include "ui/graph_widget.h"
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
        // The correction cases below are worked out from these limits: the pixel count bounds
        // teach value and upper tolerance, the evaluation limits bound the two edges. Model code
        // 80 selects the standard layout; the CL cases switch to 20020.
        identity().pixelCount = 4096;
        identity().modelCode = 80;
        identity().evaluationLow = 1;
        identity().evaluationHigh = 1024;
    }
    SensorIdentity& identity() { return session().identity; }
    ParameterStore& params() { return session().params; }
    // The user types a value into a numeric input; what it shows then.
    int Typed(const std::string& name, int value) {
        // Entering runs the control's own correction, so the value read back may differ from the
        // one typed.
        Enter(name, value);
        return Value(name);
    }
    // The slope is in 1/1024 µm per pixel, so 10240 means 10 µm. It sits in block 1 of the layout,
    // while teach value and tolerances are in block 0.
    void SetSlope(Layout layout, uint32_t slope) {
        Set32(params().Block(layout, 1), word::UmSlope, slope);
    }
};

// A tolerance that overshoots is cut to pixel count - teach - 1, one less than the largest value
// accepted when typed: at teach 4000, 200 becomes 4096 - 4000 - 1 = 95, yet 96 stays. A teach
// value beyond the line would make this negative, hence the floor at 0.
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
        // The limit is taken from the teach word in the block, so the test sets it there and
        // leaves the teach input alone.
        params().std0.word[word::TeachValue] = uint16_t(c.teach);
        Put("NEDITToleranceUP", 12345); // so that typing changes it
        // Typed by the user: the input itself raises the value-change event.
        qobject_cast<QSpinBox*>(Find("NEDITToleranceUP"))->setValue(c.typed);
        EXPECT_EQ(Value("NEDITToleranceUP"), c.shown) << c.teach << " " << c.typed;
        // Pixels * slope / 1024 gives µm, and another / 1000 gives mm: 95 * 10240 / 1024000 =
        // 0.95. The read-out must follow the corrected value, not the typed one.
        EXPECT_NEAR(Number("NUMTolUpMm"), c.shown * 10240 / 1024000.0, 1e-9);
    }
    EXPECT_EQ(params().std0.word[word::UpperTolerance], before.std0.word[word::UpperTolerance])
        << "the input holds the edit, not the block";
}

// A tolerance above the teach value is cut to teach - 1, though one equal to it is accepted: at
// teach 50, 80 becomes 49 but 50 stays. At teach 0 the result would be -1 and is held at 0.
TEST_F(ParameterControls, LowerToleranceStaysBelowTheSetPoint) {
    const struct {
        int teach, typed, shown;
    } cases[] = {{50, 80, 49}, {50, 50, 50}, {1, 3, 0}, {0, 3, 0}};
    SetSlope(Layout::Standard, 20480);
    for (const auto& c : cases) {
        params().std0.word[word::TeachValue] = uint16_t(c.teach);
        EXPECT_EQ(Typed("NEDITToleranceLO", c.typed), c.shown) << c.teach << " " << c.typed;
        EXPECT_NEAR(Number("NUMTolLoMm"), c.shown * 20480 / 1024000.0, 1e-9);
    }
}

TEST_F(ParameterControls, ClLayoutUsesItsOwnBlocksAndLeavesTheUpperReadOut) {
    identity().modelCode = 20020;
    // The two layouts get different teach values and slopes, so using the wrong block gives a
    // visibly wrong number: the upper limit is 4096 - 100 - 1 = 3995 from the CL teach value, but
    // would be 95 from the standard one.
    params().std0.word[word::TeachValue] = 4000;
    params().cl0.word[word::TeachValue] = 100;
    SetSlope(Layout::Standard, 1024);
    SetSlope(Layout::CL, 10240);
    // 7.5 is a marker: in the CL layout an upper edit must leave its read-out at 7.5, while a
    // lower edit must replace it with 0.99.
    Put("NUMTolUpMm", 7.5);
    Put("NUMTolLoMm", 7.5);

    EXPECT_EQ(Typed("NEDITToleranceUP", 4000), 3995);
    EXPECT_DOUBLE_EQ(Number("NUMTolUpMm"), 7.5);

    EXPECT_EQ(Typed("NEDITToleranceLO", 150), 99);
    EXPECT_NEAR(Number("NUMTolLoMm"), 99 * 10240 / 1024000.0, 1e-9);
}

// Values past the line become 4095, although 4096 itself is accepted, and 0 becomes 1. The band
// lines are then teach - 150 and teach + 50, held within 0 and 4096: teach 4095 gives 3945 and,
// instead of 4145, 4096.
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
    // With these CL tolerances a teach value of 1000 would give 999 and 1001, so the expected 850
    // and 1050 prove which block is used.
    params().cl0.word[word::LowerTolerance] = 1;
    params().cl0.word[word::UpperTolerance] = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(Typed("NEDITTeach", c.typed), c.shown) << c.typed;
        EXPECT_EQ(params().lines.teach, c.shown) << c.typed;
        EXPECT_EQ(params().lines.lowerTolerance, c.lower) << c.typed;
        EXPECT_EQ(params().lines.upperTolerance, c.upper) << c.typed;
    }
}

// The edges keep at least one pixel between them at the limits 1 and 1024: the left one is held to
// 1..1023, the right one to 2..1024. A corrected value is written to the standard and the CL block
// alike; an accepted one moves the cursor but leaves both blocks as they were.
TEST_F(ParameterControls, EvaluationRangeCorrectionsGoIntoBothBlocks) {
    const struct {
        const char* control;
        int typed, shown, cursor;
        int wordIndex; // -1: blocks unchanged
    } cases[] = {
        {"NEDITEdgeLeft", 2000, 1023, 2, word::EvalBegin},
        {"NEDITEdgeLeft", 0, 1, 2, word::EvalBegin},
        {"NEDITEdgeLeft", 300, 300, 2, -1},
        {"NEDITEdgeRight", 0, 2, 3, word::EvalEnd},
        {"NEDITEdgeRight", 3000, 1024, 3, word::EvalEnd},
        {"NEDITEdgeRight", 700, 700, 3, -1},
    };
    GraphWidget* bar = GraphOf("GRAPHBar");
    for (const auto& c : cases) {
        // 555 matches none of the expected edge values, so an unwanted write to either word can be
        // told from no write.
        for (ParameterBlock* b : {&params().std0, &params().cl0})
            b->word[word::EvalBegin] = b->word[word::EvalEnd] = 555;
        EXPECT_EQ(Typed(c.control, c.typed), c.shown) << c.typed;
        double x = 0, y = 0;
        // Asserted, because x and y mean nothing if the cursor cannot be read.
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
    // Starts from another graph, so the video graph can be in front only because the slider
    // brought it there.
    views().profiles.show(views::GRAPH_ROLL);

    qobject_cast<QSlider*>(Find("SLIDEVideoThreshold"))->setValue(50);
    // Half of the full scale of 1024; the line holds the scaled value, not the slider position.
    EXPECT_EQ(params().lines.videoThreshold, 512);
    EXPECT_TRUE(Shown("GRAPHVideo"));
    EXPECT_FALSE(Shown("GRAPHRaw"));
    EXPECT_FALSE(Shown("GRAPHData"));
    GraphWidget* video = GraphOf("GRAPHVideo");
    // The count must hold before curve 1 is read; that curve is the threshold line, checked by its
    // height.
    ASSERT_EQ(video->curveCount(), 2);
    EXPECT_EQ(video->curveData(1).front().y(), 512);

    // Unlike the video slider, this number goes into the line unscaled, and its graph must push
    // the video graph out of view.
    EXPECT_EQ(Typed("NUMTriggThreshold", 300), 300);
    EXPECT_EQ(params().lines.triggerThreshold, 300);
    EXPECT_TRUE(Shown("GRAPHData"));
    EXPECT_FALSE(Shown("GRAPHRaw"));
    EXPECT_FALSE(Shown("GRAPHVideo"));
    EXPECT_GT(GraphOf("GRAPHData")->curveCount(), 0);
}

// Rows for one control follow each other and flip the state, which shows that a mode also reverts
// what the previous one did. Tolerance inputs are usable in hardware mode 2 but dimmed in 1 and 3;
// the analog group is hidden rather than dimmed.
TEST_F(ParameterControls, ModeDropDownsDimOrHideWhatTheyMakeMeaningless) {
    const struct {
        const char* control;
        int value;
        std::vector<const char*> affected;
        bool dimmed, visible;
    } cases[] = {
        {"DROPhardware", 3, {"NEDITToleranceUP", "NEDITToleranceLO"}, true, true},
        {"DROPhardware", 2, {"NEDITToleranceUP", "NEDITToleranceLO"}, false, true},
        {"DROPhardware", 1, {"NEDITToleranceUP", "NEDITToleranceLO"}, true, true},
        {"DROPpowermode", 1, {"SLIDEpower"}, true, true},
        {"DROPpowermode", 0, {"SLIDEpower"}, false, true},
        {"DROPanaMode", 0, {"NUMAnalog", "NUMMax", "NUMMin", "ButtonReset"}, false, false},
        {"DROPanaMode", 2, {"NUMAnalog", "NUMMax", "NUMMin", "ButtonReset"}, false, true},
    };
    for (const auto& c : cases) {
        Enter(c.control, c.value);
        for (const char* affected : c.affected) {
            EXPECT_EQ(Dimmed(affected), c.dimmed)
                << c.control << "=" << c.value << ": " << affected;
            EXPECT_EQ(Shown(affected), c.visible)
                << c.control << "=" << c.value << ": " << affected;
        }
    }
}

TEST_F(ParameterControls, RightDoubleClicksOnTheCaptionToggleTheCalibrationLock) {
    // Not simply the opposite of unlocked: each requires all three conditions, so a half-switched
    // state fails both.
    auto locked = [this] {
        return Dimmed("NUMslope") && Dimmed("WriteXFLASH") && !Shown("WriteXFLASH");
    };
    auto unlocked = [this] {
        return !Dimmed("NUMslope") && !Dimmed("WriteXFLASH") && Shown("WriteXFLASH");
    };
    QWidget* caption = Find("TEXTcalibrate");
    EXPECT_TRUE(locked());
    // One click of each button in a row must not add up to a right double-click.
    QTest::mouseClick(caption, Qt::RightButton);
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_TRUE(locked()) << "single clicks leave the lock alone";
    QTest::mouseDClick(caption, Qt::RightButton);
    EXPECT_TRUE(unlocked());
    // The flag is checked beside the widgets, as the next double-click has to toggle back from it.
    EXPECT_FALSE(views().controls.calibrationLock);
    QTest::mouseDClick(caption, Qt::RightButton);
    EXPECT_TRUE(locked());
    EXPECT_TRUE(views().controls.calibrationLock);
}

} // namespace
