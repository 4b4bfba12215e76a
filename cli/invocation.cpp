// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/invocation.h"

#include "cli/qt_options.h"
#include "link/network_url.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace kvor::cli {

namespace {

// What each command takes besides the common options.
struct CommandDef {
    // Find returns the first row whose name matches, so names must be unique. "help" has no row
    // here: ParseInvocation, IsCommand and CommandHelp each handle that word themselves.
    const char* name;
    // Also the word that the usage line, the heading and the "needs FILE" error print. A command
    // without it rejects the first bare word as an unexpected argument.
    const char* operand; // nullptr: none
    // Takes looks names up in this string as whole words, so they are written with exactly one
    // blank between them and without "=" or value names.
    const char* options; // the command's own options, blank-separated
    // CommandHelp appends a full stop to this text and the lists do not, so it is written without
    // one.
    const char* summary;
    const char* example;
    bool progress = false; // a progress bar on a terminal
    // Turns away the line options, skips the device checks in ParseInvocation, and gives --from,
    // --to and --format their file meaning.
    bool offline = false;  // reads a file: no port, no sensor
};

// Parser and help texts both work from this table. A new option also needs a branch in
// ParseInvocation and a text in kOwn of CommandHelp; without the branch it ends as an unknown
// option, and without the text it is accepted but not listed.
constexpr CommandDef kCommands[] = {
    {"identify", nullptr, "", "identify the sensor; one JSON object",
     "kvor-mx-reruz identify --device /dev/ttyUSB0"},
    {"get", nullptr, "--from -o", "read both parameter blocks as a parameter file",
     "kvor-mx-reruz get --device /dev/ttyUSB0 --from eeprom > sensor.ini"},
    {"send", "FILE", "--to --strict", "write both parameter blocks from a parameter file",
     "kvor-mx-reruz send sensor.ini --device /dev/ttyUSB0 --to eeprom"},
    {"measure", nullptr, "--count --format", "take measurements as RUN does; one line each",
     "kvor-mx-reruz measure --device /dev/ttyUSB0 --count 10 --format jsonl"},
    {"video", nullptr, "--count", "fetch video profiles; one CSV line of 256 samples each",
     "kvor-mx-reruz video --device /dev/ttyUSB0 --count 3"},
    {"teach", nullptr, "", "teach the set-point; prints the new set-point",
     "kvor-mx-reruz teach --device /dev/ttyUSB0"},
    {"reset", nullptr, "", "reset the analog output's max/min values",
     "kvor-mx-reruz reset --device /dev/ttyUSB0"},
    {"flash", "TABLE", "", "write a linearisation table into the sensor's X-FLASH",
     "kvor-mx-reruz flash table.txt --device /dev/ttyUSB0", true},
    {"record", nullptr, "--samples --increment -o", "record a series as the Recorder page does",
     "kvor-mx-reruz record --samples 500 --increment 0.01 -o RECORD.DAT --device /dev/ttyUSB0",
     true},
    {"baud", "RATE", "--force", "switch the sensor (and the port) to another baud rate",
     "kvor-mx-reruz baud 115200 --device /dev/ttyUSB0"},
    {"stats", "FILE", "--format --upper --lower --from --to --unit",
     "statistics of a recorded series (no sensor needed)",
     "kvor-mx-reruz stats RECORD.DAT --lower 490 --upper 520 --format json", false, true},
};

// The options that name the line; a command that opens no port takes none.
bool IsLineOption(const std::string& option) {
    // A new option for the line belongs here as well as in the parser; otherwise a command that
    // reads a file would accept it silently.
    return option == "--device" || option == "--port" || option == "--baud" ||
           option == "--timeout" || option == "--trace";
}

// The pointer goes into the constant table, so it stays valid for the whole run. Null means no
// such row, which includes "help".
const CommandDef* Find(const std::string& name) {
    for (const CommandDef& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

bool Takes(const CommandDef& c, const std::string& option) {
    // Blanks at both ends let the first and last names match like those in the middle. With "
    // --count --format ", the search for " --count " succeeds and the one for " --co " fails, so
    // an abbreviation is not accepted.
    const std::string all = std::string(" ") + c.options + " ";
    return all.find(" " + option + " ") != std::string::npos;
}

bool ParseInt(const std::string& text, long long lo, long long hi, long long* value) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Comparing end with the end of the text refuses trailing characters such as "10x". Empty text
    // and a number too large for long long come back as an error in ec. The limits are inclusive,
    // and *value is written only on success, so callers keep their default on failure.
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
    *value = v;
    return true;
}

// Any finite number (a band limit, a time).
bool ParseNumber(const std::string& text, std::optional<double>* value) {
    // strtod on an empty text stops at its start, which is also its end, so the check below would
    // accept it as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan"; isfinite keeps them out, because comparing a NaN with a
    // limit later would be false either way.
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool ParseSeconds(const std::string& text, double lo, double hi, double* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Both limits count as valid: --timeout accepts 0.01 and 60, and --increment accepts 0.
    if (end != text.c_str() + text.size() || !std::isfinite(v) || v < lo || v > hi) return false;
    *value = v;
    return true;
}

// --port N=DEVICE or --port N, N from 1 to 255.
bool ParsePort(const std::string& text, Invocation& inv) {
    const size_t eq = text.find('=');
    long long n = 0;
    // Without "=", eq is npos and substr yields the whole text, so one call reads the number in
    // both forms.
    if (!ParseInt(text.substr(0, eq), 1, 255, &n)) return false;
    if (eq == std::string::npos) {
        inv.comPort = int(n);
        return true;
    }
    // "4=" names a port but no device and is refused; "4=/dev/ttyS3" stores the pair (4,
    // "/dev/ttyS3").
    if (eq + 1 >= text.size()) return false;
    inv.ports.push_back({int(n), text.substr(eq + 1)});
    // Naming a device also selects its port. With several --port options all pairs are kept and
    // the last option decides which one is used.
    inv.comPort = int(n);
    return true;
}

// "  flash TABLE   ": a command's name and operand in a column of 16.
std::string Heading(const CommandDef& c) {
    std::string name = std::string("  ") + c.name + (c.operand ? std::string(" ") + c.operand : "");
    // resize pads a short heading but would also cut a longer one. "  flash TABLE" has 13
    // characters and gets 3 blanks; a name and operand that together exceed 14 characters would
    // lose their end.
    name.resize(16, ' ');
    return name;
}

// help [COMMAND]: the list of commands, or one command's options.
Invocation ParseHelp(const std::vector<std::string>& args, size_t at) {
    Invocation inv;
    inv.command = "help";
    bool helpOfHelp = false, missing = false;
    for (size_t i = at + 1; i < args.size() && inv.error.empty(); ++i) {
        const std::string& a = args[i];
        // Qt's options are tried first, so that neither they nor their values are taken for the
        // command to explain. The length counts the option itself, hence the step of n - 1 on top
        // of the loop's own.
        if (const size_t n = QtOptionLength(args, i, &missing)) {
            if (missing) inv.error = a + " needs a value";
            i += n - 1;
        } else if (a == "--help" || a == "-h") {
            helpOfHelp = true;
        } else if (a == "-V" || a == "--version") {
            inv.version = true;
        } else if (a.rfind("-", 0) == 0 && a != "-") {
            inv.error = "unknown option for help: " + a;
        } else if (inv.operand.empty()) {
            // "help" passes this test too, so "help help" is valid.
            if (!IsCommand(a)) inv.error = "unknown command: " + a;
            inv.operand = a;
        } else {
            inv.error = "unexpected argument: " + a;
        }
    }
    // "help --help" asks about help itself, whereas "help flash --help" keeps flash as its
    // subject.
    if (inv.operand.empty() && helpOfHelp) inv.operand = "help";
    inv.help = inv.error.empty();
    return inv;
}

} // namespace

// The position in the list is the index, so the order matters: baudIndex in Invocation starts at
// 1, which is 19200 here. The text is compared as it stands, so "09600" gives -1.
int BaudIndexOfRate(const std::string& rate) {
    const char* const kRates[] = {"9600", "19200", "38400", "57600", "115200"};
    for (int i = 0; i < 5; ++i)
        if (rate == kRates[i]) return i;
    return -1;
}

bool IsCommand(const std::string& word) { return word == "help" || Find(word) != nullptr; }

// False for "help" and for unknown words, since neither has a row.
bool IsOfflineCommand(const std::string& command) {
    const CommandDef* def = Find(command);
    return def && def->offline;
}

// Works in three steps: find the command, read the options one by one, then check what depends on
// several of them together. Problems come back in error, so the caller has to look there before
// using the other fields.
Invocation ParseInvocation(const std::vector<std::string>& args) {
    Invocation inv;
    // May equal args.size() when no command follows, which is why both uses below test it before
    // indexing.
    const size_t at = FirstWordAfterQtOptions(args);
    if (at < args.size() && args[at] == "help") return ParseHelp(args, at);
    const CommandDef* def = at < args.size() ? Find(args[at]) : nullptr;
    if (!def) {
        inv.error = "unknown command";
        return inv;
    }
    inv.command = def->name;
    bool portGiven = false;
    const auto fail = [&](const std::string& text) {
        // Only the first message is kept. The option loop stops at it, while the checks after the
        // loop may call this repeatedly without replacing the earlier, more useful text.
        if (inv.error.empty()) inv.error = text;
    };
    bool missing = false; // a Qt option's value
    // The format starts as Csv, so its value alone cannot tell "stats FILE" from "stats FILE
    // --format csv". The first must become Text, the second must stay Csv.
    bool formatGiven = false;
    for (size_t i = at + 1; i < args.size() && inv.error.empty(); ++i) {
        std::string a = args[i], value;
        bool hasValue = false;
        // "--name=value" as well as "--name value"
        if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos) {
            // The value is cut out before the name is shortened, as both need the "=". Only the
            // first "=" splits: "--port=4=/dev/ttyS3" becomes the name "--port" and the value
            // "4=/dev/ttyS3", which ParsePort splits again.
            value = a.substr(a.find('=') + 1);
            a = a.substr(0, a.find('='));
            hasValue = true;
        }
        const auto take = [&]() -> bool {
            // "--trace=" counts as having a value, an empty one, so options that need some text
            // test for that themselves.
            if (hasValue) return true;
            if (i + 1 >= args.size()) {
                fail(a + " needs a value");
                return false;
            }
            // Moves the loop's own index, so the value is not read again as an argument. It is
            // taken whatever it begins with, which lets "--lower -5" work.
            value = args[++i];
            return true;
        };
        // An option that belongs only to another command is not own, so it passes the branches
        // below and ends as an unknown option.
        const bool own = a.rfind("-", 0) == 0 && Takes(*def, a);
        if (a == "--help" || a == "-h") {
            // Reading goes on after this, so a mistake later on the line is still reported in
            // place of the help.
            inv.help = true;
        } else if (a == "-V" || a == "--version") {
            inv.version = true;
        } else if (def->offline && IsLineOption(a)) {
            // Stands before the branches for --device, --port and the rest, which do not look at
            // the kind of command and would accept them.
            fail(a + ": " + inv.command + " reads a file and opens no port");
        } else if (own && def->offline && (a == "--from" || a == "--to")) {
            // Has to come before the ram|eeprom branch, which tests the same two names. For
            // "stats" they limit a range of samples; for "get" and "send" they choose a memory.
            if (take() && !ParseNumber(value, a == "--from" ? &inv.from : &inv.to))
                fail(a + " takes seconds (or a sample number)");
        } else if (own && (a == "--upper" || a == "--lower")) {
            if (take() && !ParseNumber(value, a == "--upper" ? &inv.upper : &inv.lower))
                fail(a + " takes a number");
        } else if (own && a == "--unit") {
            if (take()) {
                if (value != "pixel" && value != "um") fail("--unit takes pixel or um");
                inv.micrometres = value == "um";
            }
        } else if (own && def->offline && a == "--format") {
            if (take()) {
                if (value != "text" && value != "json" && value != "csv")
                    fail("--format takes text, json or csv");
                inv.format = value == "json"  ? Format::Json
                             : value == "csv" ? Format::Csv
                                              : Format::Text;
                formatGiven = true;
            }
        } else if (a == "-q" || a == "--quiet") {
            // -q and -v set the same field, so the later one on the line wins.
            inv.verbosity = 0;
        } else if (a == "-v" || a == "--verbose") {
            inv.verbosity = 2;
        } else if (a == "--device") {
            if (take()) {
                if (value.empty()) fail("--device needs a device");
                inv.device = value;
            }
        } else if (a == "--port") {
            if (take() && !ParsePort(value, inv))
                fail("--port needs N or N=DEVICE, N from 1 to 255");
            portGiven = true;
        } else if (a == "--baud") {
            // The index is stored within the test; a rate not in the list leaves -1 there, always
            // together with an error.
            if (take() && (inv.baudIndex = BaudIndexOfRate(value)) < 0)
                fail("--baud takes 9600, 19200, 38400, 57600 or 115200");
        } else if (a == "--timeout") {
            if (take() && !ParseSeconds(value, 0.01, 60, &inv.timeout))
                fail("--timeout takes seconds from 0.01 to 60");
        } else if (a == "--trace") {
            if (take() && value.empty()) fail("--trace needs a file name");
            inv.traceFile = value;
        } else if (own && (a == "--from" || a == "--to")) {
            if (take()) {
                if (value != "ram" && value != "eeprom") fail(a + " takes ram or eeprom");
                inv.eeprom = value == "eeprom";
            }
        } else if (own && a == "--strict" && !hasValue) {
            // A switch written with a value, such as "--strict=no", does not match here and is
            // refused further down instead of being switched on.
            inv.strict = true;
        } else if (own && a == "--force" && !hasValue) {
            inv.force = true;
        } else if (own && a == "-o") {
            if (take() && value.empty()) fail("-o needs a file name");
            inv.output = value;
        } else if (own && a == "--count") {
            long long n = 0;
            // The upper limit keeps the number within int for the conversion below.
            if (take() && !ParseInt(value, 1, 1000000000, &n))
                fail("--count takes a number from 1");
            inv.count = int(n);
        } else if (own && a == "--format") {
            if (take()) {
                if (value != "csv" && value != "jsonl") fail("--format takes csv or jsonl");
                inv.format = value == "jsonl" ? Format::Jsonl : Format::Csv;
            }
        } else if (own && a == "--samples") {
            long long n = 0;
            if (take() && !ParseInt(value, 1, 32000, &n))
                fail("--samples takes a number from 1 to 32000");
            inv.samples = int(n);
        } else if (own && a == "--increment") {
            if (take() && !ParseSeconds(value, 0, 3600, &inv.increment))
                fail("--increment takes seconds from 0 to 3600");
        } else if (const size_t n = QtOptionLength(args, i, &missing)) {
            // Qt's options come after the command's own, so a name known to both would mean the
            // command's.
            if (missing) fail(a + " needs a value");
            i += n - 1; // Qt's own: the command has no window to apply it to
        } else if (a.rfind("-", 0) == 0 && a != "-") {
            // A lone "-" is not an option; it goes on to the branches for operands.
            fail("unknown option for " + inv.command + ": " + a);
        } else if (def->operand && inv.operand.empty()) {
            inv.operand = a;
        } else {
            fail("unexpected argument: " + a);
        }
    }
    // Leaves before the checks for required parts, so "flash --help" works without a table or a
    // device. An error found so far is returned along with any help or version flag.
    if (!inv.error.empty() || inv.help || inv.version) return inv;

    if (def->operand && inv.operand.empty()) fail(inv.command + " needs " + def->operand);
    if (def->offline) {
        if (!formatGiven) inv.format = Format::Text;
        // Compared only when both are given; equal limits pass, as a band of zero width.
        if (inv.upper && inv.lower && *inv.lower > *inv.upper) fail("--lower is above --upper");
        if (inv.from && inv.to && *inv.from > *inv.to) fail("--from is after --to");
        // A command that reads a file ends here, since the rest demands a device.
        return inv;
    }
    // "baud 115200" gives the index 4. The rate to switch to is kept apart from baudIndex, which
    // --baud sets. An empty operand has already been reported above.
    if (inv.command == "baud" && !inv.operand.empty() &&
        (inv.newBaudIndex = BaudIndexOfRate(inv.operand)) < 0)
        fail("baud takes 9600, 19200, 38400, 57600 or 115200");
    if (inv.command == "record") {
        // The parser accepts neither 0 samples nor a negative increment, so the starting values 0
        // and -1 can stand for "not given". An increment of 0 is a valid choice and passes.
        if (inv.samples == 0) fail("record needs --samples N");
        if (inv.increment < 0) fail("record needs --increment SECONDS");
        if (inv.output.empty()) fail("record needs -o FILE");
    }
    // A bare "--port N" beside --device is allowed; only a port that names a device of its own
    // contradicts it.
    if (!inv.device.empty() && portGiven && !inv.ports.empty())
        fail("give either --device or --port N=DEVICE");
    if (inv.device.empty()) {
        // "--port 1=/dev/a --port 2=/dev/b --port 1" ends with comPort 1 and so picks /dev/a. If a
        // number was given twice, the later device wins.
        for (const auto& [n, device] : inv.ports)
            if (n == inv.comPort) inv.device = device;
        // A port number without a device is enough: device then stays empty and comPort carries
        // the choice to the caller.
        if (inv.device.empty() && inv.comPort == 0)
            fail("no device: give --device DEVICE or --port N");
    }
    // A network device is checked here, so that a script learns of a typo
    // as a usage error before anything is opened.
    std::string why;
    // Stays empty for a local serial device, so the test for a raw server below applies to network
    // devices only.
    std::optional<link::NetworkAddress> address;
    if (link::IsNetworkDevice(inv.device) &&
        !(address = link::ParseNetworkDevice(inv.device, &why)))
        fail(why);
    // Covers the ports that were named but not selected too, so a typo in one of them is also a
    // usage error.
    for (const auto& [n, device] : inv.ports)
        if (link::IsNetworkDevice(device) && !link::ParseNetworkDevice(device, &why)) fail(why);
    // Over a raw socket only the sensor would change its rate: the server
    // keeps its own, and the two would no longer understand each other.
    if (inv.command == "baud" && address && address->protocol == link::NetworkProtocol::Raw &&
        !inv.force)
        fail("a raw tcp:// server keeps its own rate, so the sensor would be lost to it; use "
             "rfc2217://, or --force to switch the sensor alone");
    return inv;
}

std::string CommandsHelp() {
    std::string text =
        "Usage: kvor-mx-reruz COMMAND [OPTIONS]   one operation on the sensor, no window\n"
        "       kvor-mx-reruz help [COMMAND]      this list, or the command's options\n"
        "       kvor-mx-reruz [OPTIONS]           the window (kvor-mx-reruz --help)\n\nCommands:\n";
    for (const CommandDef& c : kCommands)
        text += Heading(c) + c.summary + "\n                  e.g. " + c.example + "\n";
    // The numbers are written out by hand and have to match ExitStatus in invocation.h.
    text += "\nkvor-mx-reruz help COMMAND, or kvor-mx-reruz COMMAND --help, lists the command's\n"
            "options.\n"
            "Exit status: 0 done, 2 usage error, 3 port not opened, 4 sensor did not answer\n"
            "(or answered wrongly), 5 file not read or written.\n\n" +
            QtOptionsHelp();
    return text;
}

std::string CommandSummaries() {
    std::string text;
    for (const CommandDef& c : kCommands) text += Heading(c) + c.summary + "\n";
    return text;
}

std::string CommandHelp(const std::string& command) {
    if (command == "help")
        return "Usage: kvor-mx-reruz help [COMMAND]\n"
               "The commands with an example each, or the options of COMMAND (the same as\n"
               "kvor-mx-reruz COMMAND --help).\n";
    const CommandDef* c = Find(command);
    // An empty name finds no row either, so a plain "help", whose operand is empty, can be
    // answered by the full list.
    if (!c) return CommandsHelp();
    std::string text = std::string("Usage: kvor-mx-reruz ") + c->name +
                       (c->operand ? std::string(" ") + c->operand : "") + " [OPTIONS]\n" +
                       c->summary + ".\n  e.g. " + c->example + "\n\nOptions:\n";
    // The order here is the order in the help, whatever the order in kCommands. Some texts cover
    // two options: --lower also describes --upper, which has no entry, and for a file command
    // --from describes --to, whose own text is then empty.
    const std::pair<const char*, const char*> kOwn[] = {
        {"--from", c->offline
                       ? "  --from T, --to T      only the samples from T to T seconds (sample\n"
                         "                        numbers where the file holds no times)\n"
                       : "  --from ram|eeprom     read the blocks from RAM (default) or EEPROM\n"},
        {"--to",
         c->offline ? "" : "  --to ram|eeprom       write the blocks to RAM (default) or EEPROM\n"},
        {"-o", "  -o FILE               write the result to FILE (through a temporary file)\n"},
        {"--count", "  --count N             how many (default 1)\n"},
        {"--format",
         c->offline ? "  --format text|json|csv\n"
                      "                        text (default), one JSON object, or a CSV\n"
                      "                        header line and one row\n"
                    : "  --format csv|jsonl    output lines (default csv, with a header line)\n"},
        {"--lower", "  --lower N, --upper N  the tolerance band (default: the band the file\n"
                    "                        holds, as a roll graph CSV does)\n"},
        {"--unit", "  --unit pixel|um       the measured value in pixel (default) or the\n"
                   "                        sensor's micrometres, where the file has them\n"},
        {"--samples", "  --samples N           samples of the series (1 to 32000)\n"},
        {"--increment", "  --increment SECONDS   time between two samples (0 to 3600)\n"},
        {"--strict",
         "  --strict              send nothing when a value of the file is out of range\n"
         "                        or too large for its item (exit 5)\n"},
        {"--force",
         "  --force               switch the sensor also over a raw tcp:// server, which\n"
         "                        keeps its own rate\n"},
    };
    for (const auto& [option, line] : kOwn)
        if (Takes(*c, option)) text += line;
    // Returns without the list of line options, in step with the parser, which refuses them for
    // such a command.
    if (c->offline)
        return text +
               "  -q, --quiet           no notes on standard error (a cut last line left out)\n"
               "  -V, --version         print the version and exit\n"
               "\nReads a recorder file (any RS-232 mode), a measure --format csv file or a\n"
               "roll graph CSV of SAVE GRAPH. Exit status 5 when the file cannot be read.\n";
    text += "  --device DEVICE       the serial device, e.g. /dev/ttyUSB0, or a serial device\n"
            "                        server's port: tcp://HOST:PORT (raw) or\n"
            "                        rfc2217://HOST:PORT (Telnet COM port control)\n"
            "  --port N[=DEVICE]     COM port N (1..255), opening DEVICE or /dev/ttyS<N-1>\n"
            "  --baud RATE           9600, 19200 (default), 38400, 57600 or 115200\n"
            "  --timeout SECONDS     reply time-out (default 1.5)\n"
            "  --trace FILE          every frame in and out, one line each\n"
            "  -q, --quiet           errors only on standard error\n"
            "  -v, --verbose         every status text on standard error\n"
            "  -V, --version         print the version and exit\n";
    // Added for flash and record, the two rows that set progress.
    if (c->progress)
        text += "\nWhile standard error is a terminal, a progress bar shows how far it is\n"
                "(not with -q).\n";
    return text;
}

} // namespace kvor::cli
