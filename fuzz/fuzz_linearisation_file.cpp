// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a linearisation file, read for a value count the first two
// bytes choose (0 to 2099, around the table's 2048).
//
// Properties:
// - the result is 0 or one of the content errors (the file exists);
// - on an error no value is touched; on success none beyond the count;
// - whatever follows the line of the last value counted is not looked at:
//   the file with a line end and any bytes appended reads the same;
// - the values written one per line read back the same;
// - the table takes each value plus 32767 (mod 65536) and nothing beyond.
#include "core/linearisation_file.h"
#include "core/live_values.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_temp_file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace kvor::core;
using kvor::fuzz::FuzzInput;
using kvor::fuzz::Require;

const kvor::fuzz::TempFile kFile("kvor-fuzz-table.txt");

constexpr uint16_t kUntouched = 0xA5A5;
constexpr int kSpare = 4;

int Read(const std::string& text, int count, std::vector<uint16_t>& values) {
    values.assign(size_t(count + kSpare), kUntouched);
    return ReadLinearisationFile(kFile.write(text), count, values.data());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int count = in.word() % 2100;
    const std::string text = in.text(in.remaining());

    std::vector<uint16_t> values;
    const int result = Read(text, count, values);
    Require(result == 0 || result == LINFILE_BAD_VALUE || result == LINFILE_TOO_FEW ||
                result == LINFILE_TOO_LARGE,
            "an existing file reads or has a content error");
    const auto untouchedFrom = [&](int from) {
        return std::all_of(values.begin() + from, values.end(),
                           [](uint16_t v) { return v == kUntouched; });
    };
    if (result != 0) {
        Require(untouchedFrom(0), "an unreadable file touches no value");
        return 0;
    }
    Require(untouchedFrom(count), "no value beyond the count is touched");

    std::vector<uint16_t> again;
    Require(Read(text + "\n" + text, count, again) == 0 && again == values,
            "what follows the last value counted is not looked at");

    std::string canonical;
    for (int i = 0; i < count; ++i) canonical += std::to_string(values[size_t(i)]) + "\r\n";
    Require(Read(canonical, count, again) == 0 && again == values,
            "the values written one per line read back");

    LinearisationTable table;
    table.fill(kUntouched);
    FillLinearisationTable(values.data(), count, table);
    for (int i = 0; i < kLinearisationWords; ++i)
        Require(table[size_t(i)] == (i < count ? uint16_t(values[size_t(i)] + 32767) : kUntouched),
                "the table holds each value plus 32767, nothing beyond");
    return 0;
}
