// SPDX-License-Identifier: GPL-3.0-or-later
// The fuzz input read front to back as a little script: bytes, words and
// byte runs, in the order the target asks for them. Past the end every read
// gives zeros (an empty run), so any input is a complete script and a seed
// file can be written by hand from the reads in order (fuzz/make_seeds.py).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace kvor::fuzz {

class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::size_t remaining() const { return size_ - pos_; }

    uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
    bool flag() { return byte() & 1; }
    // Big-endian, as on the line.
    uint16_t word() {
        const uint16_t high = byte();
        return uint16_t(high << 8 | byte());
    }
    // The next n bytes, or fewer at the end.
    std::vector<uint8_t> bytes(std::size_t n) {
        n = std::min(n, remaining());
        std::vector<uint8_t> out(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return out;
    }
    std::string text(std::size_t n) {
        const std::vector<uint8_t> b = bytes(n);
        return std::string(b.begin(), b.end());
    }
    std::vector<uint8_t> rest() { return bytes(remaining()); }

  private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A property that does not hold is a finding: it ends the run like a crash.
inline void Require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property violated: %s\n", property);
    std::abort();
}

// Splits bytes at every NUL into the pieces between them (empty ones too).
inline std::vector<std::string> SplitAtNul(std::span<const uint8_t> bytes) {
    std::vector<std::string> out(1);
    for (const uint8_t b : bytes) {
        if (b == 0)
            out.emplace_back();
        else
            out.back() += char(b);
    }
    return out;
}

} // namespace kvor::fuzz
