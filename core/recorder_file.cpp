// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/recorder_file.h"

#include "core/cp1252.h"
#include "core/regular_file.h"

#include <charconv>
#include <cstdint>

namespace kvor::core {

namespace {

// Numbers go into the file with a decimal point whatever the user's locale:
// std::to_chars never looks at it, whereas printf's "%f" follows LC_NUMERIC,
// which the toolkit sets from the environment ("0,010000" in German).

// Six decimal places, as "%f" writes them in the C locale: "0.010000".
std::string Fixed(double v) {
    char buf[512]; // room for the largest double in full
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return ec == std::errc() ? std::string(buf, end) : std::string("0.000000");
}

std::string Decimal(int32_t v) {
    char buf[16];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

const char* ColumnHeader(int mode) {
    switch (mode) {
    case 2: return "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\r\n";
    case 3: return "M-VAL[µm]\tM-VALUE\tEDGES\r\n";
    default: return "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[µm]\r\n";
    }
}

} // namespace

std::string RecorderHeader(int mode, const std::string& date, const std::string& time,
                           double increment, int samples, const ParameterBlock& para1) {
    std::string text;
    text += "Date:\t" + date + "\r\n";
    text += "Time:\t" + time + "\r\n";
    text += "Time-Increment[s]:\t" + Fixed(increment) + "\r\n";
    text += "Number of Samples:\t" + Decimal(samples) + "\r\n";
    text += "Offset-Value [µm]:\t" + Decimal(int32_t(Get32(para1, word::UmOffset))) + "\r\n";
    text += "Slope-Value [µm/pixel]:\t" +
            Fixed(double(float(Get32(para1, word::UmSlope)) / 1024.0f)) + "\r\n";
    text += ColumnHeader(mode);
    return text;
}

std::string RecorderSampleLine(const LiveValues& live) {
    return Decimal(int32_t(live.measValue)) + "\t" + Decimal(int32_t(live.leftEdge)) + "\t" +
           Decimal(int32_t(live.rightEdge)) + "\t" + Decimal(int32_t(live.edgeCount)) + "\t" +
           Decimal(int32_t(live.measValueUm)) + "\r\n";
}

bool RecorderFile::open(const std::string& path) {
    close();
    file_ = OpenRegularFile(path, OpenMode::Append);
    ok_ = file_ != nullptr;
    return ok_;
}

void RecorderFile::append(const std::string& utf8) {
    if (!file_) return;
    const std::string bytes = utf8ToCp1252(utf8);
    ok_ = ok_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() &&
          std::fflush(file_) == 0;
}

void RecorderFile::close() {
    if (file_) ok_ = std::fclose(file_) == 0 && ok_;
    file_ = nullptr;
}

} // namespace kvor::core
