// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kvor::app {

struct CommandLine {
    std::vector<std::pair<int, std::string>> ports; // --port N=DEVICE
    std::string settingsFile;                       // --settings FILE
    std::string traceFile;                          // --trace FILE
    bool simulate = false;                          // --simulate[=KEY=VAL,...]
    std::string simulateOptions;
    bool version = false, help = false;
    bool verbose = false; // -v: every status text on standard error as well
    std::string language; // --lang en|de: the window's; empty: the system locale's
    // Qt's own options (-style Fusion, -platform offscreen, ...) as given:
    // the application object applies them.
    std::vector<std::string> qtOptions;
    bool displayNamed = false; // -platform or -display among them
    std::string error;         // not empty: the command line is wrong
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();
extern const char* const kVersionLine; // "K-VOR-MX-Reruz Version 3.16"

} // namespace kvor::app
