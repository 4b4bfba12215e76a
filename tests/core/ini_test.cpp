// SPDX-License-Identifier: GPL-3.0-or-later
// The INI reader/writer of the settings and parameter files, and the
// Windows-1252 converter that sits between those files and the user interface.
#include "core/cp1252.h"
#include "core/ini.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

using namespace kvor::core;

// Puts IniFile through parsing, typed reading, writing and replacing files on disk, and checks
// that the Windows-1252 converter loses no byte. Many tests follow one loop: bytes are parsed into
// an IniFile, written back as text or to a file, and parsed again, and both passes must agree.
// Tests on the IniFileOnDisk fixture work in a folder of their own and also look at the raw bytes,
// permissions and folder entries a write leaves behind. A file read or write returns 0 on success
// and a negative number on failure.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so a test can reuse a path without old bytes left at the end; binary mode keeps
// CR and LF as given.
void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

IniFile parsed(std::string_view bytes) {
    IniFile ini;
    ini.parse(bytes);
    return ini;
}

// The whole value of an item, or nullopt when it is absent.
std::optional<std::string> valueOf(const IniFile& ini, std::string_view section,
                                   std::string_view key) {
    // SIZE_MAX lifts the copy limit of getString, so a long value is compared whole and not cut.
    std::string out;
    if (!ini.getString(section, key, out, SIZE_MAX)) return std::nullopt;
    return out;
}

// The order of a folder listing is unspecified, so callers compare a list of one name or only the
// size.
std::vector<std::string> entriesOf(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

// A fresh folder per test, removed afterwards.
class IniFileOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name together keep runs side by side apart; a folder left by a
        // crashed run with the same name is removed before use.
        dir = fs::temp_directory_path() /
              ("kvor_ini_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // One test takes the write permission from the folder, and without it the files inside
        // could not be removed. The error_code overloads keep a failed cleanup from throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// A small settings-like file and the exact bytes it is written as.
IniFile sampleFile() {
    IniFile ini;
    ini.putInt("CONNECTION", "COM Port", 3);
    ini.putInt("CONNECTION", "BAUDRATE", 1);
    ini.putString("CONNECTION", "IP History 0", "192.168.3.100");
    ini.putString("CONNECTION", "IP History 1", "");
    ini.putInt("HARDWAREINFO", "Hardware-Type", 3);
    return ini;
}

// Integers stand bare and strings in quotes, even an empty one; a blank line separates sections
// but does not follow the last.
const std::string kSampleBytes = "[CONNECTION]\r\n"
                                 "COM Port = 3\r\n"
                                 "BAUDRATE = 1\r\n"
                                 "IP History 0 = \"192.168.3.100\"\r\n"
                                 "IP History 1 = \"\"\r\n"
                                 "\r\n"
                                 "[HARDWAREINFO]\r\n"
                                 "Hardware-Type = 3\r\n";

TEST_F(IniFileOnDisk, WritesSectionLinesItemsAndQuotedStringsWithCrLf) {
    const IniFile ini = sampleFile();
    EXPECT_EQ(ini.toText(), kSampleBytes);
    ASSERT_EQ(ini.writeToFile(dir / "MX-Reruz.ini"), 0);
    EXPECT_EQ(readBytes(dir / "MX-Reruz.ini"), kSampleBytes);

    // Reading the file back and writing it again must give the same bytes, so integers and strings
    // keep their form through a reload.
    IniFile back;
    ASSERT_EQ(back.readFromFile(dir / "MX-Reruz.ini"), 0);
    EXPECT_EQ(back.toText(), kSampleBytes);
}

TEST(IniFile, KeepsTheOrderOfFirstWritingAndReplacesInPlace) {
    IniFile ini;
    // Neither sections nor keys are sorted: z stays before a and PARA1 before PARA0, in the order
    // they were first put.
    ini.putInt("PARA1", "z", 1);
    ini.putInt("PARA1", "a", 2);
    ini.putInt("PARA0", "m", 3);
    ini.putString("para1", "Z", "replaced"); // other spelling: same item, same place
    ini.putInt("PARA1", "b", 4);

    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"PARA1", "PARA0"}));
    EXPECT_EQ(ini.items("PARA1"), (std::vector<std::string>{"z", "a", "b"}));
    EXPECT_EQ(ini.toText(), "[PARA1]\r\nz = \"replaced\"\r\na = 2\r\nb = 4\r\n\r\n"
                            "[PARA0]\r\nm = 3\r\n");
    // An unknown section gives an empty list, not a failure.
    EXPECT_TRUE(ini.items("PARA2").empty());
}

TEST(IniFile, MatchesNamesWithoutRegardToAsciiCaseAndSurroundingBlanks) {
    const IniFile ini = parsed("[ Connection ]\r\n  BAUDRATE\t=  3 \r\n\xB5m = 1\r\n"
                               "\xE4x = 2\r\n");
    struct Case {
        const char* section;
        const char* key;
        bool found;
    };
    // Folding covers ASCII letters alone: 0xB5 M finds 0xB5 m because only the M differs in case,
    // while 0xC4 x does not find 0xE4 x. Blanks are ignored at the ends of a name only, so BAUD
    // RATE is another key.
    const Case cases[] = {
        {"CONNECTION", "Baudrate", true},    {"connection", " baudrate\t", true},
        {"\tCONNECTION ", "BAUDRATE", true}, {"CONNECTION", "BAUD RATE", false},
        {"CONNECTION", "Baudrate2", false},  {"CONNECTIONS", "Baudrate", false},
        {"CONNECTION", "\xB5M", true},       {"CONNECTION", "\xC4x", false}, // 0xE4 is not folded
    };
    for (const Case& c : cases) {
        long long value = -1;
        EXPECT_EQ(ini.getInt(c.section, c.key, value), c.found) << c.section << "/" << c.key;
    }
    long long baud = 0;
    ASSERT_TRUE(ini.getInt("connection", "baudrate", baud));
    EXPECT_EQ(baud, 3);
}

TEST(IniFile, ReadsOnlyWholeDecimalIntegersThatFitIn64Bits) {
    struct Case {
        const char* written;
        std::optional<long long> read;
    };
    // One sign is allowed, leading zeros are ignored, and quotes and the blanks inside them are
    // removed before the number is read. The largest and smallest 64-bit values pass; one step
    // beyond either counts as absent and is not clamped or wrapped.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"-42", -42},
        {"+7", 7},
        {"007", 7},
        {"\"42\"", 42},
        {"\" -5 \"", -5},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"123456789012345678901234567890", std::nullopt},
        {"12abc", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"\"\"", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
    };
    for (const Case& c : cases) {
        const IniFile ini = parsed("[S]\r\nk = "s + c.written + "\r\n");
        // 99 is a value no row expects, so it shows whether a failed getInt left the output alone.
        long long value = 99;
        const bool found = ini.getInt("S", "k", value);
        EXPECT_EQ(found, c.read.has_value()) << c.written;
        EXPECT_EQ(value, c.read.value_or(99)) << c.written; // untouched when absent
    }
}

TEST_F(IniFileOnDisk, IntegersSurviveTheFile) {
    // The values reach past 32 bits in both directions, so a narrower type anywhere between putInt
    // and getInt would change 4294967295 or INT64_MIN.
    const long long values[] = {0, -1, INT32_MIN, INT32_MAX, 65535, 4294967295LL, INT64_MIN};
    IniFile ini;
    for (std::size_t i = 0; i < std::size(values); ++i)
        ini.putInt("PARA1", "v" + std::to_string(i), values[i]);
    ASSERT_EQ(ini.writeToFile(dir / "p.ini"), 0);

    IniFile back;
    ASSERT_EQ(back.readFromFile(dir / "p.ini"), 0);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        long long value = 0;
        EXPECT_TRUE(back.getInt("PARA1", "v" + std::to_string(i), value));
        EXPECT_EQ(value, values[i]);
    }
}

TEST(IniFile, GetStringCopiesAtMostOneByteLessThanTheBuffer) {
    struct Case {
        std::size_t length;
        std::size_t bufferSize;
        std::size_t copied;
    };
    // The size leaves room for a terminator as in a C buffer, so 98 bytes fit into 99 and a text
    // of 150 is cut to 98. Size 0 copies nothing instead of running below zero, and the item still
    // counts as found.
    const Case cases[] = {
        {97, 99, 97}, {98, 99, 98}, {99, 99, 98}, {150, 99, 98}, {5, 1, 0}, {5, 0, 0}, {0, 99, 0},
    };
    for (const Case& c : cases) {
        std::string text;
        for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        IniFile ini;
        ini.putString("CONNECTION", "IP History 0", text);
        std::string out = "previous";
        ASSERT_TRUE(ini.getString("CONNECTION", "IP History 0", out, c.bufferSize));
        EXPECT_EQ(out, text.substr(0, c.copied)) << c.length << " into " << c.bufferSize;
    }
    IniFile ini;
    // An absent item leaves the output as it was, so a caller can fill in a default before the
    // call.
    std::string out = "previous";
    EXPECT_FALSE(ini.getString("CONNECTION", "IP History 0", out));
    EXPECT_EQ(out, "previous");
}

TEST(IniFile, ReturnsUnquotedValuesAsWrittenAndQuotedOnesBetweenTheOuterQuotes) {
    // Blanks around the value go first, then one pair of quotes if the value both starts and ends
    // with one, so a keeps the quotes around hi. b has only an opening quote and c does not start
    // with one, so both keep theirs.
    const IniFile ini = parsed("[S]\r\n"
                               "a = \"say \"hi\"\" \r\n"
                               "b = \"open\r\n"
                               "c = x \"y\"\r\n"
                               "d = \"\"\r\n"
                               "e = \" padded \"\r\n");
    EXPECT_EQ(valueOf(ini, "S", "a"), "say \"hi\"");
    EXPECT_EQ(valueOf(ini, "S", "b"), "\"open");
    EXPECT_EQ(valueOf(ini, "S", "c"), "x \"y\"");
    EXPECT_EQ(valueOf(ini, "S", "d"), "");
    EXPECT_EQ(valueOf(ini, "S", "e"), " padded ");
    // and they are written back in the same form
    EXPECT_EQ(parsed(ini.toText()).toText(), ini.toText());
    // The blank after the closing quote of a is gone for good, while the quotes protect the
    // padding inside e.
    EXPECT_EQ(ini.toText(), "[S]\r\na = \"say \"hi\"\"\r\nb = \"open\r\nc = x \"y\"\r\n"
                            "d = \"\"\r\ne = \" padded \"\r\n");
}

TEST(IniFile, ContinuesValuesLongerThan80BytesOnNumberedLines) {
    IniFile ini;
    // 81 bytes split into 80 and 1. The quotes are not part of the 80, and the numbering starts at
    // 2 because the first piece stands under the plain key.
    const std::string text81 = std::string(80, 'a') + "b";
    ini.putString("CONNECTION", "IP History 0", text81);
    ini.putInt("CONNECTION", "after", 1);
    EXPECT_EQ(ini.toText(), "[CONNECTION]\r\n"
                            "IP History 0 = \"" +
                                std::string(80, 'a') +
                                "\"\r\n"
                                "IP History 0 Line0002 = \"b\"\r\n"
                                "after = 1\r\n");
}

TEST_F(IniFileOnDisk, LongValuesSurviveTheFileExactly) {
    // Quotes and blanks at the piece boundaries (bytes 0, 79, 80, 159, 160)
    // are the cases a careless joiner or trimmer loses.
    const auto make = [](std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            const std::size_t r = i % 80;
            text += r == 0 ? '"' : r == 79 ? ' ' : static_cast<char>('0' + i % 10);
        }
        return text;
    };
    // The lengths sit one below, at and one above one and two full pieces; 300 bytes need 4 lines
    // and 1000 need 13, which takes the line number past one digit.
    const std::size_t lengths[] = {0, 1, 79, 80, 81, 159, 160, 161, 300, 1000};
    IniFile ini;
    for (const std::size_t length : lengths)
        ini.putString("S", "k" + std::to_string(length), make(length));
    ini.putString("S", "unquoted long", "x");
    ASSERT_EQ(ini.writeToFile(dir / "long.ini"), 0);

    IniFile back;
    ASSERT_EQ(back.readFromFile(dir / "long.ini"), 0);
    for (const std::size_t length : lengths)
        EXPECT_EQ(valueOf(back, "S", "k" + std::to_string(length)), make(length)) << length;
    EXPECT_EQ(back.items("S"), ini.items("S")); // the pieces are no items of their own
    EXPECT_EQ(valueOf(back, "S", "k300 Line0002"), std::nullopt);

    // An unquoted long value read from a file goes out quoted and keeps its
    // blanks at the boundaries.
    const std::string raw = std::string(79, 'u') + "  v" + std::string(90, 'w');
    // raw is 172 bytes. Its first piece takes the 79 letters and one blank, and the second starts
    // with the other blank, so writing the pieces without quotes would lose both to trimming.
    const IniFile unquoted = parsed("[S]\r\nk = " + raw + "\r\n");
    EXPECT_EQ(valueOf(parsed(unquoted.toText()), "S", "k"), raw);
}

TEST(IniFile, ContinuationLinesOnlyExtendTheItemDirectlyAbove) {
    // The first line has no item above it and is dropped. k then takes b and expects number 3
    // next, so Line0004 breaks the chain and the Line0003 after it comes too late. The second j is
    // a duplicate; its continuation must go with it, or its text would be added to xy.
    const IniFile ini = parsed("[S]\r\n"
                               "k Line0002 = \"orphan\"\r\n"
                               "k = \"a\"\r\n"
                               "; a comment does not break the chain\r\n"
                               "K LINE0002 = \"b\"\r\n"
                               "k Line0004 = \"skipped number\"\r\n"
                               "k Line0003 = \"after a wrong number\"\r\n"
                               "j = \"x\"\r\n"
                               "j Line0002 = \"y\"\r\n"
                               "k Line0003 = \"not directly above\"\r\n"
                               "j = \"duplicate\"\r\n"
                               "j Line0002 = \"of the duplicate\"\r\n"
                               "m = \"p\"\r\n"
                               "[T]\r\n"
                               "m Line0002 = \"other section\"\r\n");
    EXPECT_EQ(valueOf(ini, "S", "k"), "ab");
    EXPECT_EQ(valueOf(ini, "S", "j"), "xy");
    EXPECT_EQ(valueOf(ini, "S", "m"), "p");
    EXPECT_EQ(ini.items("S"), (std::vector<std::string>{"k", "j", "m"}));
    // The orphan in T must not turn into an item called m Line0002.
    EXPECT_TRUE(ini.items("T").empty());
}

// An unquoted first line continued by a quoted one is one string: it reads
// back the same after it is written (an unquoted "\"" followed by "b" was
// written as ""b and read back as an empty string).
TEST(IniFile, ContinuedValuesReadBackAsTheyWereRead) {
    // The second text joins a bare a and a quoted b to ab; the third joins an empty piece and the
    // single quote mark left between the outer quotes.
    for (const char* text : {"[]\ns=\"\ns Line0002=\"b", "[S]\nk = a\nk Line0002 = \"b\"\n",
                             "[S]\nk = \"\"\nk Line0002 = \"\"\"\n"}) {
        SCOPED_TRACE(text);
        const IniFile first = parsed(text);
        const IniFile second = parsed(first.toText());
        EXPECT_EQ(second.toText(), first.toText());
        // Equal text alone would not prove this, because a value can be written the same way twice
        // and still read back as something else.
        for (const std::string& section : first.sections())
            for (const std::string& key : first.items(section))
                EXPECT_EQ(valueOf(second, section, key), valueOf(first, section, key)) << key;
    }
}

TEST(IniFile, ParsesLeniently) {
    struct Case {
        const char* what;
        // std::string and the s suffix matter for the row with NUL bytes, which a plain C string
        // would cut at the first NUL.
        std::string bytes;
        std::string canonical; // what the parsed content is written as
    };
    // Several rows differ only in line ends, blanks or noise and must all come out as this text.
    const std::string simple = "[S]\r\nk = 1\r\nj = \"x\"\r\n";
    // The rows fix what is dropped and what is kept. Lines after the damaged header [T belong to
    // no section until [U], so m does not land in S. [ a ] is A again: z is added, and X=9 loses
    // to the earlier x. A section name ends at the last ] of its line, and a key at the first =.
    const Case cases[] = {
        {"LF", "[S]\nk=1\nj = \"x\"\n", simple},
        {"CR", "[S]\rk=1\rj = \"x\"", simple},
        {"mixed", "[S]\r\nk=1\nj = \"x\"\r", simple},
        {"blank lines", "\r\n\r\n[S]\r\n\r\nk=1\r\n\r\n\r\nj=\"x\"\r\n\r\n", simple},
        {"BOM", "\xEF\xBB\xBF[S]\r\nk = 1\r\nj = \"x\"\r\n", simple},
        {"comments and lines without =",
         "; note\r\n# note\r\n[S]\r\n;j=2\r\njunk\r\nk=1\r\n#k=3\r\nj=\"x\"\r\n", simple},
        {"items before the first section", "k=0\r\nj=\"y\"\r\n[S]\r\nk=1\r\nj=\"x\"", simple},
        {"first of two equal keys wins", "[S]\r\nk=1\r\nK = 2\r\nj=\"x\"\r\n j =3\r\n", simple},
        {"damaged header", "[S]\r\nk=1\r\n[T\r\nm=2\r\n[U]\r\nn=3\r\n",
         "[S]\r\nk = 1\r\n\r\n[U]\r\nn = 3\r\n"},
        {"section named twice", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[ a ]\r\nz=3\r\nX=9\r\n",
         "[A]\r\nx = 1\r\nz = 3\r\n\r\n[B]\r\ny = 2\r\n"},
        {"blanks", "  [ S ]  \r\n\t key \t=\t value  with blanks \t\r\n",
         "[S]\r\nkey = value  with blanks\r\n"},
        {"empty key, empty value", "[S]\r\n = 5\r\nk =\r\n", "[S]\r\nk = \r\n"},
        {"= in value", "[S]\r\nk = a=b\r\n", "[S]\r\nk = a=b\r\n"},
        {"] in section name", "[a]b] x\r\n", "[a]b]\r\n"},
        {"NUL bytes", "[S]\0\r\nk\0=1\0\r\n"s, "[S]\r\nk\0 = 1\0\r\n"s},
        {"empty file", "", ""},
        {"BOM only", "\xEF\xBB\xBF", ""},
        {"no line end at all", "[S]", "[S]\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(parsed(c.bytes).toText(), c.canonical) << c.what;
}

TEST(IniFile, PutRefusesNamesTheFileCannotHold) {
    struct Case {
        const char* section;
        const char* key;
    };
    // Each name would be lost or read back as something else: an empty key is dropped, = would end
    // the key early, [ ; and # would make the line a header or a comment, a line break would split
    // it, and a blank, Line and four or more digits would make it a continuation.
    const Case refused[] = {
        {"S", ""},    {"S", "  "},         {"S", "a=b"},         {"S", "[k"},
        {"S", ";k"},  {"S", "#k"},         {"S", "a\nb"},        {"S", "a\rb"},
        {"S\n", "k"}, {"S", "k Line0002"}, {"S", "k line12345"},
    };
    for (const Case& c : refused) {
        IniFile ini;
        EXPECT_FALSE(ini.putInt(c.section, c.key, 1)) << c.section << "/" << c.key;
        EXPECT_FALSE(ini.putString(c.section, c.key, "x")) << c.section << "/" << c.key;
        // A refused put must not leave an empty section behind.
        EXPECT_EQ(ini.toText(), "");
    }
    // Near misses of the continuation form are ordinary keys.
    IniFile ini;
    // The first has no key before Line, the second has three digits, the third ends in a letter
    // and the fourth lacks the blank.
    for (const char* key : {"Line0002", "k Line002", "k Line0002x", "k-Line0002"})
        EXPECT_TRUE(ini.putInt("S", key, 1)) << key;
    EXPECT_EQ(parsed(ini.toText()).items("S"), ini.items("S"));

    // A value stays one line.
    ini.putString("S", "v", "a\r\nb\nc");
    // CR and LF each turn into one blank, which is why two blanks stand between a and b.
    EXPECT_EQ(valueOf(parsed(ini.toText()), "S", "v"), "a  b c");
}

TEST_F(IniFileOnDisk, ReadingFailsOnlyForMissingUnreadableOrOversizedFiles) {
    const std::string header = "[S]\r\nk = 1\r\n";
    std::string atCap = header + ";";
    // The ; makes the padding one long comment, so the file at the limit still holds just S and k.
    atCap.resize(IniFile::kMaxFileSize, 'x');
    writeBytes(dir / "at_cap.ini", atCap);
    writeBytes(dir / "over_cap.ini", atCap + "x");
    writeBytes(dir / "empty.ini", "");

    struct Case {
        const char* name;
        bool ok;
        std::vector<std::string> sections;
    };
    // The limit itself is allowed and one byte more is refused; an empty file is a valid file
    // without sections.
    const Case cases[] = {
        {"missing.ini", false, {}},  {"", false, {}}, // the folder itself
        {"over_cap.ini", false, {}}, {"at_cap.ini", true, {"S"}},
        {"empty.ini", true, {}},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.putInt("OLD", "k", 1); // reading replaces the content, also on failure
        const int result = ini.readFromFile(dir / c.name);
        EXPECT_EQ(result == 0, c.ok) << c.name << " gave " << result;
        EXPECT_LE(result, 0) << c.name;
        EXPECT_EQ(ini.sections(), c.sections) << c.name;
    }
}

TEST(IniFile, KeepsEveryCompleteLineOfACutFile) {
    IniFile full = sampleFile();
    // 100 bytes take two lines, so this item is complete only with its Line0002 line; that is why
    // the table below lists that line for it.
    full.putString("CONNECTION", "IP History 2", std::string(100, 'z'));
    const std::string text = full.toText();
    struct Expected {
        const char* section;
        const char* key;
        std::string line; // as written
        std::string value;
    };
    const Expected items[] = {
        {"CONNECTION", "COM Port", "COM Port = 3", "3"},
        {"CONNECTION", "BAUDRATE", "BAUDRATE = 1", "1"},
        {"CONNECTION", "IP History 0", "IP History 0 = \"192.168.3.100\"", "192.168.3.100"},
        {"CONNECTION", "IP History 2", "IP History 2 Line0002 = \"zzzzzzzzzzzzzzzzzzzz\"",
         std::string(100, 'z')},
        {"HARDWAREINFO", "Hardware-Type", "Hardware-Type = 3", "3"},
    };
    // Every cut length is tried, from nothing to the whole text, so cuts fall inside headers,
    // keys, quotes and line ends as well.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const IniFile ini = parsed(std::string_view(text).substr(0, cut));
        for (const Expected& e : items) {
            // An item counts as complete from the last character of its line on; the line end may
            // already be missing.
            const std::size_t end = text.find(e.line) + e.line.size();
            if (cut >= end) {
                EXPECT_EQ(valueOf(ini, e.section, e.key), e.value) << e.key << " cut at " << cut;
            }
        }
    }
}

// Whatever bytes come in, the reader keeps a consistent content, and what it
// writes reads back as the same content.
TEST_F(IniFileOnDisk, GarbageNeverBreaksTheReaderAndSettlesAfterOneWrite) {
    // The fixed seed gives the same inputs on each run with the same library, so a round number in
    // a failure can be reproduced.
    std::mt19937 random(20240611);
    // Pieces of INI syntax, separated by '|'.
    constexpr std::string_view syntax = "[|]|=|\"| |\t|\r|\n|\r\n|;|#|k|K|s| Line0002| line0003|"
                                        "Line|0|-9|\0|\xFF|\xEF\xBB\xBF|[S]\r\n|k = \""sv;
    // 90 bytes, longer than one 80-byte piece, so that generated values can need continuation
    // lines when written.
    std::vector<std::string> tokens{std::string(90, 'x')};
    for (std::size_t at = 0; at <= syntax.size();) {
        // find returns npos after the last bar; min turns that into the end of the text, so the
        // last piece is taken too, and at then passes the end and stops the loop.
        const std::size_t bar = std::min(syntax.find('|', at), syntax.size());
        tokens.emplace_back(syntax.substr(at, bar - at));
        at = bar + 1;
    }
    std::uniform_int_distribution<std::size_t> pickToken(0, tokens.size() - 1);
    std::uniform_int_distribution<int> pickByte(0, 255);
    std::uniform_int_distribution<int> pickCount(0, 80);

    for (int round = 0; round < 600; ++round) {
        std::string input;
        const int count = pickCount(random);
        for (int i = 0; i < count; ++i) {
            // Every third round is raw bytes. The other two string syntax pieces together, which
            // reach the header, quote and continuation handling far more often than chance would.
            if (round % 3 == 0)
                input += static_cast<char>(pickByte(random));
            else
                input += tokens[pickToken(random)];
        }
        const IniFile ini = parsed(input);
        const std::string once = ini.toText();
        // The text need not equal the input, since junk is dropped, but what was written once must
        // come back unchanged.
        EXPECT_EQ(parsed(once).toText(), once) << "input #" << round;
        for (const std::string& section : ini.sections()) {
            // A key that items lists but getString cannot find would mean the two disagree about
            // names.
            for (const std::string& key : ini.items(section))
                EXPECT_TRUE(valueOf(ini, section, key).has_value()) << "input #" << round;
        }
    }

    std::string binary(64 * 1024, '\0');
    for (char& c : binary) c = static_cast<char>(pickByte(random));
    writeBytes(dir / "binary.ini", binary);
    IniFile ini;
    // Content is no reason for a read to fail, so even 64 KiB of noise gives 0.
    EXPECT_EQ(ini.readFromFile(dir / "binary.ini"), 0);
    long long value = 0;
    // The result does not matter here; the lookup just has to return on such content.
    ini.getInt("PARA0", "Teach-Value", value);
}

TEST_F(IniFileOnDisk, ReplacesAnExistingFileKeepingItsPermissions) {
    const fs::path target = dir / "p.ini";
    writeBytes(target, "old content that is longer than the new one\r\n");
    // Owner-only access differs from the usual mode of a new file, so a temporary put in its place
    // without copying the mode would show.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_EQ(sampleFile().writeToFile(target), 0);
    EXPECT_EQ(readBytes(target), kSampleBytes);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entriesOf(dir), (std::vector<std::string>{"p.ini"})); // no temporary left

    // A link as target: the file it names is replaced, the link stays.
    fs::create_symlink(target, dir / "link.ini");
    IniFile other;
    other.putInt("S", "k", 1);
    // Renaming a temporary onto the link's own path would turn the link into a plain file, so the
    // write has to follow it to p.ini first. The new text is shorter than the sample already
    // there, so an old tail would show.
    ASSERT_EQ(other.writeToFile(dir / "link.ini"), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
    EXPECT_EQ(readBytes(target), "[S]\r\nk = 1\r\n");
}

// Root may write any file, but a file without a write permission bit is
// read-only to the program all the same: the temporary file and the rename
// never get past it.
TEST_F(IniFileOnDisk, ReadOnlyFilesAreNotReplaced) {
    const fs::path target = dir / "p.ini";
    for (const fs::perms mode :
         {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
          fs::perms::owner_read, fs::perms::none}) {
        writeBytes(target, "old");
        fs::permissions(target, mode);
        EXPECT_LT(sampleFile().writeToFile(target), 0) << int(mode);
        EXPECT_EQ(readBytes(target), "old") << int(mode);
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, mode);
        EXPECT_EQ(entriesOf(dir), (std::vector<std::string>{"p.ini"})) << "no temporary left";
        // Without this, a user other than root could not write the old content into the file in
        // the next round.
        fs::permissions(target, fs::perms::owner_all);
    }
}

// Root writing a user's file leaves it the user's, so that the user can
// still write it afterwards.
TEST_F(IniFileOnDisk, ReplacingKeepsTheOwnerWhereAllowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const fs::path target = dir / "p.ini";
    writeBytes(target, "old");
    // Owner and group get different numbers, so a swap of the two would show.
    ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
    ASSERT_EQ(sampleFile().writeToFile(target), 0);
    // std::filesystem reports no owner, hence the plain stat call.
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(readBytes(target), kSampleBytes);
}

TEST_F(IniFileOnDisk, WritingWhereNoFileCanBeMadeFailsAndCreatesNothing) {
    writeBytes(dir / "plain_file", "x");
    fs::create_directories(dir / "a_folder" / "inner");
    // The three paths fail for different reasons: a parent folder that does not exist, a parent
    // that is a file, and a target that is itself a folder.
    const fs::path targets[] = {
        dir / "missing_folder" / "p.ini", dir / "plain_file" / "p.ini",
        dir / "a_folder", // a folder is not replaced
    };
    for (const fs::path& target : targets) EXPECT_LT(sampleFile().writeToFile(target), 0) << target;
    // These are plain_file and a_folder: missing_folder was not created on the way and no
    // temporary was left.
    EXPECT_EQ(entriesOf(dir).size(), 2u);
    EXPECT_EQ(entriesOf(dir / "a_folder"), (std::vector<std::string>{"inner"}));
}

TEST_F(IniFileOnDisk, WritingIntoAReadOnlyFolderFailsAndLeavesTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    writeBytes(dir / "p.ini", "old");
    // The folder can be listed and entered but takes no new entries. p.ini itself is still
    // writable, so the failure comes from the folder; a writer that opened the old file in place
    // would succeed and break the checks below.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_LT(sampleFile().writeToFile(dir / "p.ini"), 0);
    EXPECT_EQ(readBytes(dir / "p.ini"), "old");
}

// A disk that fills up halfway through the write: the file size limit makes
// write() fail the way ENOSPC does, and works for every user.
TEST_F(IniFileOnDisk, ADiskFullDuringTheWriteLeavesTheOldFileAndNoTemporary) {
    const fs::path target = dir / "p.ini";
    writeBytes(target, "old");
    IniFile big;
    // 20000 bytes are well past the 4096 allowed below, so the write fails after part of the data
    // is out.
    big.putString("S", "k", std::string(20000, 'v'));

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit goes down; the hard limit stays, so the process can raise it again
    // without being root.
    small.rlim_cur = 4096;
    // Going over the limit raises SIGXFSZ, which ends the process by default. It must be ignored
    // before the limit is set, so that write() returns an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after limit and handler are back, so a failure report is not
    // written under the small limit.
    const int result = big.writeToFile(target);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_LT(result, 0);
    EXPECT_EQ(readBytes(target), "old");
    EXPECT_EQ(entriesOf(dir), (std::vector<std::string>{"p.ini"}));
}

TEST(Cp1252, EveryByteSurvivesTheWayThroughUnicode) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);

    // No two bytes may share a code point, or one of them could not be told from the other on the
    // way back.
    std::vector<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = cp1252ToUnicode(static_cast<unsigned char>(b));
        EXPECT_EQ(unicodeToCp1252(cp), b);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), cp), 0) << "byte " << b;
        seen.push_back(cp);
    }
}

TEST(Cp1252, ConvertsTheCharactersOfTheFiles) {
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    // The bytes 0x80 and 0x9F have code points outside Latin-1, U+20AC and U+0178. The five bytes
    // that Windows-1252 leaves undefined go to the code point of the same number, so 0x81 becomes
    // U+0081 and survives.
    const Case cases[] = {
        {"\xB5m", "\xC2\xB5m"},                                               // µm
        {"\x80", "\xE2\x82\xAC"},                                             // €
        {"\x9F", "\xC5\xB8"},                                                 // Ÿ
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}, // undefined
        {"\xE4\xF6\xFC\xDF", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},             // äöüß
        {"192.168.3.100", "192.168.3.100"},
        {"\0"s, "\0"s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp1252ToUtf8(c.bytes), c.utf8);
        EXPECT_EQ(utf8ToCp1252(c.utf8), c.bytes);
    }
}

TEST(Cp1252, WritesAQuestionMarkForWhatHasNoByte) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string bytes;
    };
    // The number of question marks is the rule here. A valid character without a byte gives one,
    // and so does a sequence cut short after a correct beginning. When the second byte cannot
    // follow the lead, the lead gives one and each byte after it is judged anew, so E0 80 AF gives
    // three. U+0080 must not become byte 0x80, which would read back as the euro sign.
    const Case cases[] = {
        {"CJK", "a\xE6\x97\xA5z", "a?z"},
        {"emoji", "\xF0\x9F\x98\x80", "?"},
        {"U+0080, whose byte is the euro sign", "\xC2\x80", "?"},
        {"lone continuation bytes", "\x80\xBF", "??"},
        {"cut sequence", "\xE2\x82", "?"},
        {"cut sequence before ASCII", "\xE2\x82x", "?x"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"overlong three bytes", "\xE0\x80\xAF", "???"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"invalid lead", "\xF8\xFF", "??"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8ToCp1252(c.utf8), c.bytes) << c.what;
}

} // namespace
