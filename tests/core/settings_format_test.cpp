// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's content without the screen: which sections a
// Hardware-Type reads, the address history as the file holds it, and a
// whole content written and read back.
#include "core/ini.h"
#include "core/parameter_sets.h"
#include "core/settings_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace kvor::core;

// Compares all bytes of the two blocks at once, so a single differing word fails the check, though
// the result does not say which one.
bool SameBlock(const ParameterBlock& a, const ParameterBlock& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Each Hardware-Type with the sections it reads; the pages show CL for 3
// only. The number is taken to its low 16 bits (-1 is 65535).
TEST(SettingsFormat, HardwareTypeChoosesTheSectionsRead) {
    // 65539 is 65536 + 3, so its low 16 bits give 3 and the CL section is read. A quoted text is
    // no number and counts as 0, the same as no item.
    const struct {
        const char* type; // nullptr: no Hardware-Type item
        uint16_t read;
        bool standard, cl;
    } cases[] = {
        {nullptr, 0, true, false}, {"0", 0, true, false},     {"2", 2, true, false},
        {"3", 3, false, true},     {"4", 4, false, false},    {"-1", 65535, false, false},
        {"65539", 3, false, true}, {"\"x\"", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type ? c.type : "none");
        // The two sections hold different values, so the value found afterwards tells which one
        // was read; 512 is what an untouched store holds.
        std::string text = "[PARA0]\r\nTeach-Value = 300\r\n[PARA0-CL]\r\nTeach-Value = 301\r\n";
        if (c.type) text += std::string("[HARDWAREINFO]\r\nHardware-Type = ") + c.type + "\r\n";
        IniFile ini;
        ini.parse(text);
        const ParameterStore start;
        const AppSettings s = AppSettingsFromIni(ini, start);
        EXPECT_EQ(s.hardwareType, c.read);
        EXPECT_EQ(s.params.std0.word[word::TeachValue], c.standard ? 300 : 512);
        EXPECT_EQ(s.params.cl0.word[word::TeachValue], c.cl ? 301 : 512);
        // Types 4 and 65535 read neither section and still get the Standard layout: which section
        // is read and which layout is shown are separate choices.
        EXPECT_EQ(SettingsLayout(s.hardwareType), c.read == 3 ? Layout::CL : Layout::Standard);
    }
}

TEST(SettingsFormat, AddressesAreThePresentKeysInKeyOrderCutAndInUtf8) {
    IniFile ini;
    // The keys stand out of order and with gaps. The result is in key order 0, 2, 5, 9 without
    // filling the gaps, the empty value of key 5 stays an entry, and key 10 is past the last one
    // read. The single byte B5 becomes the two bytes C2 B5, and 120 characters are cut to 98.
    ini.parse("[CONNECTION]\r\nIP History 2 = \"c\"\r\nIP History 0 = \"a \xB5m\"\r\n"
              "IP History 5 = \"\"\r\nIP History 10 = \"never\"\r\nIP History 9 = \"" +
              std::string(120, 'x') + "\"\r\n");
    const AppSettings s = AppSettingsFromIni(ini, ParameterStore{});
    EXPECT_EQ(s.addresses,
              (std::vector<std::string>{"a \xC2\xB5m", "c", "", std::string(98, 'x')}));
    EXPECT_FALSE(s.comPort);
    EXPECT_FALSE(s.baudIndex);
}

// Everything the file reads comes back as it was written; items the file
// does not hold keep the values they had.
TEST(SettingsFormat, WrittenContentReadsBack) {
    for (const uint16_t type : {0, 1, 3}) {
        SCOPED_TRACE(type);
        AppSettings out;
        out.comPort = 255;
        out.baudIndex = 4;
        // Characters of two and three UTF-8 bytes test the conversion both ways; 98 characters is
        // the longest address that comes back uncut.
        out.addresses = {"192.168.3.100", "\xE2\x82\xAC-Host \xC2\xB5", std::string(98, 'y')};
        out.panelMaximized = true;
        out.panelX = -20;
        out.panelY = 700;
        out.hardwareType = type;
        const Layout layout = SettingsLayout(type);
        // All words differ from their neighbours and from the same word of the other block (word 0
        // is 40000 and 41000), so a swapped or shifted item shows. 40000 is also above the signed
        // 16-bit range.
        for (int b = 0; b < 2; ++b)
            for (int w = 0; w < kBlockWords; ++w)
                out.params.Block(layout, b).word[w] = uint16_t(40000 + 1000 * b + 37 * w);
        out.params.Block(layout, 0).word[word::TeachValue] = 65535;
        IniFile written;
        written.parse(AppSettingsToIni(out).toText());

        ParameterStore start;
        // Marks both layouts' first blocks: the one written must lose its mark to the file's
        // value, the other must keep it.
        start.std0.word[word::Power] = 1;
        start.cl0.word[word::Power] = 2;
        const AppSettings in = AppSettingsFromIni(written, start);
        EXPECT_EQ(in.comPort, 255);
        EXPECT_EQ(in.baudIndex, 4);
        std::vector<std::string> addresses = out.addresses;
        // Three addresses were set; the rest come back as empty strings, up to the full number of
        // keys.
        addresses.resize(kAddressHistoryKeys);
        EXPECT_EQ(in.addresses, addresses);
        EXPECT_EQ(in.hardwareType, type);
        EXPECT_TRUE(SameBlock(in.params.Block(layout, 0), out.params.Block(layout, 0)));
        EXPECT_TRUE(SameBlock(in.params.Block(layout, 1), out.params.Block(layout, 1)));
        const Layout other = layout == Layout::CL ? Layout::Standard : Layout::CL;
        EXPECT_TRUE(SameBlock(in.params.Block(other, 0), start.Block(other, 0)));
        EXPECT_EQ(written.items("APPLICATION"),
                  (std::vector<std::string>{"Panel max", "Panel pos. x", "Panel pos. y"}));
        long long x = 0;
        EXPECT_TRUE(written.getInt("APPLICATION", "Panel pos. x", x));
        EXPECT_EQ(x, -20);
    }
}

TEST(SettingsFormat, HardwareTypeOfTheEvaluationFamily) {
    // The first element is spelled out as a pair because the bare braces after it give the
    // compiler no type to deduce. Families 0 to 3 keep their number; 4 and 65535 fall back to 0.
    for (auto [family, type] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {65535, 0}})
        EXPECT_EQ(HardwareTypeOf(uint16_t(family)), type) << family;
}

} // namespace
