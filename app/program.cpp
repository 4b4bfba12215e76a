#include "app/program.h"

#include "app/app_paths.h"
#include "core/ini.h"
#include "core/regular_file.h"
#include "link/qt_event_loop.h"
#include "protocol/connection.h"
#include "protocol/identification.h"

#include <QSettings>
#include <QStandardPaths>

namespace kvor::app {

namespace {

// The recorder's time increment that reveals the calibration controls is the
// service technician's own setting, never part of the program: the file
// ~/.config/K-VOR-MX-Reruz/service.conf (under $XDG_CONFIG_HOME when set).
// QSettings would open a named pipe there and wait for a writer before any
// window appears, so only a regular file is read.
// The same file's "reconnect=false" turns the reconnection after an unplug
// off.
struct ServiceSettings {
    double unlockIncrement = 0;
    bool reconnect = true;
};

ServiceSettings ReadServiceSettings() {
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         "/K-VOR-MX-Reruz/service.conf";
    if (core::KindOfPath(file.toStdString()) != core::PathKind::RegularFile) return {};
    const QSettings settings(file, QSettings::IniFormat);
    return {settings.value("unlock-increment", 0).toDouble(),
            settings.value("reconnect", true).toBool()};
}

} // namespace

Program::Program(ProgramOptions o)
    : ownLoop_(o.loop ? nullptr : std::make_unique<link::QtEventLoop>()), options(std::move(o)),
      loop(options.loop ? *options.loop : *ownLoop_), link(options.portFactory),
      session(link, loop), views(session, ComputePaths(options.settingsFile)) {
    // The user's own bindings first; the command line's win.
    views.dialog.ports.loadBindings();
    for (const auto& [number, device] : options.ports) link.mapComPort(number, device);
    const ServiceSettings service = ReadServiceSettings();
    views.recorder.setServiceIncrement(service.unlockIncrement);
    views.reconnector.enabled = service.reconnect;
    // The line monitor keeps what the trace sees, from start-up on.
    trace.watch(session.channel, loop,
                [this](const protocol::TrafficEntry& e) { views.lineMonitor.record(e); });
    // Its memory while the line waits, not before the window shows.
    loop.doInPause(this, [this] { views.lineMonitor.takeMemory(); });
}

Program::~Program() {
    // The loop may outlive the program (a test's clock).
    loop.forgetPauseWork(this);
    link.CloseCom();
}

int Program::LoadPanels() {
    if (views.LoadPanels() < 0) return -1;
    // The window's first paint, off screen while the line waits.
    loop.doInPause(this, [this] { views.PrepareMainPanel(); });
    return 0;
}

void Program::SetDefaults() { views.SetDefaults(); }

void Program::Connect() {
    const link::LinkSettings& settings = link.settings;
    if (!options.simulatedDevice.empty())
        link.mapComPort(settings.comPort, options.simulatedDevice);
    if (views.dialog.linkKind == views::LINK_SERIAL &&
        protocol::OpenSerialPort(session, settings.comPort, settings.baudIndex) >= 0)
        protocol::ConnectSequence(session);
}

int Program::Start() {
    if (LoadPanels() < 0) return -1;
    // What an earlier run that was killed while writing the settings left.
    core::RemoveStaleTemporaries(views.paths.settingsFile);
    SetDefaults();
    Connect();
    views.ShowMainPanel();
    return 0;
}

int Program::Run() {
    if (Start() < 0) return -1;
    loop.run();
    views.DiscardPanels();
    return 0;
}

} // namespace kvor::app
