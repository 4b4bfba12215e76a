#include "core/recorder_file.h"

#include "core/cp1252.h"

namespace kvor::core {

namespace {

std::string Format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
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
    text += "Time-Increment[s]:\t" + Format("%f", increment) + "\r\n";
    text += "Number of Samples:\t" + std::to_string(samples) + "\r\n";
    text += "Offset-Value [µm]:\t" + std::to_string(int32_t(Get32(para1, word::UmOffset))) + "\r\n";
    text += "Slope-Value [µm/pixel]:\t" +
            Format("%f", double(float(Get32(para1, word::UmSlope)) / 1024.0f)) + "\r\n";
    text += ColumnHeader(mode);
    return text;
}

std::string RecorderSampleLine(const LiveValues& live) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d\t%d\t%d\t%d\t%d\r\n", int(live.measValue),
                  int(live.leftEdge), int(live.rightEdge), int(live.edgeCount),
                  int(int32_t(live.measValueUm)));
    return buf;
}

bool RecorderFile::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "ab");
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
