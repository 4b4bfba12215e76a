// kvor-mx-reruz: service and monitoring tool for K-VOR-MX CCD line sensors.
#include "app/close_signals.h"
#include "app/command_line.h"
#include "app/program.h"
#include "sim/pty_server.h"
#include "sim/sim_options.h"

#include <QApplication>

#include <cstdio>
#include <memory>

using namespace kvor;

int main(int argc, char** argv) {
    const app::CommandLine cl = app::ParseCommandLine(std::vector<std::string>(argv, argv + argc));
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

    QApplication application(argc, argv);
    QApplication::setApplicationName("K-VOR-MX-Reruz");
    app::InstallCloseSignals();

    app::ProgramOptions options;
    options.settingsFile = cl.settingsFile;
    options.ports = cl.ports;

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
    app::Program program(std::move(options));
    return program.Run();
}
