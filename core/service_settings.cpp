// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/service_settings.h"

#include "core/ini.h"
#include "core/regular_file.h"

#include <cctype>
#include <cstddef>
#include <system_error>
#include <vector>

namespace kvor::core {

namespace fs = std::filesystem;

namespace {

// A hand-written settings file is a few lines; anything larger is no such file.
constexpr std::size_t kMaxServiceFileSize = 256 * 1024;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool IsGeneral(std::string_view name) {
    constexpr std::string_view kGeneral = "general";
    if (name.size() != kGeneral.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kGeneral[i]) return false;
    return true;
}

// One line of the text with its own line end (none on an unterminated last line).
struct Line {
    std::string text, end;
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back({std::string(text.substr(start)), ""});
            break;
        }
        std::size_t contentEnd = nl;
        if (contentEnd > start && text[contentEnd - 1] == '\r') --contentEnd;
        lines.push_back({std::string(text.substr(start, contentEnd - start)),
                         std::string(text.substr(contentEnd, nl + 1 - contentEnd))});
        start = nl + 1;
    }
    return lines;
}

} // namespace

std::string WithGeneralSetting(std::string_view text, std::string_view key,
                               std::string_view value) {
    std::vector<Line> lines = SplitLines(text);
    std::string lineEnd = "\n";
    for (const Line& l : lines)
        if (!l.end.empty()) {
            lineEnd = l.end;
            break;
        }
    const std::string item = std::string(key) + "=" + std::string(value);

    // Qt reads the lines above the first section header and every [General]
    // section as one group, a later line of a key over an earlier one: every
    // line of the key there takes the value. A new line goes at the end of
    // the first [General] section, else below the lines above the first
    // header.
    enum class Part { Top, General, Other } part = Part::Top;
    long lastTop = -1, generalEnd = -1; // where a new line would follow
    bool sawGeneral = false, inFirstGeneral = false, found = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view t = Trim(lines[i].text);
        if (!t.empty() && t.front() == '[') {
            const std::size_t close = t.rfind(']');
            const std::string_view name = Trim(
                t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            part = IsGeneral(name) ? Part::General : Part::Other;
            inFirstGeneral = part == Part::General && !sawGeneral;
            if (inFirstGeneral) {
                sawGeneral = true;
                generalEnd = long(i);
            }
            continue;
        }
        if (part == Part::Other || t.empty()) continue;
        if (part == Part::Top) lastTop = long(i);
        if (inFirstGeneral) generalEnd = long(i);
        const std::size_t eq = t.find('=');
        if (eq != std::string_view::npos && Trim(t.substr(0, eq)) == key) {
            lines[i].text = item;
            found = true;
        }
    }
    if (!found) {
        const long after = sawGeneral ? generalEnd : lastTop;
        if (after >= 0) {
            Line& above = lines[std::size_t(after)];
            if (above.end.empty()) above.end = lineEnd;
            lines.insert(lines.begin() + after + 1, Line{item, lineEnd});
        } else {
            std::vector<Line> head{{"[General]", lineEnd}, {item, lineEnd}};
            if (!lines.empty()) head.push_back({"", lineEnd});
            lines.insert(lines.begin(), head.begin(), head.end());
        }
    }
    std::string out;
    for (const Line& l : lines) out += l.text + l.end;
    return out;
}

int WriteGeneralSetting(const fs::path& file, std::string_view key, std::string_view value) {
    try {
        fs::path target = file;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(file, ec))) {
            const fs::path real = fs::canonical(file, ec);
            if (!ec) target = real;
        }
        std::string bytes;
        switch (KindOfPath(target)) {
        case PathKind::Other: return -1;
        case PathKind::RegularFile:
            if (ReadRegularFile(target, kMaxServiceFileSize + 1, bytes) < 0 ||
                bytes.size() > kMaxServiceFileSize)
                return -1;
            break;
        case PathKind::Missing:
            if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
            break;
        }
        return ReplaceFile(target, WithGeneralSetting(bytes, key, value));
    } catch (...) {
        return -1;
    }
}

} // namespace kvor::core
