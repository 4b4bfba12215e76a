// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1252 <-> UTF-8 on any bytes, against a reference decoder written
// here from the rules of UTF-8 (shortest forms, no surrogates, nothing above
// U+10FFFF; one '?' per maximal part of a malformed sequence).
//
// Properties:
// - every byte maps to a code point and back (the mapping is a bijection);
// - bytes -> UTF-8 is valid UTF-8, one character per byte, and gives the
//   bytes back;
// - UTF-8 -> bytes: one byte per character or malformed part, each the
//   character's byte or '?', as the reference decoder says.
#include "core/cp1252.h"
#include "fuzz/fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kvor::core;
using kvor::fuzz::Require;

constexpr char32_t kMalformed = 0xFFFFFFFF;

// The code points of UTF-8 text; kMalformed for each maximal malformed part.
std::vector<char32_t> Decode(std::string_view s) {
    struct Lead {
        unsigned char first, last; // lead byte range
        std::size_t length;
        unsigned char low, high; // range of the second byte
    };
    static constexpr Lead kLeads[] = {
        {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
        {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
        {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
    };
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
        const unsigned char b = at(i);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        const Lead* lead = nullptr;
        for (const Lead& l : kLeads)
            if (b >= l.first && b <= l.last) lead = &l;
        if (!lead) {
            out.push_back(kMalformed);
            ++i;
            continue;
        }
        char32_t cp = b & (lead->length == 2 ? 0x1F : lead->length == 3 ? 0x0F : 0x07);
        std::size_t n = 1;
        for (; n < lead->length && i + n < s.size(); ++n) {
            const unsigned char c = at(i + n);
            const unsigned char lo = n == 1 ? lead->low : 0x80, hi = n == 1 ? lead->high : 0xBF;
            if (c < lo || c > hi) break;
            cp = cp << 6 | (c & 0x3F);
        }
        out.push_back(n == lead->length ? cp : kMalformed);
        i += n;
    }
    return out;
}

bool BytesMapBothWays() {
    for (int b = 0; b < 256; ++b)
        if (unicodeToCp1252(cp1252ToUnicode(static_cast<unsigned char>(b))) != b) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool bijection = BytesMapBothWays();
    Require(bijection, "every byte maps to its code point and back");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string utf8 = cp1252ToUtf8(bytes);
    const std::vector<char32_t> decoded = Decode(utf8);
    Require(decoded.size() == size, "one character per byte");
    for (std::size_t i = 0; i < size; ++i)
        Require(decoded[i] == cp1252ToUnicode(static_cast<unsigned char>(bytes[i])),
                "each byte's own character");
    Require(utf8ToCp1252(utf8) == bytes, "bytes -> UTF-8 -> bytes gives the bytes back");

    const std::string back = utf8ToCp1252(bytes);
    const std::vector<char32_t> reference = Decode(bytes);
    Require(back.size() == reference.size(), "one byte per character or malformed part");
    for (std::size_t i = 0; i < back.size(); ++i) {
        const int want = reference[i] == kMalformed ? -1 : unicodeToCp1252(reference[i]);
        Require(back[i] == (want < 0 ? '?' : static_cast<char>(want)),
                "each character's byte, or '?'");
    }
    return 0;
}
