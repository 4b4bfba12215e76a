// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers in the files under a German locale, where the C library writes one
// half as "0,5" (the toolkit applies the user's locale to the C library at
// start-up): the recorder file, the settings file and the parameter files
// still carry decimal points and plain digits, and read back what they wrote.
#include "core/ini.h"
#include "core/live_values.h"
#include "core/parameter_file.h"
#include "core/parameter_sets.h"
#include "core/recorder_file.h"
#include "core/sensor_identity.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace kvor::core;

// Splits at line feeds and drops one carriage return before each, so CRLF text compares without
// its line ends. Text that ends in a line feed gives no empty last entry, because getline then
// finds nothing more to read: "a\r\nb\r\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line, '\n');) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// de_DE.UTF-8 generated once for the suite with localedef into a folder of
// its own (no root needed), found through LOCPATH, and in effect for each
// test. Skips when localedef or the locale sources (Debian package
// "locales") are missing.
class GermanLocale : public ::testing::Test {
  protected:
    // Runs once, before the first test. It records why it stopped in static strings, and SetUp
    // turns them into a result for each test: a missing tool or source becomes a skip, a failed
    // localedef run becomes a failure.
    static void SetUpTestSuite() {
        if (std::system("command -v localedef >/dev/null 2>&1") != 0) {
            skipReason = "localedef is missing (Debian package libc-bin)";
            return;
        }
        if (!fs::exists("/usr/share/i18n/locales/de_DE")) {
            skipReason = "the locale sources are missing (Debian package locales)";
            return;
        }
        // The process id keeps test programs running at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("kvor_locale_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const std::string command = "localedef -i de_DE -f UTF-8 '" +
                                    (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            failure = "localedef could not generate de_DE.UTF-8: " + command;
            return;
        }
        // The old value is copied before setenv replaces it, since the pointer from getenv may not
        // outlive that call.
        if (const char* old = std::getenv("LOCPATH")) savedLocPath = old;
        ::setenv("LOCPATH", folder.c_str(), 1);
    }
    static void TearDownTestSuite() {
        if (savedLocPath.empty())
            ::unsetenv("LOCPATH");
        else
            ::setenv("LOCPATH", savedLocPath.c_str(), 1);
        // With an error code, a failed removal does not throw out of the teardown. The folder name
        // is empty when the set-up returned before choosing one, and then nothing is removed.
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }

    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << "no German locale to test with: " << skipReason;
        ASSERT_TRUE(failure.empty()) << failure;
        // A null locale makes this a query. The name is copied into a string because the next
        // setlocale call may overwrite the buffer it points to.
        savedLocale = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
        // Proves that the comma really is in effect. Without this check the tests could pass under
        // the plain C locale and show nothing.
        char half[16];
        std::snprintf(half, sizeof half, "%.1f", 0.5);
        ASSERT_STREQ(half, "0,5") << "the C library writes a decimal comma now";
    }
    // Also runs after a skip, when no locale name has been saved and there is nothing to restore.
    void TearDown() override {
        if (!savedLocale.empty()) std::setlocale(LC_ALL, savedLocale.c_str());
    }

    // Static, because the suite-wide set-up has no test object to write to; savedLocale below
    // belongs to one test.
    static inline std::string skipReason, failure, savedLocPath;
    static inline fs::path folder;
    std::string savedLocale;
};

// One header: the time increment, the raw 32-bit slope and offset as the parameter block stores
// them, and the three lines expected from them.
struct HeaderCase {
    double increment;
    uint32_t slope, offset;
    const char *incrementLine, *slopeLine, *offsetLine;
};

TEST_F(GermanLocale, RecorderFileNumbersHaveADecimalPoint) {
    // The slope is written divided by 1024: 1536 gives 1.5, and 3000000000 gives 2929687.5, which
    // shows that it is taken as unsigned. The offset is written as signed, so the bits of
    // uint32_t(-1234567) come out as -1234567.
    const HeaderCase cases[] = {
        {0.01, 1024, 0, "Time-Increment[s]:\t0.010000", "Slope-Value [µm/pixel]:\t1.000000",
         "Offset-Value [µm]:\t0"},
        {1234.5, 1536, uint32_t(-1234567), "Time-Increment[s]:\t1234.500000",
         "Slope-Value [µm/pixel]:\t1.500000", "Offset-Value [µm]:\t-1234567"},
        {0.0, 3000000000u, 7654321, "Time-Increment[s]:\t0.000000",
         "Slope-Value [µm/pixel]:\t2929687.500000", "Offset-Value [µm]:\t7654321"},
    };
    for (const HeaderCase& c : cases) {
        ParameterBlock para1{};
        Set32(para1, word::UmSlope, c.slope);
        Set32(para1, word::UmOffset, c.offset);
        const auto lines = Lines(
            RecorderHeader(0, "01.02.2024", "12:00:00", c.increment, kMaxRecorderSamples, para1));
        // Stops here on a wrong count, since the checks below index into the lines.
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[2], c.incrementLine);
        EXPECT_EQ(lines[3], "Number of Samples:\t32000") << "no digit grouping";
        // The offset line comes before the slope line in the header.
        EXPECT_EQ(lines[4], c.offsetLine);
        EXPECT_EQ(lines[5], c.slopeLine);
    }

    LiveValues live;
    live.measValue = 65535;
    live.leftEdge = 1000;
    live.rightEdge = 4095;
    live.edgeCount = 2;
    // Held unsigned but written as signed, like the offset in the header.
    live.measValueUm = uint32_t(-1234567);
    EXPECT_EQ(RecorderSampleLine(live), "65535\t1000\t4095\t2\t-1234567\r\n");
}

TEST_F(GermanLocale, SettingsAndParameterFilesWritePlainDigitsAndReadThemBack) {
    IniFile ini;
    // Each number is both key and value, so digit grouping would show on either side of the equals
    // sign. The last is the largest long long.
    for (const long long v : {1234567LL, -1234567LL, 9223372036854775807LL})
        ini.putInt("S", std::to_string(v), v);
    const std::string text = ini.toText();
    EXPECT_EQ(text, "[S]\r\n1234567 = 1234567\r\n-1234567 = -1234567\r\n"
                    "9223372036854775807 = 9223372036854775807\r\n");
    IniFile back;
    back.parse(text);
    for (const long long v : {1234567LL, -1234567LL, 9223372036854775807LL}) {
        // Starts at zero, which is none of the expected values, so a read that stores nothing is
        // noticed.
        long long got = 0;
        EXPECT_TRUE(back.getInt("S", std::to_string(v), got)) << v;
        EXPECT_EQ(got, v);
    }

    // A parameter file (and so the settings file, which holds the same
    // sections) of an edge sensor, there and back.
    const fs::path file = folder / "K-VOR-PARA.ini";
    SensorIdentity identity;
    // Family 1 makes the file carry the standard blocks, which are the ones filled and checked
    // here.
    identity.evaluationFamily = 1;
    ParameterStore params;
    params.std0.word[word::TeachValue] = 65535;
    Set32(params.std1, word::UmSlope, 3000000000u);
    Set32(params.std1, word::UmOffset, uint32_t(-1234567));
    ASSERT_EQ(SendParaToFileI(file.string(), params, identity), 0);
    // Binary mode, because the checks below look for the exact CRLF line ends.
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(written.find("Teach-Value = 65535\r\n"), std::string::npos) << written;
    // The slope is written as a signed number: 3000000000 - 4294967296 = -1294967296. Reading it
    // back must restore the same 32 bits, which the unsigned comparison below checks.
    EXPECT_NE(written.find("um-Slope = -1294967296\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("um-Offset = -1234567\r\n"), std::string::npos) << written;
    // A fresh store holds the start values, so the numbers checked below can come only from the
    // file.
    ParameterStore read;
    ASSERT_EQ(ReadParaFromFileI(file.string(), read, identity), 0);
    EXPECT_EQ(read.std0.word[word::TeachValue], 65535);
    EXPECT_EQ(Get32(read.std1, word::UmSlope), 3000000000u);
    EXPECT_EQ(Get32(read.std1, word::UmOffset), uint32_t(-1234567));
}

} // namespace
