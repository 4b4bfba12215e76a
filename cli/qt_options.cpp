// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/qt_options.h"

namespace kvor::cli {

namespace {

// Recognises Qt's own options in an argument list, so that other parsers can step over them. Find
// strips the dashes and any "=value" from one argument and matches the rest against a fixed table;
// the exported functions turn its answer into a count, a name or a position. Nothing is changed in
// the argument list.
struct QtOption {
    const char* name;
    bool value;  // takes a value, as the next argument
    bool equals; // or after "=" in the same argument
};

// QCoreApplication, QGuiApplication and QApplication, and the X11 platform's.
constexpr QtOption kQtOptions[] = {
    {"platform", true, false},        {"platformpluginpath", true, false},
    {"platformtheme", true, false},   {"plugin", true, false},
    {"qwindowgeometry", true, false}, {"qwindowtitle", true, false},
    {"qwindowicon", true, false},     {"geometry", true, false},
    {"title", true, false},           {"icon", true, false},
    {"display", true, false},         {"name", true, false},
    {"session", true, false},         {"style", true, true},
    {"stylesheet", true, true},       {"qmljsdebugger", true, true},
    {"reverse", false, false},        {"widgetcount", false, false},
    {"testability", false, false},    {"nograb", false, false},
    {"dograb", false, false},         {"sync", false, false},
};

// The option's name in an argument: "-name", "--name", or with "=value".
const QtOption* Find(const std::string& arg, bool* withEquals) {
    // A lone "-" is too short to be an option. A bare "--" passes this test but leaves an empty
    // name, which no row has.
    if (arg.size() < 2 || arg[0] != '-') return nullptr;
    const size_t start = arg[1] == '-' ? 2 : 1;
    const size_t eq = arg.find('=', start);
    // For "-style=Fusion" start is 1 and eq is 6, so the name is the 5 characters "style". Without
    // "=", npos as the count takes the rest.
    const std::string name = arg.substr(start, eq == std::string::npos ? eq : eq - start);
    for (const QtOption& o : kQtOptions) {
        if (name != o.name) continue;
        if (eq != std::string::npos && !o.equals) return nullptr; // Qt would not take it
        *withEquals = eq != std::string::npos;
        return &o;
    }
    return nullptr;
}

} // namespace

size_t QtOptionLength(const std::vector<std::string>& args, size_t i, bool* missingValue) {
    *missingValue = false;
    bool withEquals = false;
    const QtOption* o = i < args.size() ? Find(args[i], &withEquals) : nullptr;
    if (!o) return 0;
    if (!o->value || withEquals) return 1;
    // The next argument counts as the value whatever it looks like, even with a dash.
    if (i + 1 >= args.size()) {
        *missingValue = true;
        return 1;
    }
    return 2;
}

std::string QtOptionName(const std::string& arg) {
    bool withEquals = false;
    const QtOption* o = Find(arg, &withEquals);
    return o ? o->name : "";
}

size_t FirstWordAfterQtOptions(const std::vector<std::string>& args) {
    // Past the end QtOptionLength gives 0, so the loop stops and the result can equal args.size():
    // callers must check it before indexing.
    size_t i = 1;
    bool missing = false;
    while (const size_t n = QtOptionLength(args, i, &missing)) i += n;
    return i;
}

std::string QtOptionsHelp() {
    return "Qt's own options are taken as well, e.g. -style Fusion, -platform offscreen,\n"
           "-reverse, -qwindowgeometry 1024x768+0+0, -stylesheet FILE (a command, having no\n"
           "window, ignores them).\n";
}

} // namespace kvor::cli
