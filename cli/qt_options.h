// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own command-line options (-style Fusion, -platform offscreen,
// -reverse, ...), which the application object takes from the command line
// itself. The program's parsers step over them, so that they are never
// reported as unknown; a headless command has no window and ignores them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kvor::cli {

// How many arguments from args[i] on form one of Qt's options: 1 for an
// option alone ("-reverse", "-style=Fusion"), 2 with its value ("-style",
// "Fusion"), 0 when args[i] is none of them. Qt takes each with one dash or
// two. An option whose value is missing is 1, and *missingValue is set.
size_t QtOptionLength(const std::vector<std::string>& args, size_t i, bool* missingValue);

// The name of one of Qt's options without its dashes and value
// ("--style=Fusion" is "style"); empty for any other argument.
std::string QtOptionName(const std::string& arg);

// Where the command line's first word other than Qt's options is (the
// command of a headless run): args[0] is the program.
size_t FirstWordAfterQtOptions(const std::vector<std::string>& args);

// The paragraph of --help that names them.
std::string QtOptionsHelp();

} // namespace kvor::cli
