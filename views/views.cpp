#include "views/views.h"

#include "ui/ui.h"
#include "views/help.h"
#include "views/logo.h"
#include "views/settings_file.h"

#include <algorithm>

namespace kvor::views {

using namespace core;
using namespace ui;

namespace {

// Live data reach the screen 20 times a second: read-outs stay legible, the
// graphs move smoothly, and drawing leaves the line and the CPU alone.
constexpr int kDrawIntervalMs = 50;
// How much later the timer draws when no frame came to do it.
constexpr int kDrawSlackMs = 20;

// The pages lie below the logo strip, in the left column of the main panel.
constexpr int kPageTop = 68;

constexpr const char* kEdgeLabels[] = {"LEFT-EDGE", "RIGHT-EDGE", "WIDTH"};
constexpr const char* kPeakLabels[] = {"LEFT-PEAK", "RIGHT-PEAK", "PEAK-TO-PEAK"};

// Acquisition buttons dimmed while RUN (RUN, VIDEO) or VIDEO (and TEACH) run.
void DimAcquisition(bool teachToo) {
    SetCtrlDimmed(PANEL, MAIN_BTNRun, true);
    SetCtrlDimmed(PANEL, MAIN_BTNVideo, true);
    if (teachToo) SetCtrlDimmed(PARA2, PARA2_ButtonTeach, true);
}

} // namespace

Views::Views(protocol::Session& s, Paths p)
    : session(s), paths(std::move(p)), profiles(s), live(s, bar), roll(s), binding(s, bar),
      controls(s, bar, profiles), recorder(s, paths), dialog(s, paths),
      buttons(s, paths, binding, bar), mainPanel(s, paths, roll),
      graphExport(s, paths, roll, [this] { drawNow(); }), lineMonitor(paths), reconnector(s) {
    mainPanel.registerHandlers();
    graphExport.registerHandlers();
    lineMonitor.registerHandlers();
    buttons.registerHandlers();
    controls.registerHandlers();
    recorder.registerHandlers();
    dialog.registerHandlers();
    InstallHelp(session.identity);
    session.setScreen(this);
    drawTimer_.setSingleShot(true);
    QObject::connect(&drawTimer_, &QTimer::timeout, &drawTimer_, [this] { drawNow(); });
}

Views::~Views() {
    session.setScreen(nullptr);
    UiReset();
}

int Views::LoadPanels() {
    if (LoadPanel(0, PANEL) < 0) return -1;
    for (PanelId page : {PARA1, PARA2, RECORDER, CALIB, POPUP})
        if (LoadPanel(PANEL, page) < 0) return -1;
    SetPanelTitle(PANEL, std::string(kProductText) + " " + kVersionText);
    // The pages lie on top of each other; the dialog opens over the panel
    // (the connect sequence may open it already).
    for (PanelId page : {PARA1, PARA2, RECORDER, CALIB}) SetPanelPos(page, kPageTop, 8);
    SetPanelPos(POPUP, 278, 336);
    return 0;
}

void Views::DiscardPanels() {
    lineMonitor.close();
    for (PanelId p : {PARA1, PARA2, CALIB, RECORDER, POPUP, PANEL}) DiscardPanel(p);
}

void Views::SetDefaults() {
    InitParameterControls();
    dialog.showStart();
    bar.setUp(session.identity.pixelCount);
    roll.setUp();
    profiles.setUp();
    // Decimal places of the millimetre read-outs until a sensor model sets them.
    SetCtrlPrecision(PANEL, MAIN_NUMValueMm, 3);
    SetCtrlPrecision(PANEL, MAIN_NUMTolUpMm, 2);
    SetCtrlPrecision(PANEL, MAIN_NUMTolLoMm, 2);
    // The pages show the defaults until the settings or a sensor say more, so
    // that a SEND before any GET never sends what the empty controls hold.
    binding.SetPanelValues();
    controls.showLockedCalibration();

    ShowLogo(paths, 2);
    ReadAppVarFromIniFile(paths.settingsReadFile, session, binding);
    recorder.showStart();

    const ParameterBlock& p0 = session.params.std0;
    bar.start(p0);
    session.params.lines.videoThreshold =
        VideoThresholdValue(session.identity.videoFullScale, p0.word[word::VideoThreshold]);
    roll.applyTraceSettings();
}

void Views::PrepareMainPanel() { PaintOffScreen({PANEL, PARA1}); }

void Views::ShowMainPanel() {
    PreparePanels(session);
    SetCtrlVal(PANEL, MAIN_TOGGBTN_Para1, 1);
    DisplayPanel(PANEL);
    DisplayPanel(PARA1);
    SetActivePanel(PANEL);
    SetActiveCtrl(PANEL, MAIN_BTNStop);
}

// --- Status and link -----------------------------------------------------------

void Views::showStatus(const std::string& text) { SetCtrlVal(PANEL, MAIN_StatusLine, text); }

void Views::showDialogStatus(const std::string& text) { SetCtrlVal(POPUP, POPUP_TEXTstatus, text); }

void Views::showComPort(int port) { SetCtrlVal(PANEL, MAIN_NUMComPort, port); }

void Views::portOpenFailed(const std::string& device, int) { dialog.ports.openFailed(device); }

void Views::portLost() { reconnector.portLost(); }

void Views::baudRateChanged() { SetCtrlDimmed(POPUP, POPUP_CBTNTryToConnect, false); }

void Views::message(const std::string& title, const std::string& text) {
    MessagePopup(title, text);
}

// --- Identification ------------------------------------------------------------

void Views::dimmButtons(bool dimmed) { DimmButtons(dimmed ? 1 : 0); }

void Views::setSendDimmed(bool dimmed) { SetCtrlDimmed(PANEL, MAIN_BTNSend, dimmed); }

void Views::echoFailed() { dialog.openAfterEchoFailure(); }

void Views::setProfileAxes(uint16_t pixelCount) { profiles.setAxes(pixelCount); }

void Views::applyCatalogueRow(const CatalogueEntry& e) {
    for (int i = 0; i < 4; ++i) ReplaceTextBoxLine(CALIB, CALIB_TEXTsensorinfo, i, e.lines[i]);
    if (e.setsDecimals) {
        SetCtrlPrecision(PANEL, MAIN_NUMValueMm, e.decimals[0]);
        SetCtrlPrecision(PANEL, MAIN_NUMTolUpMm, e.decimals[1]);
        SetCtrlPrecision(PANEL, MAIN_NUMTolLoMm, e.decimals[2]);
    }
    // Each row says which inputs its model has; a model without a row
    // leaves them as they are.
    SetCtrlDimmed(PARA1, PARA1_DROPhardware, e.dimHardwareMode);
    SetCtrlDimmed(PARA2, PARA2_NUMTriggThreshold, e.dimTriggerThreshold);
    SetCtrlDimmed(CALIB, CALIB_BINSWopmode, e.dimCcdOpMode);
}

void Views::showNoModelInformation() {
    const std::string blanks(25, ' ');
    ReplaceTextBoxLine(CALIB, CALIB_TEXTsensorinfo, 0, "No information avialable!");
    for (int i = 1; i < 4; ++i) ReplaceTextBoxLine(CALIB, CALIB_TEXTsensorinfo, i, blanks);
}

void Views::setEvaluationLabels(bool peak) {
    const char* const* labels = peak ? kPeakLabels : kEdgeLabels;
    for (int i = 0; i < 3; ++i) ReplaceListItemLabel(PARA1, PARA1_DROPevalmode, i, labels[i]);
}

void Views::setTriggerItemThree(const char* label) {
    ReplaceListItemLabel(PARA2, PARA2_DROPtrigmode, 3, label);
}

// --- Parameter pages -----------------------------------------------------------

void Views::readPages(Layout layout) { binding.readPages(layout); }

void Views::fillPages(Layout layout) { binding.fillPages(layout); }

void Views::showMemoryTarget(int target) { ShowMemoryTarget(target); }

// --- Live measurement and video --------------------------------------------------

void Views::runStarted() {
    ShowSharedGraph(GRAPH_ROLL);
    SetCtrlVisible(PANEL, MAIN_TOGGButtonZoom, true);
    DimAcquisition(false);
}

void Views::videoStarted() {
    ShowSharedGraph(GRAPH_VIDEO);
    SetCtrlVisible(PANEL, MAIN_TOGGButtonZoom, false);
    DimAcquisition(true);
}

void Views::acquisitionStopped() {
    drawNow();
    SetCtrlDimmed(PANEL, MAIN_BTNRun, false);
    SetCtrlDimmed(PANEL, MAIN_BTNVideo, false);
    SetCtrlDimmed(PARA2, PARA2_ButtonTeach, false);
}

void Views::drawMeasurement() {
    roll.addSample();
    barPending_ = rollPending_ = true;
    drawSoon();
}

void Views::drawVideo() {
    barPending_ = videoPending_ = true;
    drawSoon();
}

// While frames come, the wake-up of the first frame after the interval draws:
// the program wakes for the frame anyway. The timer, a little later, draws
// what the last frame of a series brought.
void Views::drawSoon() {
    const int sinceMs = int(std::min(1e3 * (session.loop.timer() - lastDrawAt_), 1e6));
    if (sinceMs >= kDrawIntervalMs) {
        drawNow();
        return;
    }
    if (!drawTimer_.isActive()) drawTimer_.start(kDrawIntervalMs + kDrawSlackMs - sinceMs);
}

void Views::drawNow() {
    drawTimer_.stop();
    lastDrawAt_ = session.loop.timer();
    if (videoPending_) profiles.setVideoXRange(session.identity.pixelCount);
    if (barPending_) live.drawBar();
    if (rollPending_) roll.show();
    if (videoPending_) {
        profiles.setVideoYRange(session.identity.videoFullScale);
        profiles.PlotVIDEOCurve();
    }
    barPending_ = rollPending_ = videoPending_ = false;
}

void Views::moveTeachCursor(uint16_t teachValue) { bar.moveCursor(1, teachValue, 0.75); }

// --- Linearisation table ---------------------------------------------------------

void Views::prepareTableBar(double xMax) { bar.clear(xMax); }

void Views::drawTableBar(double x, bool complete) { bar.drawProgress(x, complete); }

void Views::showTableProgress(int index) { SetCtrlVal(PANEL, MAIN_NUMMax, index); }

// --- Data recorder ----------------------------------------------------------------

void Views::recordingDimmed(bool dimmed) {
    if (!dimmed) drawNow(); // the series is over: its last sample shows
    recorder.recordingDimmed(dimmed);
}

void Views::recordingStarted(const std::string& date, const std::string& time) {
    recorder.recordingStarted(date, time);
}

void Views::recorderBox(const std::string& text) { recorder.showBox(text); }

void Views::recorderBoxStyle(const protocol::BoxStyle& style) { recorder.styleBox(style); }

void Views::recorderCounter(int samples) { recorder.showCounter(samples); }

void Views::recordDuration(long long seconds) { ShowRecordDuration(seconds); }

void Views::drawSample() {
    barPending_ = true;
    drawSoon();
}

} // namespace kvor::views
