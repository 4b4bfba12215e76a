// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1252 <-> Unicode.
//
// The settings, parameter and recorder files are single-byte Windows-1252
// text ("µ" is the byte 0xB5); the user interface works in Unicode. Every byte
// has a code point: 0x00-0x7F and 0xA0-0xFF are the same numbers in Unicode,
// 0x80-0x9F are the Windows-1252 characters ("€" for 0x80, ...), and the five
// bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map
// to the C1 control code points of the same number. So bytes -> Unicode ->
// bytes gives back every byte unchanged. Characters that have no byte become
// '?'.
#pragma once

#include <string>
#include <string_view>

namespace kvor::core {

// The code point of one Windows-1252 byte.
char32_t cp1252ToUnicode(unsigned char byte);

// The byte (0 to 255) of a code point, or -1 when Windows-1252 has none.
int unicodeToCp1252(char32_t codePoint);

// Windows-1252 bytes to UTF-8.
std::string cp1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252 bytes. A character without a byte becomes '?', and so
// does each malformed UTF-8 sequence (one '?' per longest malformed run that
// starts like a valid sequence, as Unicode recommends for U+FFFD).
std::string utf8ToCp1252(std::string_view utf8);

} // namespace kvor::core
