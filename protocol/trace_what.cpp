// SPDX-License-Identifier: GPL-3.0-or-later
// The WHAT of a trace line: the request, or what came back to it, with the
// fields its bytes hold.
#include "core/parameter_sets.h"
#include "link/serial_link.h"
#include "protocol/traffic_log.h"

#include <algorithm>

namespace kvor::protocol {

using namespace core;

namespace {

std::string BlockName(int argument) { return argument == 0 ? "PARA0" : "PARA1"; }

// The request named by its command and argument; the page of an X-FLASH
// write is in the request's own bytes, when they are there.
std::string Describe(int command, int argument, const uint8_t* frame) {
    switch (command) {
    case CMD_DUMMY: return "dummy frame";
    case CMD_WRITE_RAM: return "write " + BlockName(argument) + " to RAM";
    case CMD_READ_RAM: return "read " + BlockName(argument) + " from RAM";
    case CMD_WRITE_EEPROM: return "write " + BlockName(argument) + " to EEPROM";
    case CMD_READ_EEPROM: return "read " + BlockName(argument) + " from EEPROM";
    case CMD_ECHO: return "echo check";
    case CMD_TEACH: return "teach";
    case CMD_FIRMWARE: return "firmware request";
    case CMD_MEASURE: return "measurement request";
    case CMD_VIDEO_BLOCK: return "video block request, offset " + std::to_string(argument);
    case CMD_HARDWARE: return "hardware request";
    case CMD_RESET_MAXMIN: return "max/min reset";
    case CMD_RECORDER: return "recorder request";
    case CMD_XFLASH_CLEAR: return "X-FLASH clear";
    case CMD_XFLASH_WRITE:
        return frame ? "X-FLASH write, page " + std::to_string(GetWord(frame, 3)) + " offset " +
                           std::to_string(argument)
                     : "X-FLASH write, offset " + std::to_string(argument);
    case CMD_BAUDRATE: return "baud-rate change to " + std::to_string(link::BaudRateOf(argument));
    default: return "command " + std::to_string(command);
    }
}

// The firmware text as the identification takes it, the first 72 bytes:
// printable ASCII as it stands, anything else as '.', up to the first zero.
constexpr int kFirmwareTextBytes = 72;
std::string FirmwareText(const uint8_t* bytes, int size) {
    std::string text;
    for (int i = 0; i < std::min(size, kFirmwareTextBytes) && bytes[i]; ++i)
        text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? char(bytes[i]) : '.';
    return text;
}

std::string Number(unsigned value) { return std::to_string(value); }

// Word k of what follows the reply code: the measurement and recorder
// frames' fields (frame word 2 + k).
uint16_t Field(const uint8_t* frame, int k) { return GetWord(frame, 2 + k); }
uint32_t Field32(const uint8_t* frame, int k) {
    return uint32_t(Field(frame, k)) | uint32_t(Field(frame, k + 1)) << 16;
}

// The fields of a measurement frame as the live values take them.
std::string Measurement(const uint8_t* f) {
    const uint16_t out = Field(f, 13);
    return "value " + Number(Field(f, 2)) + ", edges " + Number(Field(f, 0)) + "/" +
           Number(Field(f, 1)) + ", outputs " + (out == 1 || out == 3 ? "1" : "0") + "/" +
           (out == 2 || out == 3 ? "1" : "0") + ", " + Number(Field32(f, 3)) + " um, set-point " +
           Number(Field(f, 5)) + ", max/min " + Number(Field(f, 11)) + "/" + Number(Field(f, 12));
}

// A recorder frame's sample.
std::string RecorderSample(const uint8_t* f) {
    return "value " + Number(Field(f, 0)) + ", edges " + Number(Field(f, 1)) + "/" +
           Number(Field(f, 2)) + ", " + Number(Field32(f, 3)) + " um, " + Number(Field(f, 5)) +
           " edges";
}

// The items of a block in its data words (frame words 3..17), by their
// parameter-file keys and as the file writes them, as many as fit in
// `room` characters.
std::string BlockItems(const uint8_t* frame, bool cl, int block, size_t room) {
    ParameterBlock b;
    for (int k = 0; k < kBlockWords; ++k) b.word[k] = GetWord(frame, 3 + k);
    const BlockDef& def = BlockDefinition(cl ? Layout::CL : Layout::Standard, block == 0 ? 0 : 1);
    std::string text;
    for (int i = 0; i < def.count; ++i) {
        const ItemDef& item = def.items[i];
        const uint32_t v = GetItem(b, item);
        const std::string one =
            std::string(i ? " " : "") + item.key + "=" +
            (item.type == ItemType::Word ? std::to_string(v) : std::to_string(int32_t(v)));
        const bool last = i + 1 == def.count;
        if (text.size() + one.size() + (last ? 0 : 4) > room) return text + " ...";
        text += one;
    }
    return text;
}

// The hardware reply as the identification reads it.
std::string Hardware(const uint8_t* f) {
    const uint16_t code = GetWord(f, 1);
    if (code != CMD_HARDWARE) return "reply code " + Number(code) + ", not " + Number(CMD_HARDWARE);
    return "family " + Number(GetWord(f, 2)) + ", " + Number(GetWord(f, 6)) + " pixels, span " +
           Number(GetWord(f, 7)) + ", firmware " + Number(GetWord(f, 10)) + ", model " +
           Number(GetWord(f, 11)) + ", video " + Number(GetWord(f, 12) == 1024 ? 1024 : 256);
}

// The block a parameter reply holds, -1 for none.
int RepliedBlock(int command, int argument) {
    switch (command) {
    case CMD_WRITE_RAM:
    case CMD_READ_RAM:
    case CMD_WRITE_EEPROM:
    case CMD_READ_EEPROM: return argument == 0 ? 0 : 1;
    case CMD_TEACH: return 0;
    default: return -1;
    }
}

std::string WithRoom(std::string head, const uint8_t* frame, bool cl, int block) {
    head += ": ";
    const size_t room = kTraceWhatLimit > head.size() ? kTraceWhatLimit - head.size() : 0;
    return head + BlockItems(frame, cl, block, room);
}

std::string RequestWhat(const TrafficEntry& e) {
    if (e.size < kFrameSize) return "frame";
    const std::string name = DescribeRequest(e.bytes);
    const uint16_t command = GetWord(e.bytes, 1);
    if (command == CMD_WRITE_RAM || command == CMD_WRITE_EEPROM)
        return WithRoom(name, e.bytes, e.cl, GetWord(e.bytes, 2));
    return name;
}

std::string ReplyWhat(const TrafficEntry& e) {
    const uint16_t code = e.size >= kFrameSize ? GetWord(e.bytes, 1) : 0;
    if (e.size < kFrameSize) return "frame, reply code " + Number(code);
    if (code == CMD_MEASURE) return "measurement frame: " + Measurement(e.bytes);
    if (code == 18) return "recorder frame: " + RecorderSample(e.bytes);
    if (code == 19) return "recorder frame, triggered: " + RecorderSample(e.bytes);
    if (e.command < 0) return "frame, reply code " + Number(code);
    const std::string head = "reply to " + Describe(e.command, e.argument, nullptr);
    if (const int block = RepliedBlock(e.command, e.argument); block >= 0)
        return WithRoom(head, e.bytes, e.cl, block);
    switch (e.command) {
    case CMD_ECHO:
        return head +
               (GetWord(e.bytes, 0) == 0xAA || code == 0xAA ? ": echo mark" : ": no echo mark");
    case CMD_HARDWARE: return head + ": " + Hardware(e.bytes);
    case CMD_XFLASH_WRITE:
        return head + ": page " + Number(GetWord(e.bytes, 4)) + " offset " +
               Number(GetWord(e.bytes, 3)) + " written";
    default: return head;
    }
}

// The samples of a video block: where the lowest and the highest lie.
std::string Video(const TrafficEntry& e) {
    std::string text = "video block, offset " + Number(unsigned(e.argument));
    if (e.size != 128) return text + ": " + Number(unsigned(e.size)) + " bytes, not 128";
    int low = 0, high = 0;
    for (int i = 1; i < 64; ++i) {
        if (GetWord(e.bytes, i) < GetWord(e.bytes, low)) low = i;
        if (GetWord(e.bytes, i) > GetWord(e.bytes, high)) high = i;
    }
    return text + ": min " + Number(GetWord(e.bytes, low)) + " at " +
           Number(unsigned(e.argument + low)) + ", max " + Number(GetWord(e.bytes, high)) + " at " +
           Number(unsigned(e.argument + high));
}

} // namespace

std::string DescribeRequest(const uint8_t* frame) {
    return Describe(GetWord(frame, 1), GetWord(frame, 2), frame);
}

std::string TraceWhat(const TrafficEntry& e) {
    switch (e.kind) {
    case Traffic::FrameOut: return RequestWhat(e);
    case Traffic::FrameIn: return ReplyWhat(e);
    case Traffic::RawIn:
        if (e.command == CMD_FIRMWARE)
            return "firmware text \"" + FirmwareText(e.bytes, e.size) + "\"";
        if (e.command == CMD_VIDEO_BLOCK) return Video(e);
        return "raw bytes";
    case Traffic::SkippedIn: return std::string(kTraceSkippedWhat);
    }
    return {};
}

} // namespace kvor::protocol
