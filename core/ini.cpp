// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ini.h"

#include "core/regular_file.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <system_error>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kvor::core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The form under which names are compared: trimmed, ASCII letters in lower case.
std::string fold(std::string_view name) {
    name = trim(name);
    std::string folded(name);
    for (char& c : folded) c = lowerAscii(c);
    return folded;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Piece number of a continuation key ("<base> Line0002"), or 0 when the key
// is not of that form. `base` is set to the trimmed base key. Numbers too
// long to be real are reported as 1, a number no continuation ever has.
unsigned long continuationNumber(std::string_view key, std::string_view& base) {
    key = trim(key);
    std::size_t digits = 0;
    while (digits < key.size() && key[key.size() - 1 - digits] >= '0' &&
           key[key.size() - 1 - digits] <= '9')
        ++digits;
    constexpr std::string_view kWord = "line";
    if (digits < 4 || key.size() < digits + kWord.size() + 2) return 0;
    const std::size_t wordAt = key.size() - digits - kWord.size();
    for (std::size_t i = 0; i < kWord.size(); ++i) {
        if (lowerAscii(key[wordAt + i]) != kWord[i]) return 0;
    }
    if (!isBlank(key[wordAt - 1])) return 0;
    base = trim(key.substr(0, wordAt));
    if (digits > 9) return 1;
    unsigned long number = 0;
    for (const char c : key.substr(key.size() - digits))
        number = number * 10 + static_cast<unsigned long>(c - '0');
    return number == 0 ? 1 : number;
}

bool isContinuationKey(std::string_view key) {
    std::string_view base;
    return continuationNumber(key, base) != 0;
}

bool isValidSectionName(std::string_view name) { return !hasLineBreak(name); }

bool isValidKey(std::string_view key) {
    key = trim(key);
    return !key.empty() && !hasLineBreak(key) && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';' && key.front() != '#' &&
           !isContinuationKey(key);
}

// The value of an item line, already trimmed: quoted when it starts with a
// double quote and holds another one; then everything between the first and
// the last quote.
std::pair<std::string_view, bool> splitValue(std::string_view text) {
    if (!text.empty() && text.front() == '"') {
        const std::size_t last = text.rfind('"');
        if (last > 0) return {text.substr(1, last - 1), true};
    }
    return {text, false};
}

bool parseInteger(std::string_view text, long long& value) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return false;
    }
    if (text.empty()) return false;
    long long parsed = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    if (ec != std::errc() || ptr != end) return false;
    value = parsed;
    return true;
}

std::string pieceKey(const std::string& key, std::size_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return key + " Line" + digits;
}

void appendItemLine(std::string& out, std::string_view key, std::string_view value, bool quoted) {
    out += key;
    out += " = ";
    if (quoted) out += '"';
    out += value;
    if (quoted) out += '"';
    out += kLineEnd;
}

// The file a write replaces: the one a symbolic link names, not the link.
fs::path WriteTarget(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        fs::path real = fs::canonical(path, ec);
        if (!ec) return real;
    }
    return path;
}

// Replaces the file at `target` by `bytes` so that at every moment the file
// is either complete old or complete new. The platform-specific part of the
// INI layer is this function only.
#if defined(__unix__) || defined(__APPLE__)

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the rename itself durable. A failure here does not undo the write.
void syncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The temporary file of a write by process `pid`: ".NAME.tmpPID-N" beside
// the file NAME. A write that is cut short (the process killed) leaves it.
std::string TemporaryName(const std::string& name, long pid, int attempt) {
    return "." + name + ".tmp" + std::to_string(pid) + "-" + std::to_string(attempt);
}

// The process of a temporary file of `name`, or 0 when `entry` is no such
// file name.
long TemporaryOwner(std::string_view entry, std::string_view name) {
    const std::string prefix = "." + std::string(name) + ".tmp";
    if (entry.substr(0, prefix.size()) != prefix) return 0;
    entry.remove_prefix(prefix.size());
    const std::size_t dash = entry.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == entry.size()) return 0;
    const std::string_view pidText = entry.substr(0, dash), attempt = entry.substr(dash + 1);
    const auto digitsOnly = [](std::string_view t) {
        return t.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digitsOnly(pidText) || !digitsOnly(attempt) || pidText.front() == '0') return 0;
    long pid = 0;
    const auto [ptr, ec] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    return ec == std::errc() && ptr == pidText.data() + pidText.size() && pid > 0 ? pid : 0;
}

// True while the process runs (or cannot be told apart from a running one:
// it belongs to another user).
bool ProcessRuns(long pid) {
    if (pid <= 0 || pid != long(pid_t(pid))) return true;
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

int replaceFile(const fs::path& target, std::string_view bytes) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // Only a regular file is replaced: the rename would put a file in the
    // place of a named pipe or a device, and fails on a folder anyway.
    if (exists && !S_ISREG(old.st_mode)) return -1;
    const bool keepMode = exists;
    // A read-only file is not replaced, although the rename below would
    // replace it (renaming asks only the folder). Root passes every access()
    // check, so a file without any write permission bit counts as read-only
    // for every user.
    if (keepMode && ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) return -1;

    int fd = -1;
    fs::path temp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir / TemporaryName(target.filename().string(), ::getpid(), attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return -1;
    }
    if (fd < 0) return -1;

    // The new file takes the old one's owner and group where this user may
    // give them (root may; anyone else gets the file as their own, as with
    // any file they make), then its permission bits.
    if (keepMode && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // not allowed: the file stays this user's
    }
    bool ok = (!keepMode || ::fchmod(fd, old.st_mode & 0777) == 0) && writeAll(fd, bytes) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return -1;
    }
    syncDirectory(dir);
    return 0;
}

#else

// Without POSIX: std streams and std::filesystem::rename (MoveFileEx with
// replace on Windows). The data is flushed to the system but not forced to
// the disk.
int replaceFile(const fs::path& target, std::string_view bytes) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::path temp;
    for (unsigned n = 0;; ++n) {
        temp = dir / ("." + target.filename().string() + ".tmp" + std::to_string(n));
        if (!fs::exists(temp, ec)) break;
    }

    const PathKind kind = KindOfPath(target);
    if (kind == PathKind::Other) return -1; // only a regular file is replaced

    constexpr fs::perms kAnyWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (kind == PathKind::RegularFile &&
        (fs::status(target, ec).permissions() & kAnyWrite) == fs::perms::none)
        return -1; // read-only: not replaced

    bool ok = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out.is_open()) return -1;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        out.close();
        ok = !out.fail();
    }
    if (ok && fs::is_regular_file(target, ec))
        fs::permissions(temp, fs::status(target, ec).permissions() & fs::perms::all, ec);
    if (ok) {
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(temp, ec);
        return -1;
    }
    return 0;
}

#endif

} // namespace

int ReplaceFile(const fs::path& target, std::string_view bytes) {
    return replaceFile(target, bytes);
}

void IniFile::clear() {
    sections_.clear();
    sectionIndex_.clear();
}

std::size_t IniFile::sectionFor(std::string_view name) {
    const auto [it, added] = sectionIndex_.try_emplace(fold(name), sections_.size());
    if (added) sections_.push_back(Section{std::string(trim(name)), {}, {}});
    return it->second;
}

const IniFile::Item* IniFile::find(std::string_view section, std::string_view key) const {
    const auto s = sectionIndex_.find(fold(section));
    if (s == sectionIndex_.end()) return nullptr;
    const Section& sec = sections_[s->second];
    const auto i = sec.index.find(fold(key));
    return i == sec.index.end() ? nullptr : &sec.items[i->second];
}

bool IniFile::put(std::string_view section, std::string_view key, std::string value, bool quoted) {
    if (!isValidSectionName(section) || !isValidKey(key)) return false;
    try {
        Section& sec = sections_[sectionFor(section)];
        const auto [it, added] = sec.index.try_emplace(fold(key), sec.items.size());
        if (added) {
            sec.items.push_back(Item{std::string(trim(key)), std::move(value), quoted});
        } else {
            sec.items[it->second].value = std::move(value);
            sec.items[it->second].quoted = quoted;
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool IniFile::putInt(std::string_view section, std::string_view key, long long value) {
    try {
        // std::to_chars, like std::from_chars in getInt, never follows the
        // user's locale: no digit grouping, the same text everywhere.
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        if (ec != std::errc()) return false;
        return put(section, key, std::string(digits, end), false);
    } catch (...) {
        return false;
    }
}

bool IniFile::putString(std::string_view section, std::string_view key, std::string_view text) {
    try {
        std::string value(text);
        for (char& c : value) {
            if (c == '\r' || c == '\n') c = ' ';
        }
        return put(section, key, std::move(value), true);
    } catch (...) {
        return false;
    }
}

bool IniFile::getInt(std::string_view section, std::string_view key, long long& value) const {
    try {
        const Item* item = find(section, key);
        return item != nullptr && parseInteger(item->value, value);
    } catch (...) {
        return false;
    }
}

bool IniFile::getString(std::string_view section, std::string_view key, std::string& out,
                        std::size_t bufferSize) const {
    try {
        const Item* item = find(section, key);
        if (item == nullptr) return false;
        const std::size_t room = bufferSize == 0 ? 0 : bufferSize - 1;
        out.assign(item->value, 0, room);
        return true;
    } catch (...) {
        return false;
    }
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> names;
    try {
        for (const Section& s : sections_) names.push_back(s.name);
    } catch (...) {
        names.clear();
    }
    return names;
}

std::vector<std::string> IniFile::items(std::string_view section) const {
    std::vector<std::string> keys;
    try {
        const auto s = sectionIndex_.find(fold(section));
        if (s == sectionIndex_.end()) return keys;
        for (const Item& item : sections_[s->second].items) keys.push_back(item.key);
    } catch (...) {
        keys.clear();
    }
    return keys;
}

std::string IniFile::toText() const {
    std::string out;
    try {
        for (std::size_t s = 0; s < sections_.size(); ++s) {
            if (s > 0) out += kLineEnd;
            out += '[';
            out += sections_[s].name;
            out += ']';
            out += kLineEnd;
            for (const Item& item : sections_[s].items) {
                const std::string_view value = item.value;
                if (value.size() <= kLineWidth) {
                    appendItemLine(out, item.key, value, item.quoted);
                    continue;
                }
                // Long values always go out quoted, so that blanks at the
                // piece boundaries survive the trimming of the reader.
                appendItemLine(out, item.key, value.substr(0, kLineWidth), true);
                for (std::size_t at = kLineWidth, n = 2; at < value.size(); at += kLineWidth, ++n)
                    appendItemLine(out, pieceKey(item.key, n), value.substr(at, kLineWidth), true);
            }
        }
    } catch (...) {
        out.clear();
    }
    return out;
}

void IniFile::parse(std::string_view bytes) {
    clear();
    try {
        if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());

        bool inSection = false;
        std::size_t current = 0;
        // The item that continuation lines extend: its folded key, the number
        // the next piece must carry (0: no item to extend), and where it is
        // (no section for an ignored duplicate, whose pieces are dropped too).
        std::string continued;
        unsigned long nextPiece = 0;
        constexpr std::size_t kDropped = SIZE_MAX;
        std::size_t pieceSection = kDropped;
        std::size_t pieceItem = 0;

        while (!bytes.empty()) {
            const std::size_t eol = bytes.find_first_of("\r\n");
            const std::string_view line = trim(bytes.substr(0, eol));
            if (eol == std::string_view::npos) {
                bytes = {};
            } else {
                const bool crlf =
                    bytes[eol] == '\r' && eol + 1 < bytes.size() && bytes[eol + 1] == '\n';
                bytes.remove_prefix(eol + (crlf ? 2 : 1));
            }

            if (line.empty() || line.front() == ';' || line.front() == '#') continue;
            if (line.front() == '[') {
                nextPiece = 0;
                const std::size_t close = line.rfind(']');
                inSection = close != std::string_view::npos;
                if (inSection) current = sectionFor(line.substr(1, close - 1));
                continue;
            }
            const std::size_t eq = line.find('=');
            if (eq == std::string_view::npos) continue;
            const std::string_view key = trim(line.substr(0, eq));
            if (key.empty()) continue;
            const auto [value, quoted] = splitValue(trim(line.substr(eq + 1)));

            std::string_view base;
            if (const unsigned long piece = continuationNumber(key, base); piece != 0) {
                if (nextPiece != 0 && piece == nextPiece && fold(base) == continued) {
                    if (pieceSection != kDropped) {
                        // Continued values are written in quotes: the whole is
                        // a string, even when its first line was not quoted.
                        Item& item = sections_[pieceSection].items[pieceItem];
                        item.value += value;
                        item.quoted = true;
                    }
                    ++nextPiece;
                } else {
                    nextPiece = 0;
                }
                continue;
            }
            if (!inSection) continue; // before the first section or under a damaged header

            Section& sec = sections_[current];
            std::string folded = fold(key);
            const auto [it, added] = sec.index.try_emplace(folded, sec.items.size());
            if (added) sec.items.push_back(Item{std::string(key), std::string(value), quoted});
            pieceSection = added ? current : kDropped;
            pieceItem = it->second;
            continued = std::move(folded);
            nextPiece = 2;
        }
    } catch (...) {
        clear();
    }
}

int IniFile::readFromFile(const fs::path& path) {
    clear();
    try {
        // One byte beyond the cap tells a file that is too large.
        std::string bytes;
        const int result = ReadRegularFile(path, kMaxFileSize + 1, bytes);
        if (result < 0) return result == REGULAR_FILE_CANNOT_OPEN ? -1 : -2;
        if (bytes.size() > kMaxFileSize) return -3;
        parse(bytes);
        return 0;
    } catch (...) {
        clear();
        return -2;
    }
}

int IniFile::writeToFile(const fs::path& path) const {
    try {
        return replaceFile(WriteTarget(path), toText());
    } catch (...) {
        return -1;
    }
}

TemporaryFile TemporaryBeside(const fs::path& path) {
    TemporaryFile t;
    t.target = WriteTarget(path);
    const fs::path dir = t.target.has_parent_path() ? t.target.parent_path() : fs::path(".");
    const std::string name = t.target.filename().string();
#if defined(__unix__) || defined(__APPLE__)
    // A number no write of writeToFile takes first.
    t.temporary = dir / TemporaryName(name, long(::getpid()), 1000);
#else
    t.temporary = dir / ("." + name + ".part");
#endif
    return t;
}

void RemoveStaleTemporaries(const fs::path& path) {
#if defined(__unix__) || defined(__APPLE__)
    try {
        const fs::path target = WriteTarget(path);
        const std::string name = target.filename().string();
        const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const long pid = TemporaryOwner(it->path().filename().string(), name);
            if (pid == 0 || pid == long(::getpid()) || ProcessRuns(pid)) continue;
            // Only a file this program could have made: never a folder or a
            // link of that name.
            std::error_code kindError;
            if (fs::is_regular_file(fs::symlink_status(it->path(), kindError)))
                fs::remove(it->path(), kindError);
        }
    } catch (...) {
        // nothing removed: the next start tries again
    }
#else
    (void)path; // the temporary names carry no process here
#endif
}

} // namespace kvor::core
