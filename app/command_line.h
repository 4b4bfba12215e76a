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
    std::string error; // not empty: the command line is wrong
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();
extern const char* const kVersionLine; // "K-VOR-MX-Reruz Version 3.16"

} // namespace kvor::app
