// SPDX-License-Identifier: GPL-3.0-or-later
// The screen side of the program: the window's forms and every view that
// works on them, made together on one session, and the protocol's Screen,
// which turns what the command sequences report into what the panels show.
//
// The views are made when the program makes its panels (Program::LoadPanels)
// and go with them; what outlives the window (paths, port bindings, the line
// monitor's ring, the pop-ups) is the program's and is lent to them.
#pragma once

#include "protocol/screen.h"
#include "protocol/session.h"
#include "protocol/traffic_log.h"
#include "ui/popups.h"
#include "views/bar_graph.h"
#include "views/command_actions.h"
#include "views/command_buttons.h"
#include "views/connection_dialog.h"
#include "views/connection_status.h"
#include "views/forms.h"
#include "views/graph_export.h"
#include "views/help.h"
#include "views/input_gate.h"
#include "views/line_monitor.h"
#include "views/live_display.h"
#include "views/main_panel.h"
#include "views/panel_binding.h"
#include "views/parameter_controls.h"
#include "views/paths.h"
#include "views/port_bindings.h"
#include "views/profile_graphs.h"
#include "views/reconnector.h"
#include "views/recorder_page.h"
#include "views/review_window.h"
#include "views/roll_graph.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace kvor::views {

// What the program lends the views.
struct ViewContext {
    protocol::Session& session;
    Paths& paths;
    PortBindings& bindings;
    protocol::TrafficRing& ring;
    ui::Popups& popups;
};

class Views : public protocol::Screen {
  public:
    // Makes the window's forms (hidden) and every view; becomes the
    // session's screen.
    explicit Views(const ViewContext& context);
    ~Views() override;
    Views(const Views&) = delete;
    Views& operator=(const Views&) = delete;

    // What the screen shows before the port is opened: start values of the
    // controls, graphs, logo strip, the settings file, the recorder file and
    // the bar graph.
    void SetDefaults();
    // The main panel with the Para1 page, made while the connect sequence
    // runs: it shows the sequence's progress and takes no input until the
    // sequence ends.
    void ShowWhileConnecting();
    // After the connect attempt: the page dependencies, then the main panel
    // with the Para1 page, STOP the active control.
    void ShowMainPanel();
    // Work that makes ShowMainPanel quick, for a moment when the program
    // waits anyway.
    void PrepareMainPanel();
    // The main window.
    QWidget& window() { return forms_->main; }

    protocol::Session& session;
    Paths& paths;
    // When set, every text of the status line goes here as well.
    std::function<void(const std::string&)> statusEcho;

  private:
    std::unique_ptr<Forms> forms_; // first: every view works on them

  public:
    Forms& forms;
    BarGraph bar;
    ProfileGraphs profiles;
    LiveDisplay live;
    RollGraph roll;
    PanelBinding binding;
    ParameterControls controls;
    RecorderPage recorder;
    ConnectionDialog dialog;
    CommandButtons buttons;
    MainPanel mainPanel;
    GraphExport graphExport;
    LineMonitor lineMonitor;
    ReviewWindow review;
    Reconnector reconnector;
    Help help;
    CommandActions actions;
    ConnectionStatus connection;
    InputGate gate;

    // --- protocol::Screen ---------------------------------------------------
    void showStatus(const std::string& text) override;
    void connectSequenceStarted() override;
    void connectSequenceEnded(bool sensorKnown) override;
    void showDialogStatus(const std::string& text) override;
    void showComPort(int port) override;
    void portOpenFailed(const std::string& device, int code) override;
    void portLost() override;
    void baudRateChanged() override;
    void message(const std::string& title, const std::string& text) override;
    void dimmButtons(bool dimmed) override;
    void setSendDimmed(bool dimmed) override;
    void echoFailed() override;
    void setProfileAxes(uint16_t pixelCount) override;
    void applyCatalogueRow(const core::CatalogueEntry& row) override;
    void showNoModelInformation() override;
    void setEvaluationLabels(bool peak) override;
    void setTriggerItemThree(const char* label) override;
    void readPages(core::Layout layout) override;
    void fillPages(core::Layout layout) override;
    void showMemoryTarget(int target) override;
    void runStarted() override;
    void videoStarted() override;
    void acquisitionStopped() override;
    void drawMeasurement() override;
    void drawVideo() override;
    void moveTeachCursor(uint16_t teachValue) override;
    void prepareTableBar(double xMax) override;
    void drawTableBar(double x, bool complete) override;
    void showTableProgress(int index) override;
    void recordingDimmed(bool dimmed) override;
    void recordingStarted(const std::string& date, const std::string& time) override;
    void recorderBox(const std::string& text) override;
    void recorderBoxStyle(const protocol::BoxStyle& style) override;
    void recorderCounter(int samples) override;
    void recordDuration(long long seconds) override;
    void drawSample() override;

    // Draws what the last frames left to draw, now.
    void drawNow();

  private:
    // Drawing at display rate: every frame updates the data at once, and
    // the widgets show the newest 20 times a second, so that painting never
    // limits the frame rate.
    void drawSoon();
    void showAbout();
    // Acquisition buttons dimmed while RUN (RUN, VIDEO) or VIDEO (and TEACH) run.
    void dimAcquisition(bool teachToo);

    ui::Popups& popups_;
    QTimer drawTimer_;
    double lastDrawAt_ = -1; // on the loop's clock; before the first draw: long ago
    bool barPending_ = false, rollPending_ = false, videoPending_ = false;
};

} // namespace kvor::views
