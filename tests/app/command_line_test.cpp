// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines as parsed, for the window and for the headless commands:
// Qt's own options are stepped over (the application object applies them),
// -v is verbose and -V the version, and help names a command.
#include "app/command_line.h"
#include "cli/invocation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvor;
using Args = std::vector<std::string>;

// Puts a program name in front, as in argv, so that the tables hold only the arguments themselves.
Args Program(const Args& args) {
    Args all{"kvor-mx-reruz"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// Joins the arguments with blanks to label a failing case; an empty list gives an empty text.
std::string Joined(const Args& args) {
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    return text;
}

TEST(WindowCommandLine, QtsOwnOptionsAreTakenForTheApplication) {
    // `qt` lists the arguments expected to be set aside for Qt, unchanged and in their order, with
    // a separate value kept as an element of its own. displayNamed is expected only for the cases
    // with -platform or -display.
    const struct {
        Args args, qt;
        bool displayNamed;
    } cases[] = {
        {{"-style", "Fusion"}, {"-style", "Fusion"}, false},
        {{"-style=Fusion"}, {"-style=Fusion"}, false},
        {{"--style", "Fusion"}, {"--style", "Fusion"}, false},
        {{"-stylesheet", "dark.qss"}, {"-stylesheet", "dark.qss"}, false},
        {{"-stylesheet=dark.qss"}, {"-stylesheet=dark.qss"}, false},
        {{"-reverse"}, {"-reverse"}, false},
        {{"-qwindowgeometry", "800x600+0+0"}, {"-qwindowgeometry", "800x600+0+0"}, false},
        {{"-platform", "offscreen"}, {"-platform", "offscreen"}, true},
        {{"-display", ":1"}, {"-display", ":1"}, true},
        // The value is Qt's whatever it looks like.
        {{"-qwindowtitle", "--settings"}, {"-qwindowtitle", "--settings"}, false},
        {{"--settings", "a.ini", "-platform", "offscreen", "-reverse", "--trace", "t.txt"},
         {"-platform", "offscreen", "-reverse"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const app::CommandLine cl = app::ParseCommandLine(Program(c.args));
        EXPECT_EQ(cl.error, "");
        EXPECT_EQ(cl.qtOptions, c.qt);
        EXPECT_EQ(cl.displayNamed, c.displayNamed);
        // Only the last case starts with --settings. Where the word follows -qwindowtitle it is
        // that option's value, so no settings file may come out of it. The test reads args[0], so
        // every case in this table needs at least one argument.
        EXPECT_EQ(cl.settingsFile, c.args[0] == "--settings" ? "a.ini" : "");
    }
}

TEST(WindowCommandLine, WrongWordsAreNamed) {
    // The messages are compared in full, so a change of wording in the parser has to be made here
    // too.
    const struct {
        Args args;
        const char* error;
    } cases[] = {
        {{"-platform"}, "-platform needs a value"},
        // Qt takes this value only as the next argument.
        {{"-platform=offscreen"}, "unknown option: -platform=offscreen"},
        {{"-bogus"}, "unknown option: -bogus"},
        {{"idenitfy"}, "unknown command: idenitfy (kvor-mx-reruz help lists the commands)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::ParseCommandLine(Program(c.args)).error, c.error) << Joined(c.args);
}

TEST(WindowCommandLine, LowerVIsVerboseUpperVTheVersion) {
    // Each case gives the expected state of both switches, so an option that set the other one as
    // well would fail.
    const struct {
        const char* arg;
        bool verbose, version;
    } cases[] = {
        {"-v", true, false},
        {"--verbose", true, false},
        {"-V", false, true},
        {"--version", false, true},
    };
    for (const auto& c : cases) {
        const app::CommandLine cl = app::ParseCommandLine(Program({c.arg}));
        EXPECT_EQ(cl.error, "") << c.arg;
        EXPECT_EQ(cl.verbose, c.verbose) << c.arg;
        EXPECT_EQ(cl.version, c.version) << c.arg;
    }
}

// --lang chooses the window's language; without it the locale does.
TEST(WindowCommandLine, LangTakesEnOrDe) {
    // An option given twice counts with its last value, here "en" after "de". The names are
    // case-sensitive, so "DE" is refused like "xx", and an empty value gets the same message as
    // none at all.
    const struct {
        Args args;
        const char* language;
        const char* error;
    } cases[] = {
        {{}, "", ""},
        {{"--lang", "de"}, "de", ""},
        {{"--lang=en"}, "en", ""},
        {{"--lang", "de", "-platform", "offscreen", "--lang", "en"}, "en", ""},
        {{"--lang", "xx"}, "", "--lang needs en or de"},
        {{"--lang", "DE"}, "", "--lang needs en or de"},
        {{"--lang="}, "", "--lang needs en or de"},
        {{"--lang"}, "", "--lang needs en or de"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const app::CommandLine cl = app::ParseCommandLine(Program(c.args));
        EXPECT_EQ(cl.error, c.error);
        // The language is compared only where no error is expected, so the empty language in the
        // failing cases is not checked.
        if (!*c.error) {
            EXPECT_EQ(cl.language, c.language);
        }
    }
    // The line break and the run of blanks belong to the search text: they fix the start of the
    // line and the column of the description in the usage text.
    EXPECT_NE(app::UsageText().find("\n  --lang en|de          the window's language"),
              std::string::npos);
}

TEST(HeadlessCommandLine, QtOptionsVersionVerboseAndHelp) {
    // The members with defaults may be left out at the end of a case, which then expects no help,
    // no version, no operand and verbosity 1. The verbosity goes to 2 with -v or --verbose and to
    // 0 with -q. Cases with an error still name the command, and the operand if one was read
    // before the error: "help record flash" reports "flash" but keeps "record".
    const struct {
        Args args;
        const char* command;
        const char* error;
        bool help = false, version = false;
        const char* operand = "";
        int verbosity = 1;
    } cases[] = {
        // The version needs no device.
        {{"identify", "-V"}, "identify", "", false, true},
        {{"get", "--version"}, "get", "", false, true},
        {{"identify", "-v", "--device", "x"}, "identify", "", false, false, "", 2},
        {{"identify", "--verbose", "--device", "x"}, "identify", "", false, false, "", 2},
        {{"identify", "-q", "--device", "x"}, "identify", "", false, false, "", 0},
        {{"-platform", "offscreen", "identify", "--device", "x"}, "identify", ""},
        {{"identify", "--device", "x", "-style", "Fusion", "-reverse"}, "identify", ""},
        {{"identify", "--device", "x", "-style"}, "identify", "-style needs a value"},
        {{"help"}, "help", "", true},
        {{"help", "record"}, "help", "", true, false, "record"},
        {{"help", "help"}, "help", "", true, false, "help"},
        {{"help", "--help"}, "help", "", true, false, "help"},
        {{"help", "-V"}, "help", "", true, true},
        {{"-style", "Fusion", "help", "flash"}, "help", "", true, false, "flash"},
        {{"help", "bogus"}, "help", "unknown command: bogus", false, false, "bogus"},
        {{"help", "record", "flash"}, "help", "unexpected argument: flash", false, false, "record"},
        {{"help", "--device"}, "help", "unknown option for help: --device"},
        // stats reads a file: no device, and none taken.
        {{"stats", "r.dat", "-q"}, "stats", "", false, false, "r.dat", 0},
        {{"stats", "r.dat", "--port", "1"},
         "stats",
         "--port: stats reads a file and opens no port",
         false,
         false,
         "r.dat"},
        {{"stats", "r.dat", "--from", "ram"},
         "stats",
         "--from takes seconds (or a sample number)",
         false,
         false,
         "r.dat"},
        {{"stats", "r.dat", "--format", "jsonl"},
         "stats",
         "--format takes text, json or csv",
         false,
         false,
         "r.dat"},
    };
    // All six results are compared in every case, failing ones included, so the tables also fix
    // what the parser leaves behind after an error. With "help bogus" the operand is filled in
    // while help stays false.
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const cli::Invocation inv = cli::ParseInvocation(Program(c.args));
        EXPECT_EQ(inv.command, c.command);
        EXPECT_EQ(inv.error, c.error);
        EXPECT_EQ(inv.help, c.help);
        EXPECT_EQ(inv.version, c.version);
        EXPECT_EQ(inv.operand, c.operand);
        EXPECT_EQ(inv.verbosity, c.verbosity);
    }
}

} // namespace
