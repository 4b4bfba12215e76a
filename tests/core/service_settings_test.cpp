// SPDX-License-Identifier: GPL-3.0-or-later
// A choice the program keeps in the technician's service.conf changes one
// line of the file: every other line, comment and blank line stays, and the
// file Qt's settings read afterwards has the key under [General].
#include "core/service_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace kvor::core;

// Each row is text in, text out, with no file touched: the key is "ask" and the new value "false"
// throughout. A replaced line is rewritten whole, so "ask = true ; old" becomes "ask=false",
// losing its blanks and its trailing remark. A header matches whatever its case and keeps its
// spelling, as [general] does.
TEST(ServiceSettings, OneLineChangesTheRestStays) {
    const struct {
        const char* what;
        const char* before;
        const char* after;
    } cases[] = {
        {"no file yet", "", "[General]\nask=false\n"},
        {"the key there: replaced in its place",
         "# mine\n[General]\nask = true ; old\nreconnect=false\n",
         "# mine\n[General]\nask=false\nreconnect=false\n"},
        {"a new key goes at the end of [General], before the blank line",
         "; bench 3\n[General]\nunlock-increment=1234\n\n[Other]\nask=true\n",
         "; bench 3\n[General]\nunlock-increment=1234\nask=false\n\n[Other]\nask=true\n"},
        {"[General] after another section", "[Other]\nx=1\n[general]\nreconnect=false\n",
         "[Other]\nx=1\n[general]\nreconnect=false\nask=false\n"},
        {"keys above any header are [General] too", "reconnect=false\n\n[Other]\nx=1\n",
         "reconnect=false\nask=false\n\n[Other]\nx=1\n"},
        {"only other sections: a [General] first", "[Other]\nask=true\n",
         "[General]\nask=false\n\n[Other]\nask=true\n"},
        {"every line of the key in [General] (Qt takes the last)",
         "ask=true\n[General]\nask=true\n", "ask=false\n[General]\nask=false\n"},
        {"the file's line ends, and no end on its last line", "[General]\r\nreconnect=false",
         "[General]\r\nreconnect=false\r\nask=false\r\n"},
        {"a key that only starts the same is another key", "[General]\nasked=true\n",
         "[General]\nasked=true\nask=false\n"},
        {"a comment naming the key stays", "[General]\n;ask=true\n",
         "[General]\n;ask=true\nask=false\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithGeneralSetting(c.before, "ask", "false"), c.after) << c.what;
}

class ServiceSettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process number and test name keep the folders of tests running at the same time
        // apart.
        dir = fs::temp_directory_path() /
              ("kvor_service_" + std::to_string(::getpid()) + "_" + info->name());
        // An ended process may have had the same number and left its folder behind; the entry
        // count further down needs an empty start.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a failed clean-up does not fail the
        // test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::string Read(const fs::path& p) {
        // Binary mode keeps line ends as stored. A file that cannot be opened reads as empty text.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir;
};

TEST_F(ServiceSettingsFile, MadeWithItsFolderWhenMissing) {
    const fs::path file = dir / "K-VOR-MX-Reruz" / "service.conf";
    ASSERT_EQ(WriteGeneralSetting(file, "ask-eeprom-write", "false"), 0);
    EXPECT_EQ(Read(file), "[General]\nask-eeprom-write=false\n");
    // This second write meets an existing file, so the first key has to survive it.
    ASSERT_EQ(WriteGeneralSetting(file, "ask-flash-write", "false"), 0);
    EXPECT_EQ(Read(file), "[General]\nask-eeprom-write=false\nask-flash-write=false\n");
    // The iterator also counts names starting with a dot, so a hidden temporary beside
    // service.conf would make this 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1)
        << "no temporary file left";
}

TEST_F(ServiceSettingsFile, ALinkKeepsPointingAtTheFile) {
    const fs::path real = dir / "real.conf", link = dir / "service.conf";
    std::ofstream(real) << "# mine\n";
    fs::create_symlink(real, link);
    ASSERT_EQ(WriteGeneralSetting(link, "ask", "false"), 0);
    // Renaming a new file over the link would fail here and leave real.conf unchanged.
    EXPECT_TRUE(fs::is_symlink(link));
    // Text without any header takes the key without gaining a [General] line, unlike an empty
    // file.
    EXPECT_EQ(Read(real), "# mine\nask=false\n");
}

} // namespace
