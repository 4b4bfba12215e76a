// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the settings file, read into its content (core/settings_format.h).
//
// Properties:
// - the COM port is 1 to 255 and the baud index 0 to 4 when set; at most
//   ten addresses, each UTF-8 of at most 98 Windows-1252 bytes;
// - the blocks of the layout the Hardware-Type names change, no others (none
//   at all for a type above 3);
// - the content written and read again is the same content (addresses up
//   to ten, the blocks' items), and writing that gives the same bytes.
#include "core/cp1252.h"
#include "core/ini.h"
#include "core/parameter_sets.h"
#include "core/settings_format.h"
#include "fuzz/fuzz_input.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kvor::core;
using kvor::fuzz::Require;

bool SameBlock(const ParameterBlock& a, const ParameterBlock& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameItems(const ParameterStore& a, const ParameterStore& b, Layout layout) {
    for (int blk = 0; blk < 2; ++blk) {
        const BlockDef& def = BlockDefinition(layout, blk);
        for (int i = 0; i < def.count; ++i)
            if (GetItem(a.Block(layout, blk), def.items[i]) !=
                GetItem(b.Block(layout, blk), def.items[i]))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IniFile ini;
    ini.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    ParameterStore start;
    start.std0.word[0] = 11;
    start.cl1.word[14] = 12;
    const AppSettings s = AppSettingsFromIni(ini, start);

    if (s.comPort) Require(*s.comPort >= 1 && *s.comPort <= 255, "COM port 1 to 255");
    if (s.baudIndex) Require(*s.baudIndex >= 0 && *s.baudIndex <= 4, "baud index 0 to 4");
    Require(s.addresses.size() <= size_t(kAddressHistoryKeys), "at most ten addresses");
    for (const std::string& a : s.addresses) {
        const std::string bytes = utf8ToCp1252(a);
        Require(bytes.size() < kAddressBufferSize && cp1252ToUtf8(bytes) == a,
                "an address: UTF-8 of at most 98 Windows-1252 bytes");
    }
    const bool read = s.hardwareType <= 3;
    const Layout layout = SettingsLayout(s.hardwareType);
    for (const Layout l : {Layout::Standard, Layout::CL})
        for (int blk = 0; blk < 2; ++blk)
            if (!read || l != layout)
                Require(SameBlock(s.params.Block(l, blk), start.Block(l, blk)),
                        "only the blocks of the named layout change");

    const std::string text = AppSettingsToIni(s).toText();
    IniFile written;
    written.parse(text);
    const AppSettings t = AppSettingsFromIni(written, start);
    Require(t.comPort == s.comPort && t.baudIndex == s.baudIndex, "connection reads back");
    std::vector<std::string> addresses = s.addresses;
    addresses.resize(size_t(kAddressHistoryKeys));
    Require(t.addresses == addresses, "the address history reads back, ten entries");
    Require(t.hardwareType == s.hardwareType, "the hardware type reads back");
    if (read) Require(SameItems(t.params, s.params, layout), "the blocks read back");
    Require(AppSettingsToIni(t).toText() == text, "what was read back writes the same bytes");
    return 0;
}
