// SPDX-License-Identifier: GPL-3.0-or-later
// Every file the core reads or writes is a regular file: a named pipe, a
// folder or anything else is refused at once, never waited on, and left as
// it is. And the temporary files of settings writes cut short by a killed
// process are cleared up, those of running processes kept.
#include "support/fifo.h"

#include "core/ini.h"
#include "core/linearisation_file.h"
#include "core/parameter_file.h"
#include "core/recorder_file.h"
#include "core/regular_file.h"
#include "core/service_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace kvor::core;

class RegularFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("kvor_regular_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::vector<std::string> entries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

// Each operation on a path, and whether its result says "refused".
struct Operation {
    const char* what;
    std::function<bool(const std::string& path)> refused;
};

const Operation kOperations[] = {
    {"IniFile read", [](const std::string& p) { return IniFile().readFromFile(p) < 0; }},
    {"IniFile write",
     [](const std::string& p) {
         IniFile ini;
         ini.putInt("S", "k", 1);
         return ini.writeToFile(p) < 0;
     }},
    {"linearisation file read",
     [](const std::string& p) {
         uint16_t values[kLinearisationWords] = {};
         return ReadLinearisationFile(p, kLinearisationWords, values) == LINFILE_CANNOT_OPEN;
     }},
    {"recorder file open", [](const std::string& p) { return !RecorderFile().open(p); }},
    {"parameter file read",
     [](const std::string& p) {
         ParameterStore params;
         SensorIdentity identity;
         identity.evaluationFamily = 1;
         return ReadParaFromFileI(p, params, identity) < 0;
     }},
    {"parameter file write",
     [](const std::string& p) {
         SensorIdentity identity;
         identity.evaluationFamily = 1;
         return SendParaToFileI(p, ParameterStore{}, identity) < 0;
     }},
    {"parameter file exists", [](const std::string& p) { return !ParameterFileExists(p); }},
    {"service setting write",
     [](const std::string& p) { return WriteGeneralSetting(p, "ask-flash-write", "false") < 0; }},
};

TEST_F(RegularFiles, AnythingElseIsRefusedAtOnceAndLeftAsItIs) {
    int n = 0;
    for (const NotAFile& thing : kNotRegularFiles) {
        for (const Operation& op : kOperations) {
            SCOPED_TRACE(std::string(op.what) + " on " + thing.what);
            const PlacedNotAFile placed(thing, (dir / ("thing" + std::to_string(n++))).string());
            ASSERT_TRUE(placed.ok());
            bool refused = false;
            EXPECT_TRUE(ReturnsWithoutWaiting(placed.path(), [&] {
                refused = op.refused(placed.path());
            })) << "waited in the open";
            EXPECT_TRUE(refused);
            EXPECT_TRUE(placed.unchanged());
        }
    }
}

// The same functions still read and write regular files (and a link to one).
TEST_F(RegularFiles, RegularFilesAndLinksToThemAreReadAndWritten) {
    const std::string file = (dir / "file.dat").string(), link = (dir / "link.dat").string();
    std::ofstream(file, std::ios::binary) << "12\r\n";
    fs::create_symlink(file, link);
    for (const std::string& p : {file, link}) {
        EXPECT_EQ(KindOfPath(p), PathKind::RegularFile) << p;
        uint16_t value = 0;
        EXPECT_EQ(ReadLinearisationFile(p, 1, &value), 0) << p;
        EXPECT_EQ(value, 12) << p;
        std::string bytes;
        EXPECT_EQ(ReadRegularFile(p, 2, bytes), 0) << p;
        EXPECT_EQ(bytes, "12") << p;
    }
    RecorderFile recorder;
    ASSERT_TRUE(recorder.open(link));
    recorder.append("3\r\n");
    recorder.close();
    EXPECT_TRUE(recorder.ok());
    std::string bytes;
    EXPECT_EQ(ReadRegularFile(file, 100, bytes), 0);
    EXPECT_EQ(bytes, "12\r\n3\r\n");
    EXPECT_EQ(KindOfPath(dir / "missing"), PathKind::Missing);
    EXPECT_EQ(KindOfPath(dir), PathKind::Other);
    EXPECT_EQ(ReadRegularFile(dir / "missing", 10, bytes), REGULAR_FILE_CANNOT_OPEN);
}

// A process that is gone, by its number: a child that has ended.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(RegularFiles, TemporariesOfEndedProcessesAreRemovedOthersKept) {
    const fs::path settings = dir / "MX-Reruz.ini";
    std::ofstream(settings) << "[S]\r\n";

    // A write cut short the way a kill does: the file size limit ends the
    // writing child with SIGXFSZ in the middle of its temporary file.
    const pid_t writer = ::fork();
    if (writer == 0) {
        const rlimit noCore{0, 0}, small{4096, 4096};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::signal(SIGXFSZ, SIG_DFL);
        IniFile big;
        big.putString("S", "k", std::string(20000, 'v'));
        big.writeToFile(settings);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string leftover = ".MX-Reruz.ini.tmp" + std::to_string(writer) + "-0";
    ASSERT_TRUE(fs::exists(dir / leftover)) << "the killed write leaves its temporary";

    const std::string ended = std::to_string(EndedProcess());
    const std::string own = std::to_string(::getpid()), running = std::to_string(::getppid());
    struct Entry {
        std::string name;
        bool folder;
        bool kept;
    };
    const Entry made[] = {
        {".MX-Reruz.ini.tmp" + ended + "-7", false, false},
        {".MX-Reruz.ini.tmp" + own + "-0", false, true},     // this process writes it
        {".MX-Reruz.ini.tmp" + running + "-0", false, true}, // another running process
        {".MX-Reruz.ini.tmp" + ended + "-1", true, true},    // not a file
        {".other.ini.tmp" + ended + "-0", false, true},      // another file's
        {".MX-Reruz.ini.tmp" + ended, false, true},          // not the form written
        {".MX-Reruz.ini.tmp" + ended + "-0x", false, true},
        {".MX-Reruz.ini.tmpx" + ended + "-0", false, true},
        {".MX-Reruz.ini.tmp0" + ended + "-0", false, true},
        {"MX-Reruz.ini.tmp" + ended + "-0", false, true},
    };
    for (const Entry& e : made) {
        if (e.folder)
            fs::create_directory(dir / e.name);
        else
            std::ofstream(dir / e.name) << "x";
    }

    RemoveStaleTemporaries(settings);

    std::vector<std::string> expected{"MX-Reruz.ini"};
    for (const Entry& e : made)
        if (e.kept) expected.push_back(e.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(dir), expected);
}

// Settings reached through a link are written beside the file it names, and
// that is where their temporaries are cleared up.
TEST_F(RegularFiles, TemporariesAreClearedBesideTheFileALinkNames) {
    fs::create_directory(dir / "real");
    std::ofstream(dir / "real" / "MX-Reruz.ini") << "[S]\r\n";
    fs::create_symlink(dir / "real" / "MX-Reruz.ini", dir / "link.ini");
    const std::string stale = ".MX-Reruz.ini.tmp" + std::to_string(EndedProcess()) + "-0";
    std::ofstream(dir / "real" / stale) << "x";
    RemoveStaleTemporaries(dir / "link.ini");
    EXPECT_EQ(entries(dir / "real"), std::vector<std::string>{"MX-Reruz.ini"});
}

} // namespace
