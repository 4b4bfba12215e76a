// SPDX-License-Identifier: GPL-3.0-or-later
// kvor-sim: a simulated K-VOR-MX sensor on a pseudo-terminal. Prints the path
// of the port to open as its first line and serves until SIGINT or SIGTERM;
// with --replay TRACE it answers as the sensor of that trace did.
#include "sim/pty_server.h"
#include "sim/replay.h"
#include "sim/sim_options.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kvor::sim;
using kvor::core::TraceReadSummary;

namespace {

// The outcome of parsing, which main() checks before it uses anything: a non-empty error means
// parsing stopped early and the other fields hold only what came before it.
struct Arguments {
    // Simulator options as KEY=VALUE without the dashes, in command line order: "--model 10080"
    // and "--model=10080" both become "model=10080".
    std::vector<std::string> settings;
    std::string linkPath;
    std::string replayPath;
    bool verbose = false;
    bool help = false;
    std::string error;
};

// Stops at the first error. Keys other than link and replay are not judged here but passed on, so
// parseSimSettings() has the say on their names and values.
Arguments parseArguments(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-v" || arg == "--verbose") {
            args.verbose = true;
        } else if (arg == "-h" || arg == "--help") {
            args.help = true;
        } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            const auto eq = arg.find('=');
            // Only the first '=' splits: "--fault=silent-after=10" has it at index 7, giving the
            // key "fault" (5 characters from index 2) and the value "silent-after=10". Without
            // one, the count npos takes the rest of the argument.
            const std::string key = arg.substr(2, eq == std::string::npos ? eq : eq - 2);
            std::string value;
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
            } else if (isSimFlag(key)) {
                // A flag must not swallow the argument after it; "--flag=VALUE" still sets another
                // value through the branch above.
                value = "1";
            } else if (i + 1 < argc) {
                // The next argument is taken whatever it looks like: "--link -v" makes "-v" the
                // link path and leaves verbose off.
                value = argv[++i];
            } else {
                args.error = "option --" + key + " needs a value";
                return args;
            }
            if (key == "link") {
                args.linkPath = value;
            } else if (key == "replay") {
                args.replayPath = value;
            } else {
                args.settings.push_back(key + "=" + value);
            }
        } else {
            // A bare "--" ends up here too, as do single-dash options other than -v and -h.
            args.error = "unexpected argument '" + arg + "'";
            return args;
        }
    }
    return args;
}

void printHelp() {
    std::cout << "Usage: kvor-sim [OPTION]...\n"
                 "Simulated K-VOR-MX sensor on a pseudo-terminal. Prints the path of the\n"
                 "port to open as its first line, then serves until SIGINT or SIGTERM.\n"
                 "\n"
                 "  --link PATH             also make PATH a symbolic link to the port\n"
                 "  --replay TRACE          answer every request with the reply that the\n"
                 "                          trace file (--trace, the line monitor's Save)\n"
                 "                          holds for the same request, in the trace's order;\n"
                 "                          a request it holds no reply for gets the\n"
                 "                          simulated sensor's own answer and a line on stderr\n"
                 "  -v, --verbose           log every frame in hex, with its command, on stderr\n"
                 "  -h, --help              show this text\n"
                 "\n"
              << simOptionsHelp("--")
              << "\n"
                 "Every option also takes the form --KEY=VALUE. The same keys work with\n"
                 "kvor-mx-reruz --simulate=KEY=VAL,KEY=VAL (e.g. fault=drop-every:3).\n"
                 "Example: kvor-sim --model 10080 --pixels 4096 --firmware 316 --video 1024\n"
                 "         --baud 1 --line-speed --delay-ms 5 --fault silent-after=10\n";
}

// Two upper-case digits per byte, high half first, with a space between bytes: 0x0A 0xFF gives "0A
// FF". No bytes give an empty string.
std::string hex(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

// The returned function keeps its own copy of the start time, so it stays valid after this call;
// times count from here on a clock that wall clock changes don't move.
TraceFn makeLogger() {
    const auto t0 = std::chrono::steady_clock::now();
    return [t0](const TraceEvent& e) {
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const char* tag = "";
        std::string what;
        switch (e.kind) {
        case TraceEvent::Kind::Received:
            tag = "PC  -> ";
            what = std::string(commandName(e.code));
            break;
        case TraceEvent::Kind::Sent:
            tag = "SIM <- ";
            // This code is logged under its bare name; any other sent frame is labelled as the
            // reply to its command.
            what = e.code == cmd::RecorderTriggered
                       ? std::string(commandName(e.code))
                       : "reply to " + std::string(commandName(e.code));
            break;
        case TraceEvent::Kind::Skipped: tag = "skip   "; break;
        case TraceEvent::Kind::Withheld:
            tag = "hold   ";
            what = std::string(commandName(e.code));
            break;
        }
        std::string line;
        if (!what.empty()) line += "[" + what + "] ";
        if (!e.note.empty()) line += std::string(e.note) + " ";
        // A single call writes the whole line, so messages from other threads of the program
        // cannot land in the middle of it.
        std::fprintf(stderr, "%10.6f %s%s(%zu bytes) %s\n", t, tag, line.c_str(), e.bytes.size(),
                     hex(e.bytes).c_str());
    };
}

// Removes the link only while it still points to this port. If another simulator has since taken
// over the same path, its link stays.
void removeOwnLink(const std::string& linkPath, const std::string& target) {
    if (linkPath.empty()) return;
    char buf[4096];
    const ssize_t n = ::readlink(linkPath.c_str(), buf, sizeof buf - 1);
    // readlink() returns -1 on failure and adds no terminating zero, hence the test before the
    // cast and the explicit length.
    if (n > 0 && std::string(buf, static_cast<std::size_t>(n)) == target) {
        ::unlink(linkPath.c_str());
    }
}

bool makeLink(const std::string& linkPath, const std::string& target) {
    struct stat st {};
    // lstat() looks at the link itself. stat() would follow it and report a stale link to a
    // vanished port as absent, and symlink() would then fail because the name is taken.
    if (::lstat(linkPath.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::cerr << "kvor-sim: " << linkPath << " exists and is not a symbolic link\n";
            return false;
        }
        ::unlink(linkPath.c_str());
    }
    if (::symlink(target.c_str(), linkPath.c_str()) != 0) {
        std::cerr << "kvor-sim: cannot link " << linkPath << ": " << std::strerror(errno) << "\n";
        return false;
    }
    return true;
}

} // namespace

// Returns 0 after the help text or once serving has ended, 2 for bad arguments or an unreadable
// trace, 1 when the server or the link cannot be set up.
int main(int argc, char** argv) {
    const Arguments args = parseArguments(argc, argv);
    // Tested before the errors, so "--help" followed by a bad argument still shows the help.
    if (args.help) {
        printHelp();
        return 0;
    }
    const SimOptionsResult options = parseSimSettings(args.settings);
    if (!args.error.empty() || !options.ok) {
        std::cerr << "kvor-sim: " << (args.error.empty() ? options.error : args.error)
                  << "\nTry 'kvor-sim --help'.\n";
        return 2;
    }

    // The signals are taken synchronously below; the server thread inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must precede server.start(). A signal that arrives during the setup stays pending and ends
    // the loop below at its first wait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // Declared before the server because the reply override refers to it: locals are destroyed in
    // reverse order, so the script outlives the server.
    ReplayScript script;
    if (!args.replayPath.empty()) {
        std::string error;
        TraceReadSummary read;
        if (script.load(args.replayPath, &error, &read) != 0) {
            std::cerr << "kvor-sim: cannot replay " << args.replayPath << ": " << error << "\n";
            return 2;
        }
        std::cerr << "kvor-sim: replaying " << script.exchanges() << " requests of "
                  << args.replayPath;
        if (read.skipped > 0)
            std::cerr << " (" << read.skipped << " lines skipped, the first is line "
                      << read.firstSkipped << ")";
        std::cerr << "\n";
    }

    PtyServer server(options.config);
    if (args.verbose) server.setTrace(makeLogger());
    if (!args.replayPath.empty()) {
        // Installed before start(), so that the very first request is already answered from the
        // trace.
        server.withModel([&script](SensorModel& model) {
            model.setReplyOverride([&script](std::span<const std::uint8_t, kFrameBytes> request) {
                auto reply = script.replyTo(request);
                if (!reply) {
                    const FrameWords w = decodeFrame(request);
                    std::fprintf(stderr,
                                 "kvor-sim: the trace holds no reply to %s (command %u, "
                                 "argument %u): the simulated sensor answers\n",
                                 std::string(commandName(w[1])).c_str(), unsigned(w[1]),
                                 unsigned(w[2]));
                }
                // An empty reply is passed on as it is and leaves the answer to the simulated
                // sensor.
                return reply;
            });
        });
    }
    std::string error;
    if (!server.start(&error)) {
        std::cerr << "kvor-sim: " << error << "\n";
        return 1;
    }
    // Linked before the path is printed: whoever waits for that first line finds the link in
    // place.
    if (!args.linkPath.empty() && !makeLink(args.linkPath, server.slavePath())) return 1;
    // The flush matters when stdout is a pipe, where the line would otherwise sit in the buffer
    // while the reader waits for it.
    std::cout << server.slavePath() << std::endl;

    const timespec pollEvery{0, 100'000'000};
    while (server.running()) {
        // Yields -1 when 100 ms pass without a signal, which only leads to another look at
        // running(); a lost port is thus noticed within about that time.
        const int sig = sigtimedwait(&signals, nullptr, &pollEvery);
        if (sig == SIGINT || sig == SIGTERM) break;
    }
    // Asked before stop(), while the answer still tells a lost port from an end by signal.
    if (!server.running()) std::cerr << "kvor-sim: the port has gone\n";
    server.stop();
    removeOwnLink(args.linkPath, server.slavePath());
    return 0;
}
