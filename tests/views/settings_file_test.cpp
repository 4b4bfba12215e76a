// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_fixture.h"

#include "core/ini.h"
#include "core/parameter_sets.h"
#include "ui/graph_widget.h"
#include "views/settings_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;

// Checks both directions of the settings file. Text put into the file reaches the session's
// parameter blocks, the link settings and the pages through SetDefaults(), while Write() stores
// the program's present state and written() parses the result. A test that supplies file content
// must therefore write it before SetDefaults() runs. For a round trip, Restart() comes between the
// write and the next read, so the values that appear afterwards come from the file and not from
// memory.
class SettingsFile : public ProgramTest {
  protected:
    // The program ends and a new one starts on the same folder: panels
    // loaded, start values not yet set.
    int Write() {
        // The live dialog settings go in, and a write can change them: a longer address list is
        // cut to ten in memory as well as in the file.
        return views::WriteAppVarToIniFile(views().paths.settingsFile, session(),
                                           views().dialog.settings, views().window());
    }
    void writeFile(const std::string& text) {
        // Binary mode keeps each "\r\n" as given. The temporary stream closes at the end of the
        // statement, so the text is complete on disk before the program reads it.
        std::ofstream(views().paths.settingsFile, std::ios::binary) << text;
    }
    // An address in the history the dialog shows.
    void AddAddress(const std::string& address) {
        views().dialog.settings.addresses.push_back(address);
        views().dialog.showAddresses();
    }
    std::vector<std::string> addresses() {
        std::vector<std::string> out;
        // Reads the control's items, not the settings vector, so a list that was changed but not
        // shown again would be noticed.
        for (int i = 0; i < Items("EDITIpAdress"); ++i) out.push_back(ItemText("EDITIpAdress", i));
        return out;
    }
    IniFile written() {
        IniFile ini;
        // EXPECT, because ASSERT cannot be used in a function that returns a value; after a failed
        // read the caller still gets an IniFile.
        EXPECT_EQ(ini.readFromFile(views().paths.settingsFile), 0);
        return ini;
    }
};

TEST_F(SettingsFile, MissingFileLeavesDefaultsAndOneAddress) {
    program->SetDefaults();
    EXPECT_EQ(Value("NUMrs232comport"), 1);
    EXPECT_EQ(link().settings.comPort, 1);
    EXPECT_EQ(link().settings.baudIndex, 1);
    EXPECT_EQ(addresses(), std::vector<std::string>{"192.168.3.100"});
    EXPECT_EQ(session().params.std0.word[word::TeachValue], 512);
    EXPECT_EQ(Value("NEDITTeach"), 512) << "the pages show the defaults";
}

// One line of the CONNECTION section and the port and baud index expected after the start; the
// value the line doesn't set stays at its default of 1.
struct PortCase {
    const char* line;
    int comPort, baudIndex;
};

class ConnectionValues : public SettingsFile, public ::testing::WithParamInterface<PortCase> {};

TEST_P(ConnectionValues, OutOfRangeValuesLeaveTheDefault) {
    writeFile(std::string("[CONNECTION]\r\n") + GetParam().line + "\r\n");
    program->SetDefaults();
    EXPECT_EQ(link().settings.comPort, GetParam().comPort);
    EXPECT_EQ(Value("NUMrs232comport"), GetParam().comPort);
    // The dialog's baud-rate control ends up showing the sensor's own
    // "RS-232-Baudrate" item once the pages are filled; the link keeps the file's.
    EXPECT_EQ(link().settings.baudIndex, GetParam().baudIndex);
}

// Ports 1 to 255 are taken, so 0 and 300 fall back to 1 while 255 stays. Baud index 3 is accepted,
// 5 and -1 are not. Keys match in either case, and a quoted string doesn't count as a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionValues,
    ::testing::Values(PortCase{"COM Port = 0", 1, 1}, PortCase{"COM Port = 300", 1, 1},
                      PortCase{"COM Port = 7", 7, 1}, PortCase{"com port = 255", 255, 1},
                      PortCase{"BAUDRATE = 3", 1, 3}, PortCase{"baudrate = 5", 1, 1},
                      PortCase{"BAUDRATE = -1", 1, 1}, PortCase{"COM Port = \"x\"", 1, 1}));

TEST_F(SettingsFile, WrittenFileHasSectionsKeysAndValueForms) {
    program->SetDefaults();
    session().params.std0.word[word::Power] = 65535;
    // The file holds 32-bit values in signed form: 3000000000 - 4294967296 gives the -1294967296
    // expected below, and -5 stays readable as -5.
    Set32(session().params.std1, word::UmOffset, uint32_t(-5));
    Set32(session().params.std1, word::UmSlope, 3000000000u);
    ASSERT_EQ(Write(), 0);
    const IniFile ini = written();
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"CONNECTION", "APPLICATION", "HARDWAREINFO",
                                                        "PARA0", "PARA1"}));
    const auto connection = ini.items("CONNECTION");
    // Port, baud rate and ten history entries; unused history places are written too, as empty
    // strings.
    ASSERT_EQ(connection.size(), 12u);
    EXPECT_EQ(connection[0], "COM Port");
    EXPECT_EQ(connection[1], "BAUDRATE");
    EXPECT_EQ(connection[2], "IP History 0");
    EXPECT_EQ(ini.items("APPLICATION"),
              (std::vector<std::string>{"Panel max", "Panel pos. x", "Panel pos. y"}));
    EXPECT_EQ(ini.items("PARA0").size(), 15u);
    EXPECT_EQ(ini.items("PARA0")[14], "Video-Threshold");
    EXPECT_EQ(ini.items("PARA1").back(), "um-Offset");

    std::ifstream f(views().paths.settingsFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), {});
    // rfind with start position 0 can only match at the very beginning, so this compares the head
    // of the file, including order and line ends.
    EXPECT_EQ(text.rfind("[CONNECTION]\r\nCOM Port = 1\r\nBAUDRATE = 1\r\n"
                         "IP History 0 = \"192.168.3.100\"\r\nIP History 1 = \"\"\r\n",
                         0),
              0u);
    EXPECT_NE(text.find("Hardware-Type = 0\r\n"), std::string::npos);
    EXPECT_NE(text.find("Power = 65535\r\n"), std::string::npos);
    EXPECT_NE(text.find("um-Offset = -5\r\n"), std::string::npos);
    EXPECT_NE(text.find("um-Slope = -1294967296\r\n"), std::string::npos);

    // ...and reads back whole into a new program, the slope as the same 32 bits.
    Restart();
    // A fatal assertion inside a helper only leaves that helper, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());
    views::ReadAppVarFromIniFile(views().paths.settingsFile, session(), views().dialog.settings,
                                 views().binding);
    EXPECT_EQ(Get32(session().params.std1, word::UmSlope), 3000000000u);
    EXPECT_EQ(int32_t(Get32(session().params.std1, word::UmOffset)), -5);
    EXPECT_EQ(session().params.std0.word[word::Power], 500) << "the page fill corrects it";
}

TEST_F(SettingsFile, TwelveAddressesAreTrimmedToTen) {
    program->SetDefaults();
    // Eleven additions to the one default address make twelve. The default keeps place 0 and
    // address n takes place n, so place 9 holds the one ending in 9, and the last two are dropped.
    for (int i = 1; i < 12; ++i) AddAddress("10.0.0." + std::to_string(i));
    ASSERT_EQ(Items("EDITIpAdress"), 12);
    Write();
    EXPECT_EQ(views().dialog.settings.addresses.size(), 10u);
    std::string last;
    EXPECT_TRUE(written().getString("CONNECTION", "IP History 9", last));
    EXPECT_EQ(last, "10.0.0.9");
}

TEST_F(SettingsFile, TwoAddressesRoundTripWithEightEmptyEntries) {
    program->SetDefaults();
    AddAddress("10.1.2.3");
    Write();
    // Starts non-empty, so the check below shows that the read really stored an empty string.
    std::string v = "x";
    EXPECT_TRUE(written().getString("CONNECTION", "IP History 5", v));
    EXPECT_EQ(v, "");

    Restart();
    ASSERT_FALSE(HasFatalFailure());
    program->SetDefaults();
    const auto list = addresses();
    // The two filled and eight empty entries of the file all come back as items, so the list is
    // ten long, not two.
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[0], "192.168.3.100");
    EXPECT_EQ(list[1], "10.1.2.3");
    EXPECT_EQ(list[9], "");
}

TEST_F(SettingsFile, ClHardwareTypeIgnoresStandardSections) {
    // Type 3 selects the sections ending in "-CL", so the 300 under PARA0 reaches neither block
    // and both keep 512.
    writeFile("[HARDWAREINFO]\r\nHardware-Type = 3\r\n[PARA0]\r\nTeach-Value = 300\r\n");
    program->SetDefaults();
    EXPECT_EQ(session().params.std0.word[word::TeachValue], 512);
    EXPECT_EQ(session().params.cl0.word[word::TeachValue], 512);
}

TEST_F(SettingsFile, ClHardwareTypeReadsClSectionsAndFillsThePagesFromThem) {
    writeFile("[HARDWAREINFO]\r\nHardware-Type = 3\r\n[PARA0-CL]\r\nteach-value = 333\r\n"
              "ANALOG-ZOOM-MODE = 5\r\n");
    program->SetDefaults();
    EXPECT_EQ(session().params.cl0.word[word::TeachValue], 333);
    EXPECT_EQ(session().params.cl0.word[word::ClAnalogZoomMode], 5);
    EXPECT_EQ(Value("NEDITTeach"), 333);
    EXPECT_EQ(Value("DROPzoomMode"), 5);
}

TEST_F(SettingsFile, WordsTakeTheLowSixteenBits) {
    writeFile("[PARA0]\r\nTeach-Value = 70000\r\n");
    program->SetDefaults();
    // 70000 - 65536 = 4464: the value is cut to 16 bits, not limited or refused.
    EXPECT_EQ(session().params.std0.word[word::TeachValue], 4464);
}

TEST_F(SettingsFile, StartBarGraphFollowsTheFile) {
    writeFile("[HARDWAREINFO]\r\nHardware-Type = 1\r\n[PARA0]\r\nTeach-Value = 300\r\n"
              "Lower-Tolerance = 50\r\nUpper-Tolerance = 60\r\n");
    program->SetDefaults();
    GraphWidget* bar = GraphOf("GRAPHBar");
    double x = 0, y = 0;
    ASSERT_TRUE(bar->cursorPosition(1, &x, &y));
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 1.0);
    const auto rects = bar->rectangles();
    ASSERT_EQ(rects.size(), 1);
    // The band runs from teach value minus lower tolerance, 300 - 50 = 250, to teach value plus
    // upper tolerance, 300 + 60 = 360.
    EXPECT_EQ(rects[0].x1, 250);
    EXPECT_EQ(rects[0].x2, 360);
    EXPECT_EQ(rects[0].y1, 0.0);
    EXPECT_EQ(rects[0].y2, 0.25);
    EXPECT_EQ(rects[0].fill, QColor(0x00, 0xFF, 0x00));
}

TEST_F(SettingsFile, BadFilesNeverBreakTheStart) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string binary(100000, '\0');
    for (char& c : binary) c = char(rng());
    // In order: an empty file, random bytes, a key cut off before its value, a number too large
    // for 64 bits, a negative hardware type, and one 2 MiB line without a line end.
    const std::string cases[] = {
        "",
        binary,
        "[CONNECTION]\r\nCOM Port = 4\r\nBAUDRA",
        "[PARA0]\r\nTeach-Value = 99999999999999999999999\r\n",
        "[HARDWAREINFO]\r\nHardware-Type = -1\r\n",
        std::string(2 * 1024 * 1024, 'A'),
    };
    for (const std::string& c : cases) {
        writeFile(c);
        // Each case gets a new program, so values read from the previous file cannot hide a
        // failure.
        Restart();
        ASSERT_FALSE(HasFatalFailure());
        program->SetDefaults();
        EXPECT_GE(link().settings.comPort, 1);
        EXPECT_LE(link().settings.comPort, 255);
        EXPECT_LE(session().params.std0.word[word::VideoThreshold], 950);
    }
}

TEST_F(SettingsFile, FailedWriteIsReported) {
    program->SetDefaults();
    // The folder is never created, so the file cannot be opened for writing.
    EXPECT_LT(views::WriteAppVarToIniFile(path("missing-folder/MX-Reruz.ini"), session(),
                                          views().dialog.settings, views().window()),
              0);
    EXPECT_EQ(Text("StatusLine"), views::kSettingsWriteFailedText);
}

// Even root, who may write anything, leaves a file without write permission
// bits alone; the failure shows on the status line.
TEST_F(SettingsFile, ReadOnlyFileIsNotReplaced) {
    // Defaults come first, so the session holds port 1 while the file says 7; a write that went
    // through would change the text compared at the end.
    program->SetDefaults();
    const std::string old = "[CONNECTION]\r\nCOM Port = 7\r\n";
    writeFile(old);
    std::filesystem::permissions(views().paths.settingsFile, std::filesystem::perms::owner_read);
    EXPECT_LT(Write(), 0);
    EXPECT_EQ(Text("StatusLine"), views::kSettingsWriteFailedText);
    std::ifstream f(views().paths.settingsFile, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(f)), {}), old);
}

// An installed copy: the settings beside the program are read while the
// per-user file does not exist yet; the write goes to the per-user file.
TEST_F(SettingsFile, StartReadsTheReadPathAndTheWriteGoesToTheSettingsFile) {
    // Both paths must be set before SetDefaults(), which does the reading.
    views().paths.settingsReadFile = path("beside/MX-Reruz.ini");
    views().paths.settingsFile = path("user/MX-Reruz.ini");
    // An output stream creates a file but no folders, so both must exist beforehand.
    std::filesystem::create_directories(path("beside"));
    std::filesystem::create_directories(path("user"));
    const std::string beside = "[CONNECTION]\r\nCOM Port = 7\r\n";
    std::ofstream(views().paths.settingsReadFile, std::ios::binary) << beside;
    program->SetDefaults();
    EXPECT_EQ(link().settings.comPort, 7);
    ASSERT_EQ(Write(), 0);
    long long port = 0;
    EXPECT_TRUE(written().getInt("CONNECTION", "COM Port", port));
    EXPECT_EQ(port, 7);
    // The file beside the program must still hold its original text after the write.
    std::ifstream f(views().paths.settingsReadFile, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(f)), {}), beside);
}

TEST_F(SettingsFile, HardwareTypeFollowsTheEvaluationFamily) {
    program->SetDefaults();
    // Families 0 to 3 are stored as the same type number, while 4 is stored as 0. Each round
    // overwrites the file, and only type 3 ends it with the "-CL" section.
    for (auto [family, type] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}}) {
        session().identity.evaluationFamily = uint16_t(family);
        Write();
        // -1 matches none of the expected types, so a value left unset would fail the comparison.
        long long v = -1;
        EXPECT_TRUE(written().getInt("HARDWAREINFO", "Hardware-Type", v));
        EXPECT_EQ(v, type);
        EXPECT_EQ(written().sections().back(), type == 3 ? "PARA1-CL" : "PARA1");
    }
}

} // namespace
