// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of the headless commands:
//   kvor-mx-reruz COMMAND [OPERAND] [OPTIONS]
//   kvor-mx-reruz help [COMMAND]
// One operation on the sensor, no window. Pure parsing: nothing is opened.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvor::cli {

// Exit statuses a script can rely on.
enum ExitStatus {
    kDone = 0,
    kUsage = 2,  // the command line is wrong
    kPort = 3,   // the port cannot be opened
    kSensor = 4, // the sensor did not answer, or answered wrongly
    kFile = 5,   // a file could not be read or written
};

enum class Format { Csv, Jsonl, Text, Json };

// What --version prints, for the window and every command.
constexpr const char* kVersionLine = "K-VOR-MX-Reruz Version 3.16";

struct Invocation {
    std::string command; // identify, get, send, ..., help
    std::string operand; // send FILE, flash TABLE, baud RATE, stats FILE, help COMMAND
    std::string device;  // --device, or what --port N names
    int comPort = 0;     // --port N without a device: COM N
    std::vector<std::pair<int, std::string>> ports; // --port N=DEVICE
    int baudIndex = 1;                              // --baud (19200)
    double timeout = 1.5;                           // --timeout, seconds
    std::string traceFile;                          // --trace
    int verbosity = 1;                              // 0 -q, 1, 2 -v
    std::string output;                             // -o FILE
    bool eeprom = false;                            // --from/--to eeprom
    int count = 1;                                  // --count
    Format format = Format::Csv;                    // --format (stats: Text by default)
    std::optional<double> upper, lower;             // stats --upper, --lower
    std::optional<double> from, to;                 // stats --from, --to (seconds)
    bool micrometres = false;                       // stats --unit um
    int samples = 0;                                // --samples
    double increment = -1;                          // --increment
    int newBaudIndex = -1;                          // baud RATE
    bool strict = false;                            // send --strict
    bool force = false;                             // baud --force
    bool help = false;                              // COMMAND --help, help [COMMAND]
    bool version = false;                           // -V, --version
    std::string error;                              // not empty: a usage error, one line
};

// True for a command that reads a file and opens no port (stats).
bool IsOfflineCommand(const std::string& command);
// True for the name of a headless command, help among them.
bool IsCommand(const std::string& word);
// args[0] is the program, args[1] the command (after Qt's options, if any).
// "help" is a help request (help set) for the command in operand, if any.
Invocation ParseInvocation(const std::vector<std::string>& args);

// The list of commands with an example each (help, --help of a command
// that is not given), one command's options (help COMMAND, COMMAND --help),
// and the commands' one-line summaries (the window's --help).
std::string CommandsHelp();
std::string CommandHelp(const std::string& command);
std::string CommandSummaries();

// The baud index of a rate (9600 .. 115200), or -1.
int BaudIndexOfRate(const std::string& rate);

} // namespace kvor::cli
