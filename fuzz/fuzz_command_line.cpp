// SPDX-License-Identifier: GPL-3.0-or-later
// Any arguments (the input cut at NUL bytes) as the program's command line:
// the window's options, or a headless command when the first argument after
// Qt's own options names one.
//
// Properties:
// - an accepted command line maps COM ports 1 to 255 to non-empty devices and
//   names a non-empty settings file, if any;
// - an accepted command line written out again in the long forms parses to
//   the same result;
// - an accepted headless command has a device or a COM port, a count of at
//   least 1, a reply time-out of 0.01 to 60 s, and for record the samples,
//   a non-negative increment and an output file, and for baud a rate and,
//   over a raw tcp:// server, --force;
// - an accepted stats command has its file and no line, its band and its
//   range of time in order, and a format of its own.
#include "app/command_line.h"
#include "cli/invocation.h"
#include "cli/qt_options.h"
#include "fuzz/fuzz_input.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using kvor::app::CommandLine;
using kvor::app::ParseCommandLine;
using kvor::fuzz::Require;

bool Same(const CommandLine& a, const CommandLine& b) {
    return a.ports == b.ports && a.settingsFile == b.settingsFile && a.traceFile == b.traceFile &&
           a.simulate == b.simulate && a.simulateOptions == b.simulateOptions &&
           a.version == b.version && a.help == b.help && a.verbose == b.verbose &&
           a.qtOptions == b.qtOptions && a.displayNamed == b.displayNamed && a.error == b.error;
}

void CheckHeadless(const std::vector<std::string>& args) {
    const kvor::cli::Invocation inv = kvor::cli::ParseInvocation(args);
    if (!inv.error.empty() || inv.help || inv.version) return;
    if (kvor::cli::IsOfflineCommand(inv.command)) {
        using kvor::cli::Format;
        Require(!inv.operand.empty() && inv.device.empty() && inv.ports.empty() &&
                    inv.traceFile.empty(),
                "a file to read, and no line");
        Require(!(inv.lower && inv.upper) || *inv.lower <= *inv.upper, "a band in order");
        Require(!(inv.from && inv.to) || *inv.from <= *inv.to, "a range of time in order");
        Require(inv.format == Format::Text || inv.format == Format::Json ||
                    inv.format == Format::Csv,
                "a format of the statistics");
        return;
    }
    Require(!inv.device.empty() || (inv.comPort >= 1 && inv.comPort <= 255), "a device or a port");
    Require(inv.count >= 1 && inv.timeout >= 0.01 && inv.timeout <= 60, "count and time-out");
    Require(inv.baudIndex >= 0 && inv.baudIndex <= 4, "a baud rate of the table");
    if (inv.command == "record")
        Require(inv.samples >= 1 && inv.samples <= 32000 && inv.increment >= 0 &&
                    !inv.output.empty(),
                "a whole recording set-up");
    if (inv.command == "baud") {
        Require(inv.newBaudIndex >= 0 && inv.newBaudIndex <= 4, "a rate");
        Require(inv.force || inv.device.rfind("tcp://", 0) != 0,
                "no rate change over a raw server unless forced");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"kvor-mx-reruz"};
    for (std::string& a : kvor::fuzz::SplitAtNul(std::span(data, size))) args.push_back(a);
    if (const size_t at = kvor::cli::FirstWordAfterQtOptions(args);
        at < args.size() && kvor::cli::IsCommand(args[at])) {
        CheckHeadless(args);
        return 0;
    }
    const CommandLine cl = ParseCommandLine(args);
    if (!cl.error.empty()) return 0;

    std::vector<std::string> again{"kvor-mx-reruz"};
    for (const auto& [n, device] : cl.ports) {
        Require(n >= 1 && n <= 255 && !device.empty(), "COM port 1 to 255 on a device");
        again.insert(again.end(), {"--port", std::to_string(n) + "=" + device});
    }
    if (!cl.settingsFile.empty()) again.insert(again.end(), {"--settings", cl.settingsFile});
    if (!cl.traceFile.empty()) again.insert(again.end(), {"--trace", cl.traceFile});
    if (cl.simulate)
        again.push_back(cl.simulateOptions.empty() ? "--simulate"
                                                   : "--simulate=" + cl.simulateOptions);
    if (cl.version) again.push_back("--version");
    if (cl.help) again.push_back("--help");
    if (cl.verbose) again.push_back("--verbose");
    again.insert(again.end(), cl.qtOptions.begin(), cl.qtOptions.end());
    Require(Same(ParseCommandLine(again), cl), "written out again, it parses the same");
    return 0;
}
