// The program object: it creates and owns the event loop, the serial link,
// the session with the sensor and the views, and runs start-up, the event
// loop and shutdown.
#pragma once

#include "link/event_loop.h"
#include "link/port.h"
#include "link/serial_link.h"
#include "protocol/session.h"
#include "protocol/traffic_log.h"
#include "views/views.h"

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
};

class Program {
  public:
    // Needs a QApplication. Registers every handler; nothing is shown yet.
    explicit Program(ProgramOptions options = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Start-up up to the event loop: the panels, the start values and the
    // settings file, the port and the connect sequence, the main panel.
    // When the port of the settings opens, the connect sequence goes first
    // and the panels and start values are made in its first pause.
    // 0, or -1 when a panel cannot be loaded.
    int Start();
    // Start-up, the event loop until the main panel closes, and shutdown.
    // 0 after a normal end, -1 when a panel cannot be loaded.
    int Run();

    // The steps of Start, for tests that go one step at a time.
    int LoadPanels();
    void SetDefaults();
    // Opens the port of the link settings (the simulated device, if any)
    // and runs the connect sequence when it opens.
    void Connect();

  private:
    // True when the start opens a serial link; the COM port then opens the
    // simulated device, if there is one.
    bool SerialLinkAtStart(int comPort);
    // Opens the port the settings file names, quietly; true when it opened.
    bool OpenPortOfTheSettings();
    // Once: the panels and start values, and what was shown meanwhile.
    void LoadPanelsOnTheLine();

    static constexpr int kNotYet = 1;
    int panelsOnTheLine_ = kNotYet; // then LoadPanels' result
    int portAtStart_ = 0;
    std::unique_ptr<link::EventLoop> ownLoop_;

  public:
    ProgramOptions options;
    link::EventLoop& loop;
    link::SerialLink link;
    protocol::Session session;
    views::Views views;
    protocol::TraceFile trace; // --trace: every frame in and out
};

} // namespace kvor::app
