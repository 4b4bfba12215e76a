// kvor-mx-reruz: service and monitoring tool for K-VOR-MX CCD line sensors.
#include "close_signals.h"
#include "com232.h"
#include "command_line.h"
#include "pty_server.h"
#include "shell.h"
#include "sim_options.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    const CommandLine cl = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (!cl.error.empty()) {
        std::fprintf(stderr, "kvor-mx-reruz: %s\n\n%s", cl.error.c_str(), UsageText().c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("%s\n", kVersionLine);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("K-VOR-MX-Reruz");
    for (const auto& [number, device] : cl.ports) MapComPort(number, device);
    InstallCloseSignals();

    StartOptions options;
    options.settingsFile = cl.settingsFile;

    // The simulated sensor runs on a thread of its own behind a
    // pseudo-terminal, which the program opens like any serial port.
    std::unique_ptr<kvor::sim::PtyServer> simulator;
    if (cl.simulate) {
        const kvor::sim::SimOptionsResult sim = kvor::sim::parseSimOptions(cl.simulateOptions);
        if (!sim.ok) {
            std::fprintf(stderr, "kvor-mx-reruz: --simulate: %s\n", sim.error.c_str());
            return 2;
        }
        simulator = std::make_unique<kvor::sim::PtyServer>(sim.config);
        std::string error;
        if (!simulator->start(&error)) {
            std::fprintf(stderr, "kvor-mx-reruz: cannot start the simulated sensor: %s\n",
                         error.c_str());
            return 1;
        }
        options.simulatedDevice = simulator->slavePath();
    }
    return RunProgram(options);
}
