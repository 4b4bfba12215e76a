/*
 * Checks two routes in and out of the global parameter store: the ini file, and the panel controls
 * that show and edit it. Both fixtures start from defaults, and the tests then change `identity`
 * and `params` directly, because the code under test takes its sensor family, pixel count and
 * blocks from these globals. The standard blocks and the CL blocks live side by side in the store,
 * so many checks copy it first and compare bytes afterwards to show that the other parts stayed
 * untouched.
 */
#include "support/panels.h"

#include "ini.h"
#include "panel_binding.h"
#include "parameter_file.h"
#include "parameter_sets.h"
#include "sensor_identity.h"

#include <cstring>
#include <fstream>

namespace {

class ParameterFile : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        SetDefaults();
        identity.evaluationFamily = 1;
    }
    // Binary mode keeps each \r\n as written. Opening truncates the old content, and the temporary
    // stream closes at the end of the statement, so a read that follows sees the whole text.
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    // Initialised before SetUp runs, so path() must work without anything that SetUp prepares.
    std::string file = path("K-VOR-PARA.ini");
};

TEST_F(ParameterFile, ClFileChangesNothingForAStandardSensor) {
    identity.evaluationFamily = 3;
    identity.modelCode = 20020;
    // Makes the CL block differ from its default, so the file carries a real CL value when the
    // family changes.
    params.cl0.word[word::TeachValue] = 123;
    ASSERT_EQ(SendParaToFileI(file), 0);
    identity.evaluationFamily = 1;
    identity.modelCode = 80;
    const ParameterStore before = params;
    // The file holds the CL pair, so a family 1 read finds nothing to take and still reports
    // success.
    EXPECT_EQ(ReadParaFromFileI(file), 0);
    EXPECT_EQ(0, std::memcmp(&before, &params, sizeof params));
}

TEST_F(ParameterFile, OnlyThePresentItemsChange) {
    Write("[PARA0]\r\nteach-value = 70000\r\n");
    const ParameterStore before = params;
    EXPECT_EQ(ReadParaFromFileI(file), 0);
    EXPECT_EQ(params.std0.word[word::TeachValue], 4464) << "the low 16 bits of 70000";
    // Puts back the one expected change (70000 - 65536 = 4464), so that the comparison of the
    // whole store covers everything else.
    params.std0.word[word::TeachValue] = before.std0.word[word::TeachValue];
    EXPECT_EQ(0, std::memcmp(&before, &params, sizeof params));
}

TEST_F(ParameterFile, RoundTripRestoresEveryItemOfBothLayouts) {
    for (auto [family, layout] : {std::pair{1, Layout::Standard}, {3, Layout::CL}}) {
        identity.evaluationFamily = uint16_t(family);
        // Gives every word its own nonzero value: 1 to 519 in block 0 and 1001 to 1519 in block 1.
        // A swapped word or block therefore shows up.
        for (int b = 0; b < 2; ++b)
            for (int w = 0; w < 15; ++w) Block(layout, b).word[w] = uint16_t(1000 * b + 37 * w + 1);
        const ParameterStore written = params;
        ASSERT_EQ(SendParaToFileI(file), 0);
        // Moves the live blocks off the written values; otherwise a read that did nothing would
        // pass.
        ParamsSetDefaults();
        ASSERT_EQ(ReadParaFromFileI(file), 0);
        const bool cl = layout == Layout::CL;
        EXPECT_EQ(0, std::memcmp(&Block(layout, 0), cl ? &written.cl0 : &written.std0,
                                 sizeof(ParameterBlock)));
        EXPECT_EQ(0, std::memcmp(&Block(layout, 1), cl ? &written.cl1 : &written.std1,
                                 sizeof(ParameterBlock)));
        IniFile ini;
        ASSERT_EQ(ini.readFromFile(file), 0);
        // Both passes use the same file name, so two sections after the CL pass also mean that the
        // save replaced the standard pair.
        EXPECT_EQ(ini.sections().size(), 2u) << "only the pair of the sensor's layout";
    }
}

TEST_F(ParameterFile, WithoutASensorTheLayoutInEffectIsSaved) {
    identity.evaluationFamily = 0;
    params.std0.word[word::TeachValue] = 777;
    ASSERT_EQ(SendParaToFileI(file), 0);
    // Parses the file directly instead of through ReadParaFromFileI, so the saved text itself is
    // checked.
    IniFile ini;
    ASSERT_EQ(ini.readFromFile(file), 0);
    long long teach = 0;
    EXPECT_TRUE(ini.getInt("PARA0", "Teach-Value", teach));
    EXPECT_EQ(teach, 777);
}

TEST_F(ParameterFile, UnreadableFilesChangeNothing) {
    const ParameterStore before = params;
    EXPECT_LT(ReadParaFromFileI(path("missing.ini")), 0);
    // The explicit length is needed because the text begins with a zero byte, where a plain
    // literal would end and leave an empty file.
    Write(std::string("\0\x01\x02[PARA0\r\n\xff\xfe", 12));
    EXPECT_EQ(ReadParaFromFileI(file), 0);
    Write("");
    EXPECT_EQ(ReadParaFromFileI(file), 0);
    EXPECT_EQ(0, std::memcmp(&before, &params, sizeof params));
}

// The page binding: corrections in their order, and what the pages show.
class PanelBinding : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        SetDefaults();
    }
};

TEST_F(PanelBinding, StandardLimitsAreWrittenBackAndShown) {
    identity.pixelCount = 4096;
    ParameterBlock& p0 = params.std0;
    p0.word[word::EvalEnd] = 0;
    p0.word[word::EvalBegin] = 5000;
    p0.word[word::EvalMode] = 7;
    p0.word[word::TriggerMode] = 3;
    p0.word[word::VideoThreshold] = 2000;
    p0.word[word::HardwareMode] = 3;
    SetPanelValues();
    // The correction lands in the block as well as on the page: end 0 becomes 256. Begin 5000,
    // beyond both that end and the 4096 pixels, shows as 1.
    EXPECT_EQ(p0.word[word::EvalEnd], 256);
    EXPECT_EQ(GetCtrlInt(PANEL, MAIN_NEDITEdgeRight), 256);
    EXPECT_EQ(GetCtrlInt(PANEL, MAIN_NEDITEdgeLeft), 1);
    EXPECT_EQ(GetCtrlInt(PARA1, PARA1_DROPevalmode), 4);
    EXPECT_EQ(GetCtrlInt(PARA2, PARA2_DROPtrigmode), 3);
    EXPECT_EQ(GetCtrlInt(PARA2, PARA2_SLIDEVideoThreshold), 950);
    EXPECT_TRUE(GetCtrlDimmed(PARA1, PARA1_NEDITToleranceUP));
    EXPECT_TRUE(GetCtrlDimmed(PARA1, PARA1_NEDITToleranceLO));
    // Dimming is worked out afresh on each call, so leaving mode 3 enables the field again.
    p0.word[word::HardwareMode] = 2;
    SetPanelValues();
    EXPECT_FALSE(GetCtrlDimmed(PARA1, PARA1_NEDITToleranceUP));
}

TEST_F(PanelBinding, ClLimitsDifferWhereTheLayoutDoes) {
    identity.pixelCount = 512;
    ParameterBlock& p0 = params.cl0;
    p0.word[word::EvalEnd] = 0;
    p0.word[word::TriggerMode] = 3;
    p0.word[word::UpperTolerance] = 0;
    // Dimmed beforehand, so the final check proves that SetPanelValuesCL enables the field itself.
    SetCtrlDimmed(PARA1, PARA1_NEDITToleranceUP, true);
    SetPanelValuesCL();
    EXPECT_EQ(GetCtrlInt(PANEL, MAIN_NEDITEdgeRight), 1);
    EXPECT_EQ(GetCtrlInt(PARA2, PARA2_DROPtrigmode), 0);
    EXPECT_EQ(GetCtrlInt(PARA1, PARA1_NEDITToleranceUP), 0);
    EXPECT_FALSE(GetCtrlDimmed(PARA1, PARA1_NEDITToleranceUP)) << "never dimmed for CL";
}

TEST_F(PanelBinding, SlopeIsShownInMicrometresPerPixel) {
    SetCtrlVal(CALIB, CALIB_NUMslope, 0.999);
    GetPanelValues();
    // The page value is scaled by 1024 and cut to a whole number: 0.999 * 1024 = 1022.976 gives
    // 1022, which shows as 1022 / 1024 = 0.998046875.
    EXPECT_EQ(Get32(params.std1, word::UmSlope), 1022u);
    SetPanelValues();
    EXPECT_DOUBLE_EQ(GetCtrlDouble(CALIB, CALIB_NUMslope), 0.998046875);
    // Large slopes survive the trip through the page unchanged.
    Set32(params.std1, word::UmSlope, 4294967295u);
    // Dividing by 1024 changes just the exponent of a double, so even the largest 32-bit value
    // comes back exactly.
    SetPanelValues();
    GetPanelValues();
    EXPECT_EQ(Get32(params.std1, word::UmSlope), 4294967295u);
}

TEST_F(PanelBinding, ToleranceReadOutsAndAnalogGroup) {
    params.std0.word[word::UpperTolerance] = 100;
    params.std0.word[word::AnalogOutMode] = 0;
    SetPanelValues();
    EXPECT_DOUBLE_EQ(GetCtrlDouble(PANEL, MAIN_NUMTolUpMm), 0.1);
    EXPECT_FALSE(GetCtrlVisible(PANEL, MAIN_ButtonReset));
    params.std0.word[word::AnalogOutMode] = 2;
    SetPanelValues();
    EXPECT_TRUE(GetCtrlVisible(PANEL, MAIN_NUMMax));
}

TEST_F(PanelBinding, GetPanelValuesClLeavesStandardBlocksAlone) {
    const ParameterStore before = params;
    // This threshold is kept outside `params`, so the block comparisons would miss a change to it.
    const uint16_t trigger = TriggerThresholdLine[0];
    SetCtrlVal(PARA2, PARA2_NEDITTeach, 42);
    SetCtrlVal(PARA2, PARA2_NUMTriggThreshold, 4242);
    GetPanelValuesCL();
    EXPECT_EQ(params.cl0.word[word::TeachValue], 42);
    EXPECT_EQ(0, std::memcmp(&before.std0, &params.std0, sizeof params.std0));
    EXPECT_EQ(0, std::memcmp(&before.std1, &params.std1, sizeof params.std1));
    EXPECT_EQ(TriggerThresholdLine[0], trigger);
}

} // namespace
