// SPDX-License-Identifier: GPL-3.0-or-later
// The INI reader/writer of the settings file and the parameter files.
//
// An IniFile is a whole file in memory: sections in order, each holding items
// (key, value) in order. Nothing is ever sorted: sections and items stay where
// they were first written, and replacing an item keeps its place (and the
// spelling of its key). Values are byte strings, already Windows-1252 (see
// cp1252.h); no function here interprets characters beyond ASCII.
//
// Names. Section and key names are matched without regard to ASCII letter
// case and to surrounding blanks (space, tab): "BAUDRATE" is found as
// " Baudrate". Bytes above 0x7F are compared as they are.
//
// Written form. Windows line ends (CR LF); a blank line between sections:
//
//     [CONNECTION]
//     COM Port = 1
//     IP History 0 = "192.168.3.100"
//
//     [HARDWAREINFO]
//     Hardware-Type = 1
//
// One blank on each side of '='; integers in decimal, the same whatever the
// user's locale (no grouping; reading accepts what is written); strings in double
// quotes, with no escaping: on reading, a quoted value is everything between
// the first and the last double quote of its line, so quotes inside a value
// survive. A file without sections is empty (zero bytes).
//
// Long values. A value of more than 80 bytes is written in 80-byte pieces, each
// in double quotes: the first on the key's own line, the following ones on
// lines whose key is the item's key, a blank, "Line" and the piece number in
// four digits, counted from 2:
//
//     Address = "<bytes 0 to 79>"
//     Address Line0002 = "<bytes 80 to 159>"
//     Address Line0003 = "<bytes 160 to 199>"
//
// On reading, such lines are appended to the item directly above them when the
// base key matches and the number is the next one (ignored lines in between,
// such as comments, do not matter). A key that ends in a blank,
// "Line" and four or more digits is therefore never an item of its own: such
// lines are dropped when they do not continue the item above, and the put
// functions refuse such keys.
//
// Reading is lenient and never fails on content:
// - line ends CR LF, LF or a lone CR; a UTF-8 byte order mark at the start is
//   skipped; NUL and other bytes are ordinary bytes;
// - empty lines, lines starting with ';' or '#' (comments), lines without
//   '=' and lines with nothing before the '=' are ignored; a key is the
//   trimmed text before the first '=', the value the trimmed text after it;
// - a line starting with '[' names a section: the trimmed text up to the last
//   ']'. A '[' line without ']' is a damaged header: the items under it are
//   ignored up to the next good header (they must not land in the section
//   above). Items before the first section are ignored;
// - a section named twice is one section; its later items are appended;
// - a key given twice in one section: the first one wins, later ones (and
//   their continuation lines) are ignored;
// - files larger than kMaxFileSize are refused. The real files are a few
//   kilobytes; the cap keeps a wrongly chosen huge or binary file from
//   costing memory and time (it also bounds every line and every value).
//
// Writing replaces the file atomically: the text goes to a temporary file in
// the same folder, which is flushed to disk and then renamed over the target.
// A crash or a full disk leaves either the old file or the new one, never a
// part of either. A symbolic link as target is followed (the file it names is
// replaced), and an existing file keeps its permission bits. A read-only file
// (no write permission bit at all, or one this user may not write) is not
// replaced: the write fails, as writing into the file would. So does a
// target that is not a regular file (a folder, a named pipe, a device).
//
// The temporary file is ".NAME.tmpPID-N" beside the file NAME (PID the
// writing process, N a number that makes the name new). A process killed
// while writing leaves it behind; RemoveStaleTemporaries clears those up.
//
// Only regular files are read: a named pipe, a folder or a device counts as
// unreadable at once, and no read ever waits for another process (see
// regular_file.h).
//
// No function throws.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kvor::core {

class IniFile {
  public:
    // Files above this size are not read.
    static constexpr std::size_t kMaxFileSize = 1024 * 1024;
    // Longest value written on one line; longer ones continue on further lines.
    static constexpr std::size_t kLineWidth = 80;

    // Replaces the content with the file's. 0 on success; negative when the
    // file is missing, unreadable, not a regular file or larger than
    // kMaxFileSize, and the content is then empty.
    int readFromFile(const std::filesystem::path& path);

    // Writes the content to the file, replacing it atomically. 0 on success,
    // negative on failure (a read-only file among them); the old file (if
    // any) is then unchanged and no temporary file is left behind.
    int writeToFile(const std::filesystem::path& path) const;

    // Replaces the content with the items of a file's bytes (the parsing of
    // readFromFile without the file).
    void parse(std::string_view bytes);

    // The bytes writeToFile writes.
    std::string toText() const;

    // Adds the item, or replaces the value of the item with that key in its
    // place. Creates the section at the end when it is new. An integer is
    // written in decimal; a string in double quotes, with CR and LF bytes in
    // it replaced by blanks (a value is one line of the file). False, and
    // nothing changed, for names that the file cannot hold: an empty key, a
    // name with CR or LF, a key with '=' or starting with '[', ';' or '#', and
    // keys of the continuation form (see above).
    bool putInt(std::string_view section, std::string_view key, long long value);
    bool putString(std::string_view section, std::string_view key, std::string_view text);

    // True, and `value` set, when the item exists and its value is a decimal
    // integer that fits in 64 bits: optional sign, digits, surrounding blanks
    // allowed. An integer written in double quotes is accepted too (a quoted
    // "42" reads as 42): hand-edited files quote numbers now and then, and the
    // digits mean the same. Any other value counts as absent; `value` is then
    // unchanged.
    bool getInt(std::string_view section, std::string_view key, long long& value) const;

    // True when the item exists: `out` then holds its value without the
    // surrounding double quotes, cut to at most bufferSize - 1 bytes (the room
    // a terminated text has in a buffer of that size; 98 for the usual 99).
    // An unquoted value is returned as written. Absent: `out` is unchanged.
    bool getString(std::string_view section, std::string_view key, std::string& out,
                   std::size_t bufferSize = 99) const;

    // Section names in file order, as first written.
    std::vector<std::string> sections() const;
    // The keys of a section in file order, as first written (empty when the
    // section does not exist).
    std::vector<std::string> items(std::string_view section) const;

  private:
    struct Item {
        std::string key;
        std::string value; // without the surrounding quotes
        bool quoted = false;
    };
    struct Section {
        std::string name;
        std::vector<Item> items;
        std::unordered_map<std::string, std::size_t> index; // folded key -> item
    };

    const Item* find(std::string_view section, std::string_view key) const;
    std::size_t sectionFor(std::string_view name); // index; appended when new
    bool put(std::string_view section, std::string_view key, std::string value, bool quoted);
    void clear();

    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_; // folded name -> section
};

// Writes `bytes` to a temporary file beside `target` and renames it into its
// place: readers see the old file or the whole new one, never a part. Only a
// regular file is replaced, never a read-only one. 0, or -1 with the old file
// (if any) unchanged and no temporary file left behind.
int ReplaceFile(const std::filesystem::path& target, std::string_view bytes);

// A file grown over a long time (a recording) goes into place whole at its
// end: it is written as `temporary`, a name of this process's own beside the
// file that writes of `path` replace (the one a symbolic link names), and
// renamed to `target` once complete. Named as the temporaries of
// writeToFile, it is cleared up by RemoveStaleTemporaries when the process
// dies before.
struct TemporaryFile {
    std::filesystem::path target, temporary;
};
TemporaryFile TemporaryBeside(const std::filesystem::path& path);

// Removes the temporary files that writes of the file at `path` left behind
// when their process died: those whose process no longer runs. The files of
// this process and of any other running one stay, and so does anything that
// is not a regular file. The folder is that of the file a link names, where
// writeToFile puts them. Without POSIX processes nothing is removed.
void RemoveStaleTemporaries(const std::filesystem::path& path);

} // namespace kvor::core
