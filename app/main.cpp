// kvor-mx-reruz: service and monitoring tool for K-VOR-MX CCD line sensors.
#include "close_signals.h"
#include "com232.h"
#include "command_line.h"
#include "shell.h"

#include <QApplication>

#include <cstdio>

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
    return RunProgram(options);
}
