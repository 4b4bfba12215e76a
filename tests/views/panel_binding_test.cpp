// SPDX-License-Identifier: GPL-3.0-or-later
// The page binding: corrections in their order, and what the pages show.
#include "support/program_fixture.h"

#include "core/parameter_sets.h"
#include "views/panel_binding.h"

#include <cstring>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;

// The program with its start values.
class PanelBinding : public ProgramTest {
  protected:
    // Tests here change just the words they are about; the rest, such as the slope behind the
    // millimetre read-outs, stays at these start values.
    void SetUp() override {
        ProgramTest::SetUp();
        program->SetDefaults();
    }
    ParameterStore& params() { return session().params; }
    views::PanelBinding& binding() { return views().binding; }
};

// Out-of-range words come back corrected: with 4096 pixels an end of 0 becomes 256, a begin of
// 5000 becomes 1, mode 7 becomes 4 and a threshold of 2000 becomes 950. Trigger mode 3 is valid
// here and stays.
TEST_F(PanelBinding, StandardLimitsAreWrittenBackAndShown) {
    session().identity.pixelCount = 4096;
    ParameterBlock& p0 = params().std0;
    p0.word[word::EvalEnd] = 0;
    p0.word[word::EvalBegin] = 5000;
    p0.word[word::EvalMode] = 7;
    p0.word[word::TriggerMode] = 3;
    p0.word[word::VideoThreshold] = 2000;
    p0.word[word::HardwareMode] = 3;
    binding().SetPanelValues();
    // The block is checked as well as the page, since a correction that was merely displayed would
    // leave the 0 in the parameters.
    EXPECT_EQ(p0.word[word::EvalEnd], 256);
    EXPECT_EQ(Value("NEDITEdgeRight"), 256);
    EXPECT_EQ(Value("NEDITEdgeLeft"), 1);
    EXPECT_EQ(Value("DROPevalmode"), 4);
    EXPECT_EQ(Value("DROPtrigmode"), 3);
    EXPECT_EQ(Value("SLIDEVideoThreshold"), 950);
    EXPECT_TRUE(Dimmed("NEDITToleranceUP"));
    EXPECT_TRUE(Dimmed("NEDITToleranceLO"));
    // The same call must also undo the dimming, so a second pass with mode 2 has to enable the
    // input again.
    p0.word[word::HardwareMode] = 2;
    binding().SetPanelValues();
    EXPECT_FALSE(Dimmed("NEDITToleranceUP"));
}

// Here, with 512 pixels, an end of 0 becomes 1 rather than 256, and trigger mode 3 falls back to 0
// instead of being kept.
TEST_F(PanelBinding, ClLimitsDifferWhereTheLayoutDoes) {
    session().identity.pixelCount = 512;
    ParameterBlock& p0 = params().cl0;
    p0.word[word::EvalEnd] = 0;
    p0.word[word::TriggerMode] = 3;
    p0.word[word::UpperTolerance] = 0;
    // Disabled beforehand, so the last check passes only if the call itself enables the input.
    Find("NEDITToleranceUP")->setEnabled(false);
    binding().SetPanelValuesCL();
    EXPECT_EQ(Value("NEDITEdgeRight"), 1);
    EXPECT_EQ(Value("DROPtrigmode"), 0);
    EXPECT_EQ(Value("NEDITToleranceUP"), 0);
    EXPECT_FALSE(Dimmed("NEDITToleranceUP")) << "never dimmed for CL";
}

TEST_F(PanelBinding, SlopeIsShownInMicrometresPerPixel) {
    // The word counts 1/1024 µm per pixel and drops the fraction: 0.999 * 1024 = 1022.976 is
    // stored as 1022, which reads back as 1022 / 1024 = 0.998046875.
    Put("NUMslope", 0.999);
    binding().GetPanelValues();
    EXPECT_EQ(Get32(params().std1, word::UmSlope), 1022u);
    binding().SetPanelValues();
    EXPECT_DOUBLE_EQ(Number("NUMslope"), 0.998046875);
    // Large slopes survive the trip through the page unchanged.
    Set32(params().std1, word::UmSlope, 4294967295u);
    // 4294967295 / 1024 has an exact double, so any rounding or narrowing on the way through the
    // page would show up as a different word.
    binding().SetPanelValues();
    binding().GetPanelValues();
    EXPECT_EQ(Get32(params().std1, word::UmSlope), 4294967295u);
}

TEST_F(PanelBinding, ToleranceReadOutsAndAnalogGroup) {
    // 100 pixels read as 0.1 mm because the start slope amounts to 1 µm per pixel.
    params().std0.word[word::UpperTolerance] = 100;
    params().std0.word[word::AnalogOutMode] = 0;
    binding().SetPanelValues();
    EXPECT_DOUBLE_EQ(Number("NUMTolUpMm"), 0.1);
    EXPECT_FALSE(Shown("ButtonReset"));
    params().std0.word[word::AnalogOutMode] = 2;
    binding().SetPanelValues();
    EXPECT_TRUE(Shown("NUMMax"));
}

TEST_F(PanelBinding, GetPanelValuesClLeavesStandardBlocksAlone) {
    // A full copy taken before the call; comparing whole blocks catches a stray write to any word,
    // not just to the teach value.
    const ParameterStore before = params();
    const uint16_t trigger = params().lines.triggerThreshold;
    Put("NEDITTeach", 42);
    // Differs from the stored threshold on purpose: reading the CL page must not carry this input
    // into the lines.
    Put("NUMTriggThreshold", 4242);
    binding().GetPanelValuesCL();
    EXPECT_EQ(params().cl0.word[word::TeachValue], 42);
    EXPECT_EQ(0, std::memcmp(&before.std0, &params().std0, sizeof params().std0));
    EXPECT_EQ(0, std::memcmp(&before.std1, &params().std1, sizeof params().std1));
    EXPECT_EQ(params().lines.triggerThreshold, trigger);
}

} // namespace
