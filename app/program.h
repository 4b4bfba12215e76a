// SPDX-License-Identifier: GPL-3.0-or-later
// The program object: it creates and owns the event loop, the serial link,
// the session with the sensor, what the window needs from start to end
// (paths, port bindings, the line monitor's ring, the pop-ups) and, once the
// panels are made, the views; it runs start-up, the event loop and shutdown.
#pragma once

#include "link/event_loop.h"
#include "link/port.h"
#include "link/serial_link.h"
#include "protocol/session.h"
#include "protocol/traffic_log.h"
#include "ui/popups.h"
#include "views/paths.h"
#include "views/port_bindings.h"
#include "views/views.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvor::app {

struct ProgramOptions {
    std::string settingsFile;                       // empty: the default place
    std::vector<std::pair<int, std::string>> ports; // COM port N opens DEVICE
    std::string simulatedDevice;     // when set, the COM port in use opens this device
    link::PortFactory portFactory;   // empty: Qt SerialPort ports
    link::EventLoop* loop = nullptr; // empty: the Qt application's loop
    // Also gets every text of the status line (-v).
    std::function<void(const std::string&)> statusEcho;
};

class Program {
  public:
    // Needs a QApplication. Nothing is shown yet, and no panel is made.
    explicit Program(ProgramOptions options = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Start-up up to the event loop: the panels, the start values and the
    // settings file, the port and the connect sequence, the main panel.
    // When the port of the settings opens, the connect sequence goes first
    // and the panels and start values are made in its first pause.
    int Start();
    // Start-up, the event loop until the main panel closes, and shutdown.
    int Run();

    // The steps of Start, for tests that go one step at a time.
    int LoadPanels();
    void SetDefaults();
    // Opens the port of the link settings (the simulated device, if any)
    // and runs the connect sequence when it opens.
    void Connect();
    // The panels go, after the event loop has ended.
    void DiscardPanels();

    // The close of the main window (its close button, SIGINT, SIGTERM): the
    // settings saved, loops stopped, the port closed, the loop ended. Before
    // the panels exist, it waits for them.
    void requestClose();

    // The views; there are none before LoadPanels.
    views::Views& views() { return *views_; }
    bool hasViews() const { return views_ != nullptr; }

  private:
    // True when the start opens a serial link; the COM port then opens the
    // simulated device, if there is one.
    bool SerialLinkAtStart(int comPort);
    // Opens the port the settings file names, quietly; true when it opened.
    bool OpenPortOfTheSettings();
    // Once: the panels and start values, and what was shown meanwhile.
    // `sequenceRunning`: made in a pause of the connect sequence.
    void LoadPanelsOnTheLine(bool sequenceRunning);

    static constexpr int kNotYet = 1;
    int panelsOnTheLine_ = kNotYet; // then LoadPanels' result
    int portAtStart_ = 0;
    std::unique_ptr<link::EventLoop> ownLoop_;

  public:
    ProgramOptions options;
    link::EventLoop& loop;
    link::SerialLink link;
    protocol::Session session;
    views::Paths paths;
    views::PortBindings portBindings{link, paths.portsFile};
    protocol::TrafficRing ring; // the line monitor's
    ui::Popups popups;
    protocol::TraceFile trace; // --trace: every frame in and out

  private:
    std::unique_ptr<views::Views> views_;
    double serviceIncrement_ = 0;
    bool reconnect_ = true;
    bool askEepromWrite_ = true, askFlashWrite_ = true;
};

} // namespace kvor::app
