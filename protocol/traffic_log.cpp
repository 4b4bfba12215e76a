#include "protocol/traffic_log.h"

#include "core/regular_file.h"
#include "link/serial_link.h"

#include <cstdio>

namespace kvor::protocol {

using namespace core;

namespace {

std::string Hex(const uint8_t* bytes, int size) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(size_t(size) * 3);
    for (int i = 0; i < size; ++i) {
        if (i) text += ' ';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::string BlockName(int argument) { return argument == 0 ? "PARA0" : "PARA1"; }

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
        return "X-FLASH write, page " + std::to_string(frame ? GetWord(frame, 3) : 0) + " offset " +
               std::to_string(argument);
    case CMD_BAUDRATE: return "baud-rate change to " + std::to_string(link::BaudRateOf(argument));
    default: return "command " + std::to_string(command);
    }
}

// Printable ASCII as it stands, anything else as '.', up to the first zero.
std::string FirmwareText(const uint8_t* bytes, int size) {
    std::string text;
    for (int i = 0; i < size && bytes[i]; ++i)
        text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? char(bytes[i]) : '.';
    return text;
}

} // namespace

std::string DescribeRequest(const uint8_t* frame) {
    return Describe(GetWord(frame, 1), GetWord(frame, 2), frame);
}

std::string TrafficLog::line(double seconds, Traffic kind, const uint8_t* bytes, int size) {
    std::string what;
    switch (kind) {
    case Traffic::FrameOut:
        lastCommand_ = GetWord(bytes, 1);
        lastArgument_ = GetWord(bytes, 2);
        what = DescribeRequest(bytes);
        break;
    case Traffic::FrameIn: {
        const uint16_t code = GetWord(bytes, 1);
        if (code == CMD_MEASURE)
            what = "measurement frame";
        else if (code == 18 || code == 19)
            what = "recorder frame";
        else if (lastCommand_ >= 0)
            what = "reply to " + Describe(lastCommand_, lastArgument_, nullptr);
        else
            what = "frame, reply code " + std::to_string(code);
        break;
    }
    case Traffic::RawIn:
        if (lastCommand_ == CMD_FIRMWARE)
            what = "firmware text \"" + FirmwareText(bytes, size) + "\"";
        else if (lastCommand_ == CMD_VIDEO_BLOCK)
            what = "video block, offset " + std::to_string(lastArgument_);
        else
            what = "raw bytes";
        break;
    case Traffic::SkippedIn: what = "no frame start: skipped"; break;
    }
    char time[32];
    std::snprintf(time, sizeof time, "%.6f", seconds);
    return std::string(time) + (kind == Traffic::FrameOut ? " TX " : " RX ") + Hex(bytes, size) +
           "  # " + what;
}

bool TraceFile::open(const std::string& path, Channel& channel, link::EventLoop& loop) {
    close();
    file_ = OpenRegularFile(path, OpenMode::Append);
    if (!file_) return false;
    channel_ = &channel;
    const double t0 = loop.timer();
    channel.setMonitor([this, &loop, t0](Traffic kind, const uint8_t* bytes, int size) {
        const std::string text = log_.line(loop.timer() - t0, kind, bytes, size) + "\n";
        std::fputs(text.c_str(), file_);
        std::fflush(file_);
    });
    return true;
}

void TraceFile::close() {
    if (channel_) channel_->setMonitor({});
    if (file_) std::fclose(file_);
    file_ = nullptr;
    channel_ = nullptr;
}

} // namespace kvor::protocol
