// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include "cli/invocation.h"
#include "cli/qt_options.h"
#include "link/network_url.h"

#include <cstdlib>

namespace kvor::app {

// Turns the argument list into a CommandLine in one pass from left to right, and builds the usage
// text. Is recognises an option in either spelling, TakeValue then fetches its value and moves the
// shared index past it, and the branch checks the value before storing it. The first problem ends
// the pass with its message in error, while fields filled earlier keep their values, so a caller
// has to look at error first. Nothing is printed here.
const char* const kVersionLine = cli::kVersionLine;

namespace {

// "N=DEVICE" with N from 1 to 255 and a device name.
bool ParsePortMapping(const std::string& text, std::pair<int, std::string>* out) {
    const auto eq = text.find('=');
    // The split is at the first '=', so the device name may contain more of them. At most three
    // characters may stand before it, which keeps n at 999 or less in the loop below.
    if (eq == std::string::npos || eq == 0 || eq + 1 >= text.size() || eq > 3) return false;
    int n = 0;
    for (size_t i = 0; i < eq; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        n = n * 10 + (text[i] - '0');
    }
    // Three digits still allow values such as 000 or 256, which are refused here.
    if (n < 1 || n > 255) return false;
    *out = {n, text.substr(eq + 1)};
    return true;
}

// "--name=value" or "--name value"; advances i past what it used.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name,
               std::string* value) {
    const std::string& a = args[i];
    // The separate form takes the next argument as it is, even one starting with a dash: "--trace
    // -v" names a file "-v". The joined form relies on Is having matched: "--port=1=X" is cut
    // after 7 characters, giving "1=X". It may yield an empty value and still succeed.
    if (a == name) {
        if (i + 1 >= args.size()) return false;
        *value = args[++i];
        return true;
    }
    *value = a.substr(name.size() + 1);
    return true;
}

// Requiring the '=' keeps a longer word such as "--portable" from passing as "--port".
bool Is(const std::string& a, const std::string& name) {
    return a == name || a.rfind(name + "=", 0) == 0;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    // Index 0 is the program's name.
    for (size_t i = 1; i < args.size() && cl.error.empty(); ++i) {
        const std::string& a = args[i];
        std::string value;
        bool missing = false; // a Qt option's value
        if (a == "--version" || a == "-V") {
            cl.version = true;
        } else if (a == "--verbose" || a == "-v") {
            cl.verbose = true;
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (Is(a, "--port")) {
            std::pair<int, std::string> mapping;
            std::string why;
            // The order matters: TakeValue fills value before ParsePortMapping reads it, and
            // mapping is set only when both succeed.
            if (!TakeValue(args, i, "--port", &value) || !ParsePortMapping(value, &mapping))
                cl.error = "--port needs N=DEVICE with N from 1 to 255";
            else if (link::IsNetworkDevice(mapping.second) &&
                     !link::ParseNetworkDevice(mapping.second, &why))
                cl.error = "--port: " + why;
            else
                cl.ports.push_back(mapping);
        } else if (Is(a, "--settings")) {
            // The empty test catches "--settings=", which TakeValue accepts.
            if (!TakeValue(args, i, "--settings", &value) || value.empty())
                cl.error = "--settings needs a file name";
            else
                cl.settingsFile = value;
        } else if (Is(a, "--trace")) {
            if (!TakeValue(args, i, "--trace", &value) || value.empty())
                cl.error = "--trace needs a file name";
            else
                cl.traceFile = value;
        } else if (Is(a, "--lang")) {
            if (!TakeValue(args, i, "--lang", &value) || (value != "en" && value != "de"))
                cl.error = "--lang needs en or de";
            else
                cl.language = value;
        } else if (a == "--simulate" || a.rfind("--simulate=", 0) == 0) {
            cl.simulate = true;
            // "--simulate" has 10 characters, so the options start at 11, after the '='. A bare
            // "--simulate" leaves them empty and never takes the next argument.
            if (a.size() > 10) cl.simulateOptions = a.substr(11);
        } else if (const size_t n = cli::QtOptionLength(args, i, &missing)) {
            if (missing) {
                cl.error = a + " needs a value";
            } else {
                const std::string name = cli::QtOptionName(a);
                cl.displayNamed = cl.displayNamed || name == "platform" || name == "display";
                cl.qtOptions.insert(cl.qtOptions.end(), args.begin() + long(i),
                                    args.begin() + long(i + n));
                // The loop's own increment accounts for one argument, so an option of two moves i
                // by one here.
                i += n - 1;
            }
        } else if (a.empty() || a[0] != '-') {
            // An empty argument also ends here; testing it first keeps a[0] from being read.
            cl.error = "unknown command: " + a + " (kvor-mx-reruz help lists the commands)";
        } else {
            cl.error = "unknown option: " + a;
        }
    }
    return cl;
}

// The option list is written by hand, so a change in ParseCommandLine needs one here too.
std::string UsageText() {
    return "Usage: kvor-mx-reruz [options]\n"
           "Service and monitoring tool for K-VOR-MX CCD line sensors on RS-232.\n"
           "\n"
           "Options:\n"
           "  --port N=DEVICE       COM port N opens DEVICE (repeatable), e.g.\n"
           "                        --port 1=/dev/ttyUSB0. Without it, COM port N opens\n"
           "                        /dev/ttyS<N-1> (COMN on Windows). DEVICE may be a serial\n"
           "                        device server's port: tcp://HOST:PORT (raw TCP) or\n"
           "                        rfc2217://HOST:PORT (Telnet COM port control).\n"
           "  --settings FILE       settings file instead of MX-Reruz.ini beside the program\n"
           "  --simulate[=KEY=VAL,...]\n"
           "                        start a simulated sensor and connect to it, whatever\n"
           "                        COM port the settings name (keys: see kvor-sim --help)\n"
           "  --trace FILE          append every frame in and out to FILE, one line each\n"
           "  --lang en|de          the window's language (English or German); without it\n"
           "                        German under a German locale, English otherwise\n"
           "  -v, --verbose         every status text on standard error as well (in English)\n"
           "  -V, --version         print the version and exit\n"
           "  --help                print this help and exit\n"
           "\n" +
           cli::QtOptionsHelp() +
           "\n"
           "kvor-mx-reruz COMMAND [OPTIONS] runs one operation without a window:\n" +
           cli::CommandSummaries() +
           "kvor-mx-reruz help lists them with an example each; kvor-mx-reruz help COMMAND,\n"
           "or any command with --help, lists the command's options.\n";
}

} // namespace kvor::app
