// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a settings or parameter file: parsing never fails, and what
// was read reads back the same after it is written.
#include "core/ini.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvor::core::IniFile first;
    first.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = first.toText();
    kvor::core::IniFile second;
    second.parse(text);
    if (second.toText() != text) std::abort();
    for (const std::string& section : first.sections())
        for (const std::string& key : first.items(section)) {
            long long v;
            std::string s;
            first.getInt(section, key, v);
            if (!first.getString(section, key, s)) std::abort();
        }
    return 0;
}
