// SPDX-License-Identifier: GPL-3.0-or-later
// Parameter files: which pair of blocks a file holds, what reading one
// changes, and what an unreadable one leaves alone.
#include "core/ini.h"
#include "core/parameter_file.h"
#include "core/parameter_sets.h"
#include "core/sensor_identity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

using namespace kvor::core;

// Start values of the blocks, an edge sensor, and a fresh folder per test.
class ParameterFile : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("kvor_para_" + std::to_string(::getpid()) + "_" + info->name());
        // Clears what an earlier run with the same process id and test name may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = path("K-VOR-PARA.ini");
        identity.evaluationFamily = 1;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    // Replaces the whole file. The stream is a temporary that closes at the end of the statement,
    // so a Read that follows sees all of the text.
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    // Send and Read share one store. A test that wants to see what a read changed must therefore
    // take a copy or reset the store in between.
    int Send() { return SendParaToFileI(file, params, identity); }
    int Read(const std::string& from) { return ReadParaFromFileI(from, params, identity); }

    fs::path dir;
    std::string file;
    ParameterStore params;
    SensorIdentity identity;
};

// Family 3 makes Send write the CL sections. Read then looks for the standard ones, finds none and
// still returns 0, so absent sections are not an error.
TEST_F(ParameterFile, ClFileChangesNothingForAStandardSensor) {
    identity.evaluationFamily = 3;
    identity.modelCode = 20020;
    params.cl0.word[word::TeachValue] = 123;
    ASSERT_EQ(Send(), 0);
    identity.evaluationFamily = 1;
    identity.modelCode = 80;
    // Copied after the CL value is set and the file is written, so the comparison covers the read
    // alone.
    const ParameterStore before = params;
    EXPECT_EQ(Read(file), 0);
    EXPECT_EQ(0, std::memcmp(&before, &params, sizeof params));
}

TEST_F(ParameterFile, OnlyThePresentItemsChange) {
    // The key is in lower case, while files are written with "Teach-Value": names match regardless
    // of case. The value does not fit 16 bits, and 70000 - 65536 = 4464 is kept.
    Write("[PARA0]\r\nteach-value = 70000\r\n");
    const ParameterStore before = params;
    EXPECT_EQ(Read(file), 0);
    EXPECT_EQ(params.std0.word[word::TeachValue], 4464) << "the low 16 bits of 70000";
    // With the one expected change undone, a comparison of the whole store shows whether anything
    // else moved.
    params.std0.word[word::TeachValue] = before.std0.word[word::TeachValue];
    EXPECT_EQ(0, std::memcmp(&before, &params, sizeof params));
}

TEST_F(ParameterFile, RoundTripRestoresEveryItemOfBothLayouts) {
    // Family and model code have to change together: the family decides which pair is written, the
    // model code which pair is read into.
    for (auto [family, layout] : {std::pair{1, Layout::Standard}, {3, Layout::CL}}) {
        identity.evaluationFamily = uint16_t(family);
        identity.modelCode = family == 3 ? 20020 : 80;
        // Gives every word its own value, 1 to 519 in the first block and 1001 to 1519 in the
        // second, so swapped words or blocks would show.
        for (int b = 0; b < 2; ++b)
            for (int w = 0; w < 15; ++w)
                params.Block(layout, b).word[w] = uint16_t(1000 * b + 37 * w + 1);
        const ParameterStore written = params;
        ASSERT_EQ(Send(), 0);
        // Back to the start values, so that matching blocks must have come from the file.
        params = ParameterStore{};
        ASSERT_EQ(Read(file), 0);
        const bool cl = layout == Layout::CL;
        EXPECT_EQ(0, std::memcmp(&params.Block(layout, 0), cl ? &written.cl0 : &written.std0,
                                 sizeof(ParameterBlock)));
        EXPECT_EQ(0, std::memcmp(&params.Block(layout, 1), cl ? &written.cl1 : &written.std1,
                                 sizeof(ParameterBlock)));
        IniFile ini;
        ASSERT_EQ(ini.readFromFile(file), 0);
        EXPECT_EQ(ini.sections().size(), 2u) << "only the pair of the sensor's layout";
    }
}

// A file holds what the pages show: written from the blocks SEND reads the
// pages into (CL only for a CL sensor), read into the blocks GET shows (those
// of the layout in effect). The two differ before a CL sensor is identified by
// its catalogue row, and after a sensor of another family.
TEST_F(ParameterFile, WrittenAsSendReadsThePagesReadAsGetShowsThem) {
    // In the second and fifth cases the two sides differ. Model 20999 with family 0 writes
    // standard sections but reads CL ones, and family 3 with model 80 does the reverse.
    const struct {
        uint16_t family, model;
        const char *written, *read;
    } cases[] = {
        {0, 37, "PARA0", "PARA0"},    {0, 20999, "PARA0", "PARA0-CL"},
        {1, 80, "PARA0", "PARA0"},    {3, 20020, "PARA0-CL", "PARA0-CL"},
        {3, 80, "PARA0-CL", "PARA0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.family) + "/" + std::to_string(c.model));
        identity.evaluationFamily = c.family;
        identity.modelCode = c.model;
        params = ParameterStore{};
        // Different values in the two blocks tell which of them was written: 777 for the standard
        // one, 778 for CL.
        params.std0.word[word::TeachValue] = 777;
        params.cl0.word[word::TeachValue] = 778;
        ASSERT_EQ(Send(), 0);
        IniFile ini;
        ASSERT_EQ(ini.readFromFile(file), 0);
        long long teach = 0;
        EXPECT_TRUE(ini.getInt(c.written, "Teach-Value", teach));
        EXPECT_EQ(teach, std::string(c.written) == "PARA0" ? 777 : 778);
        EXPECT_EQ(ini.sections().size(), 2u);

        // The new file holds just the section expected to be read. Had Read looked for the other
        // one, 444 would not arrive in the block of the layout in effect.
        Write(std::string("[") + c.read + "]\r\nTeach-Value = 444\r\n");
        ASSERT_EQ(Read(file), 0);
        EXPECT_EQ(params.Block(LayoutInEffect(identity), 0).word[word::TeachValue], 444);
    }
}

TEST_F(ParameterFile, UnreadableFilesChangeNothing) {
    const ParameterStore before = params;
    // A file that cannot be opened gives a negative result, while the garbage and the empty file
    // below are read as holding no items and give 0.
    EXPECT_LT(Read(path("missing.ini")), 0);
    // The length is passed because the text starts with a zero byte, where the constructor without
    // a length would stop and give an empty string. The section header is never closed.
    Write(std::string("\0\x01\x02[PARA0\r\n\xff\xfe", 12));
    EXPECT_EQ(Read(file), 0);
    Write("");
    EXPECT_EQ(Read(file), 0);
    EXPECT_EQ(0, std::memcmp(&before, &params, sizeof params));
}

} // namespace
