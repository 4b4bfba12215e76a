// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include "app/app_paths.h"
#include "core/ini.h"
#include "core/regular_file.h"
#include "link/qt_event_loop.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "views/settings_file.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimer>

namespace kvor::app {

namespace {

// The recorder's time increment that reveals the calibration controls is the
// service technician's own setting, never part of the program: the file
// ~/.config/K-VOR-MX-Reruz/service.conf (under $XDG_CONFIG_HOME when set).
// QSettings would open a named pipe there and wait for a writer before any
// window appears, so only a regular file is read.
// The same file's "reconnect=false" turns the reconnection after an unplug
// off, and "ask-eeprom-write=false" and "ask-flash-write=false" (which the
// questions' "Don't ask again" writes) the question before SEND into the
// EEPROM and before the X-FLASH table write.
struct ServiceSettings {
    double unlockIncrement = 0;
    bool reconnect = true;
    bool askEepromWrite = true, askFlashWrite = true;
};

ServiceSettings ReadServiceSettings(const std::string& file) {
    if (file.empty() || core::KindOfPath(file) != core::PathKind::RegularFile) return {};
    const QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
    return {settings.value("unlock-increment", 0).toDouble(),
            settings.value("reconnect", true).toBool(),
            settings.value(views::kAskEepromWriteKey, true).toBool(),
            settings.value(views::kAskFlashWriteKey, true).toBool()};
}

} // namespace

Program::Program(ProgramOptions o)
    : ownLoop_(o.loop ? nullptr : std::make_unique<link::QtEventLoop>()), options(std::move(o)),
      loop(options.loop ? *options.loop : *ownLoop_), link(options.portFactory),
      session(link, loop), paths(ComputePaths(options.settingsFile)) {
    // The user's own bindings first; the command line's win.
    portBindings.load();
    for (const auto& [number, device] : options.ports) link.mapComPort(number, device);
    const ServiceSettings service = ReadServiceSettings(paths.serviceFile);
    serviceIncrement_ = service.unlockIncrement;
    reconnect_ = service.reconnect;
    askEepromWrite_ = service.askEepromWrite;
    askFlashWrite_ = service.askFlashWrite;
    // The line monitor keeps what the trace sees, from start-up on.
    trace.watch(session.channel, loop, [this](const protocol::TrafficEntry& e) { ring.push(e); });
    trace.onFailure([this] { session.status(protocol::kTraceFileErrorText); });
}

Program::~Program() {
    // The loop may outlive the program (a test's clock).
    loop.forgetPauseWork(this);
    views_.reset();
    link.CloseCom();
}

int Program::LoadPanels() {
    views_ = std::make_unique<views::Views>(
        views::ViewContext{session, paths, portBindings, ring, popups});
    views_->recorder.setServiceIncrement(serviceIncrement_);
    views_->reconnector.enabled = reconnect_;
    views_->buttons.askBeforeEepromWrite = askEepromWrite_;
    views_->buttons.askBeforeFlashWrite = askFlashWrite_;
    views_->statusEcho = options.statusEcho;
    // While the line waits: the window's first paint, off screen, and the
    // line monitor's memory, so that neither holds up the window.
    loop.doInPause(this, [this] { views_->PrepareMainPanel(); });
    loop.doInPause(this, [this] { ring.takeMemory(); });
    return 0;
}

void Program::DiscardPanels() { views_.reset(); }

void Program::SetDefaults() { views_->SetDefaults(); }

void Program::requestClose() {
    // How often a close that came before the panels looks for them again.
    constexpr int kPanelsAwaitedMs = 10;
    if (!views_) {
        QTimer::singleShot(kPanelsAwaitedMs, qApp, [this] { requestClose(); });
        return;
    }
    views_->mainPanel.close();
}

bool Program::SerialLinkAtStart(int comPort) {
    if (!options.simulatedDevice.empty()) link.mapComPort(comPort, options.simulatedDevice);
    return !views_ || views_->dialog.settings.linkKind == views::LINK_SERIAL;
}

void Program::Connect() {
    const link::LinkSettings& settings = link.settings;
    if (SerialLinkAtStart(settings.comPort) &&
        protocol::OpenSerialPort(session, settings.comPort, settings.baudIndex) >= 0)
        protocol::ConnectSequence(session);
}

bool Program::OpenPortOfTheSettings() {
    const link::LinkSettings settings =
        views::ReadLinkSettings(paths.settingsReadFile, link.settings);
    if (!SerialLinkAtStart(settings.comPort) || link.open(settings.comPort, settings.baudIndex) < 0)
        return false;
    portAtStart_ = settings.comPort;
    return true;
}

void Program::LoadPanelsOnTheLine(bool sequenceRunning) {
    if (panelsOnTheLine_ != kNotYet) return;
    const std::string dummyFrameStatus = session.statusText;
    panelsOnTheLine_ = LoadPanels();
    if (panelsOnTheLine_ < 0) return;
    SetDefaults();
    // What the open and the dummy frame showed while there was no panel.
    protocol::ShowPortOpened(session, portAtStart_, 0);
    session.status(dummyFrameStatus);
    // The window is there while the sequence runs, and shows its progress.
    if (sequenceRunning) views_->ShowWhileConnecting();
}

int Program::Start() {
    // What an earlier run that was killed while writing the settings left.
    core::RemoveStaleTemporaries(paths.settingsFile);
    if (OpenPortOfTheSettings()) {
        // The connect sequence starts at once; the panels are made and shown
        // in its first pause, and the window takes input when it has ended.
        loop.doInPause(this, [this] { LoadPanelsOnTheLine(true); });
        protocol::ConnectSequence(session);
        LoadPanelsOnTheLine(false); // had the sequence not paused
        if (panelsOnTheLine_ < 0) return -1;
    } else {
        // Step by step, and the open that fails again says why.
        if (LoadPanels() < 0) return -1;
        SetDefaults();
        Connect();
    }
    views_->ShowMainPanel();
    return 0;
}

int Program::Run() {
    if (Start() < 0) return -1;
    loop.run();
    DiscardPanels();
    return 0;
}

} // namespace kvor::app
