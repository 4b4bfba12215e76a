// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/linearisation_file.h"

#include "core/regular_file.h"

#include <algorithm>
#include <vector>

namespace kvor::core {

namespace {

// Turns text with one decimal number per line into 16-bit values, then into table words with a
// fixed offset. The reader loads the text, passes it line by line to ParseLine and gathers the
// results in a local vector. FillLinearisationTable is a separate step, for use after the reader
// has returned 0, since an error leaves the caller's array unfilled.
constexpr uint16_t kTableBias = 0x7FFF;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One line without its line end: blank (true, *has = false), one value
// (true, *has = true), or anything else (false).
bool ParseLine(const char* begin, const char* end, bool* has, uint16_t* value) {
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
    *has = begin < end;
    if (!*has) return true;
    uint32_t v = 0;
    for (const char* p = begin; p < end; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + uint32_t(*p - '0');
        // Checked after each digit, so v never exceeds 655359 and a long digit run cannot wrap;
        // leading zeros pass.
        if (v > 0xFFFF) return false;
    }
    *value = uint16_t(v);
    return true;
}

} // namespace

int ReadLinearisationFile(const std::string& path, int count, uint16_t* values, int* ignored) {
    // One byte beyond the limit tells whether the file goes on.
    std::string text;
    if (ReadRegularFile(path, size_t(kLinFileMaxBytes) + 1, text) != 0) return LINFILE_CANNOT_OPEN;
    const bool cut = text.size() > size_t(kLinFileMaxBytes);
    if (cut) text.resize(size_t(kLinFileMaxBytes));

    size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::vector<uint16_t> got;
    got.reserve(size_t(count));
    while (int(got.size()) < count) {
        if (pos >= text.size()) return cut ? LINFILE_TOO_LARGE : LINFILE_TOO_FEW;
        size_t eol = text.find_first_of("\r\n", pos);
        // In a cut text the last number may be incomplete: "12" could be the start of "123".
        if (eol == std::string::npos) {
            // The last line we have: complete only when the file ends here.
            if (cut) return LINFILE_TOO_LARGE;
            eol = text.size();
        }
        bool has = false;
        uint16_t v = 0;
        if (!ParseLine(text.data() + pos, text.data() + eol, &has, &v)) return LINFILE_BAD_VALUE;
        if (has) got.push_back(v);
        // CR LF leaves an empty line between its two bytes, which ParseLine reports as blank.
        pos = eol + 1;
    }
    std::copy(got.begin(), got.end(), values);
    if (ignored) {
        *ignored = 0;
        // In a cut file, lines beyond the limit are not counted.
        for (; pos < text.size(); ++pos) {
            const size_t eol = std::min(text.find_first_of("\r\n", pos), text.size());
            *ignored +=
                std::any_of(text.begin() + std::ptrdiff_t(pos), text.begin() + std::ptrdiff_t(eol),
                            [](char c) { return !IsBlank(c); });
            pos = eol;
        }
    }
    return 0;
}

void FillLinearisationTable(const uint16_t* values, int count, LinearisationTable& table) {
    // The cast wraps: 0 becomes 32767, 32769 becomes 0.
    for (int i = 0; i < count && i < kLinearisationWords; ++i)
        table[size_t(i)] = uint16_t(values[i] + kTableBias);
}

} // namespace kvor::core
