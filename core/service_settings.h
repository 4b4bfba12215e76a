// SPDX-License-Identifier: GPL-3.0-or-later
// The service technician's own settings file (service.conf, in the user's
// configuration folder) is a file in the form Qt's settings read: "[General]"
// and "key=value" lines. The technician edits it by hand, so when the program
// keeps a choice there it changes one line and leaves every other line,
// comment and blank line as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kvor::core {

// `text` with `key=value` under [General]: every line of that key in the
// [General] part (the lines above the first section header, and [General]
// sections) is replaced in its place; without one, the line is added at the
// end of the first [General] section, else below the lines above the first
// header, or, when there are none, a [General] section holding it starts the
// text. Keys are compared as Qt
// compares them (exactly, around blanks). Line ends follow the text's first
// one (LF when it has none).
std::string WithGeneralSetting(std::string_view text, std::string_view key, std::string_view value);

// Sets `key=value` under [General] in the file, keeping its other lines;
// the file and its folder are created when missing. The file is written
// through a temporary file and a rename (a symbolic link: the file it names),
// so a failed write leaves the old file. Only a regular file is replaced.
// 0, or negative when it could not be read or written.
int WriteGeneralSetting(const std::filesystem::path& file, std::string_view key,
                        std::string_view value);

} // namespace kvor::core
