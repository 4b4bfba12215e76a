// SPDX-License-Identifier: GPL-3.0-or-later
// Linearisation files: a text file with one unsigned 16-bit decimal value per
// line, the table that goes into the sensor's X-FLASH.
#pragma once

#include "core/live_values.h"

#include <cstdint>
#include <string>

namespace kvor::core {

// Reader of a linearisation file. Blanks and tabs around a value, blank
// lines, CRLF (or CR) line ends and a UTF-8 byte-order mark are accepted.
// Reading stops once `count` values are in: whatever follows is not read as
// values, only its lines that are not blank are counted into `*ignored`
// (when given). A line with anything but one value (a sign, a fraction, a second
// number, text), a value above 65535, fewer than `count` values, or values
// that are not all within the first kLinFileMaxBytes bytes make the file
// unreadable, and so does anything but a regular file (a named pipe is
// refused at once, never waited on). Result 0 with values[0 .. count-1] filled, or a negative
// LinFileError; `values` is not touched on an error.
enum LinFileError {
    LINFILE_CANNOT_OPEN = -1,
    LINFILE_BAD_VALUE = -2, // not a single decimal value, or above 65535
    LINFILE_TOO_FEW = -3,   // the file ends before `count` values
    LINFILE_TOO_LARGE = -4, // `count` values are not within the first kLinFileMaxBytes
};
constexpr long kLinFileMaxBytes = 1L << 20;
int ReadLinearisationFile(const std::string& path, int count, uint16_t* values,
                          int* ignored = nullptr);

// Values of a linearisation file into the table: each entry is the file's
// value plus 32767, modulo 65536. Entries from `count` on keep what they held.
void FillLinearisationTable(const uint16_t* values, int count, LinearisationTable& table);

} // namespace kvor::core
