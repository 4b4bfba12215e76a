// Linearisation table transfer: a table read from a text file goes into the
// sensor's X-FLASH (pages 2 to 9, or 2 to 5 for model code 400) in frames of
// eight words, with the progress as a growing bar on the bar graph.
#pragma once

#include <cstdint>
#include <string>

// Reader of a linearisation file: a text file with one unsigned 16-bit
// decimal value per line. Blanks and tabs around a value, blank lines, CRLF
// (or CR) line ends and a UTF-8 byte-order mark are accepted. Reading stops
// once `count` values are in: whatever follows is not looked at. A line with
// anything but one value (a sign, a fraction, a second number, text), a value
// above 65535, fewer than `count` values, or values that are not all within
// the first kLinFileMaxBytes bytes make the file unreadable.
// Result 0 with values[0 .. count-1] filled, or a negative LinFileError;
// `values` is not touched on an error.
enum LinFileError {
    LINFILE_CANNOT_OPEN = -1,
    LINFILE_BAD_VALUE = -2, // not a single decimal value, or above 65535
    LINFILE_TOO_FEW = -3,   // the file ends before `count` values
    LINFILE_TOO_LARGE = -4, // `count` values are not within the first kLinFileMaxBytes
};
constexpr long kLinFileMaxBytes = 1L << 20;
int ReadLinearisationFile(const std::string& path, int count, uint16_t* values);

// Asks for the linearisation file and fills the table from it: each entry is
// the file's value plus 32767, modulo 65536. Result 0 when the table was
// filled, 1 when no file was chosen, a negative LinFileError when the file
// cannot be read (the table is then unchanged).
int ReadLinDataFromFile();
// Erases the X-FLASH; 1 when acknowledged, 0 on time-out.
int ClearXFLASH();
// Writes the eight table words at `offset` (0, 8, .. 248) of `page` (2..9),
// waits for the acknowledgement and shows the progress.
void WriteXFLASH(int offset, int page);

// Calib page: the write button runs the whole sequence; the read button only
// prepares the bar graph.
int CC_WriteXFLASH(int panel, int control, int event);
int CC_ReadXFLASH(int panel, int control, int event);

void RegisterLinearisationHandlers();
