// SPDX-License-Identifier: GPL-3.0-or-later
// 36-byte frames of big-endian 16-bit words and the command codes.
//
// Command frame (PC to sensor): word 0 sync 85, word 1 command, word 2
// argument, words 3..17 data words 0..14 (payload words 0..14).
// Response frame (sensor to PC): word 1 is the reply code and decides the
// kind; the other words are unpacked into the payload record by kind.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvor::core {

constexpr int kFrameSize = 36;
constexpr int kBufferSize = 4096;
constexpr uint16_t kSyncWord = 85;
constexpr int kPayloadWords = 16;
constexpr int kDataWords = 15;

// Command codes.
enum Command : uint16_t {
    CMD_DUMMY = 0,
    CMD_WRITE_RAM = 1,
    CMD_READ_RAM = 2,
    CMD_WRITE_EEPROM = 3,
    CMD_READ_EEPROM = 4,
    CMD_ECHO = 5,
    CMD_TEACH = 6,
    CMD_FIRMWARE = 7,
    CMD_MEASURE = 8,
    CMD_VIDEO_BLOCK = 9,
    CMD_HARDWARE = 10,
    CMD_RESET_MAXMIN = 11,
    CMD_RECORDER = 18,
    CMD_XFLASH_CLEAR = 101,
    CMD_XFLASH_WRITE = 102,
    CMD_BAUDRATE = 190,
};

// Kind of the last frame received. 0: none yet (never produced by parsing).
enum ReplyKind : int {
    REPLY_NONE = 0,
    REPLY_PARAMETER = 1,
    REPLY_MEASUREMENT = 8,
    REPLY_RECORDER = 18,
};

// The payload record: words 0..14 are the data words of the next command
// frame; every received frame is unpacked into it as well.
struct PayloadRecord {
    uint16_t word[kPayloadWords] = {};
};

// Big-endian word access on a byte buffer.
inline uint16_t GetWord(const uint8_t* buf, int word) {
    return uint16_t((buf[2 * word] << 8) | buf[2 * word + 1]);
}
inline void PutWord(uint8_t* buf, int word, uint16_t value) {
    buf[2 * word] = uint8_t(value >> 8);
    buf[2 * word + 1] = uint8_t(value & 0xFF);
}

// Writes a command frame into frame[0..35]: sync, command, argument and
// payload words 0..14 as data words 0..14.
void BuildCommandFrame(const PayloadRecord& payload, int command, int argument, uint8_t* frame);

// Classifies frame[0..35] by its reply code and unpacks it into the payload
// record. Result: REPLY_RECORDER (code 18 or 19), REPLY_MEASUREMENT (code 8)
// or REPLY_PARAMETER (anything else; payload word 15 unchanged).
int ParseResponseFrame(const uint8_t* frame, PayloadRecord& payload);

} // namespace kvor::core
