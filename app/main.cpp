// SPDX-License-Identifier: GPL-3.0-or-later
// kvor-mx-reruz: service and monitoring tool for K-VOR-MX CCD line sensors.
#include "app/close_signals.h"
#include "app/command_line.h"
#include "app/program.h"
#include "cli/headless.h"
#include "cli/invocation.h"
#include "cli/qt_options.h"
#include "sim/pty_server.h"
#include "sim/sim_options.h"
#include "views/language.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace kvor;

namespace {

constexpr const char* kNoDisplayText =
    "kvor-mx-reruz: no display found: run it on a desktop (X11 or Wayland), or with "
    "QT_QPA_PLATFORM=offscreen for tests\n";
constexpr int kNoDisplayStatus = 255;

// True when the environment names the platform or a display it can reach:
// on X11 and Wayland desktops without either the platform plugin can only
// fail. Elsewhere the platform finds its own display.
bool DisplayChosen(const app::CommandLine& cl) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return cl.displayNamed || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    (void)cl;
    return true;
#endif
}

// Qt's messages while the application object is made: the platform plugin's
// complaints stay off standard error, and its fatal failure (no display it
// can open) ends the program with the one line above instead of an abort
// and a core dump.
void StartupMessage(QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type != QtFatalMsg) return;
    std::fputs(kNoDisplayText, stderr);
    std::fflush(stderr);
    std::_Exit(kNoDisplayStatus);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    // A command first (Qt's options may come before it): one operation
    // without a window (no display needed).
    if (const size_t at = cli::FirstWordAfterQtOptions(args);
        at < args.size() && cli::IsCommand(args[at]))
        return cli::RunHeadless(argc, argv);
    const app::CommandLine cl = app::ParseCommandLine(args);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "kvor-mx-reruz: %s\n\n%s", cl.error.c_str(), app::UsageText().c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(app::UsageText().c_str(), stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("%s\n", app::kVersionLine);
        return 0;
    }

    if (!DisplayChosen(cl)) {
        std::fputs(kNoDisplayText, stderr);
        return kNoDisplayStatus;
    }
    const QtMessageHandler qtMessages = qInstallMessageHandler(StartupMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(qtMessages);
    QApplication::setApplicationName("K-VOR-MX-Reruz");
    // The installed menu entry: desktops (Wayland above all) tie the window to it.
    QGuiApplication::setDesktopFileName("de.kvor.MxReruz");
    // The window's language, before any of its texts is made.
    const views::WindowLanguage language(views::ChooseLanguage(cl.language));

    app::ProgramOptions options;
    options.settingsFile = cl.settingsFile;
    options.ports = cl.ports;
    if (cl.verbose)
        options.statusEcho = [](const std::string& text) {
            std::fprintf(stderr, "kvor-mx-reruz: %s\n", text.c_str());
        };

    // The simulated sensor runs on a thread of its own behind a
    // pseudo-terminal, which the program opens like any serial port.
    std::unique_ptr<sim::PtyServer> simulator;
    if (cl.simulate) {
        const sim::SimOptionsResult parsed = sim::parseSimOptions(cl.simulateOptions);
        if (!parsed.ok) {
            std::fprintf(stderr, "kvor-mx-reruz: --simulate: %s\n", parsed.error.c_str());
            return 2;
        }
        simulator = std::make_unique<sim::PtyServer>(parsed.config);
        std::string error;
        if (!simulator->start(&error)) {
            std::fprintf(stderr, "kvor-mx-reruz: cannot start the simulated sensor: %s\n",
                         error.c_str());
            return 1;
        }
        options.simulatedDevice = simulator->slavePath();
    }
    const std::string traceFile = cl.traceFile;
    app::Program program(std::move(options));
    app::InstallCloseSignals(program);
    if (!traceFile.empty() &&
        !program.trace.open(traceFile, program.session.channel, program.loop)) {
        std::fprintf(stderr, "kvor-mx-reruz: cannot write the trace file %s\n", traceFile.c_str());
        return 5;
    }
    return program.Run();
}
