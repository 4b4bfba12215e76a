// Any arguments (the input cut at NUL bytes) as the program's command line.
//
// Properties:
// - an accepted command line maps COM ports 1 to 255 to non-empty devices and
//   names a non-empty settings file, if any;
// - an accepted command line written out again in the long forms parses to
//   the same result.
#include "app/command_line.h"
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
    return a.ports == b.ports && a.settingsFile == b.settingsFile && a.simulate == b.simulate &&
           a.simulateOptions == b.simulateOptions && a.version == b.version && a.help == b.help &&
           a.error == b.error;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"kvor-mx-reruz"};
    for (std::string& a : kvor::fuzz::SplitAtNul(std::span(data, size))) args.push_back(a);
    const CommandLine cl = ParseCommandLine(args);
    if (!cl.error.empty()) return 0;

    std::vector<std::string> again{"kvor-mx-reruz"};
    for (const auto& [n, device] : cl.ports) {
        Require(n >= 1 && n <= 255 && !device.empty(), "COM port 1 to 255 on a device");
        again.insert(again.end(), {"--port", std::to_string(n) + "=" + device});
    }
    if (!cl.settingsFile.empty()) again.insert(again.end(), {"--settings", cl.settingsFile});
    if (cl.simulate)
        again.push_back(cl.simulateOptions.empty() ? "--simulate"
                                                   : "--simulate=" + cl.simulateOptions);
    if (cl.version) again.push_back("--version");
    if (cl.help) again.push_back("--help");
    Require(Same(ParseCommandLine(again), cl), "written out again, it parses the same");
    return 0;
}
