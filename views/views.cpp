// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/views.h"

#include "ui/off_screen.h"
#include "ui/widget_values.h"
#include "views/about_box.h"
#include "views/language.h"
#include "views/logo.h"
#include "views/settings_file.h"
#include "views/tool_tips.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>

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

// The evaluation modes' names, translated as the Para1 page's list.
constexpr const char* kEdgeLabels[] = {QT_TRANSLATE_NOOP("Para1Page", "LEFT-EDGE"),
                                       QT_TRANSLATE_NOOP("Para1Page", "RIGHT-EDGE"),
                                       QT_TRANSLATE_NOOP("Para1Page", "WIDTH")};
constexpr const char* kPeakLabels[] = {QT_TRANSLATE_NOOP("Para1Page", "LEFT-PEAK"),
                                       QT_TRANSLATE_NOOP("Para1Page", "RIGHT-PEAK"),
                                       QT_TRANSLATE_NOOP("Para1Page", "PEAK-TO-PEAK")};

} // namespace

Views::Views(const ViewContext& c)
    : session(c.session), paths(c.paths), forms_(std::make_unique<Forms>()), forms(*forms_),
      bar(*forms.main.ui.GRAPHBar), profiles(c.session, forms.main.ui), live(c.session, bar, forms),
      roll(c.session, forms.main.ui), binding(c.session, bar, forms),
      controls(c.session, bar, profiles, binding, forms),
      recorder(c.session, c.paths, c.popups, forms),
      dialog(c.session, c.paths, c.bindings, c.popups, binding, forms),
      buttons(c.session, c.paths, c.popups, binding, bar, forms),
      mainPanel(c.session, c.paths, roll, forms, dialog.settings),
      graphExport(c.session, c.paths, c.popups, roll, profiles, *forms.main.ui.BTNSaveGraph,
                  [this] { drawNow(); }),
      lineMonitor(c.paths, c.popups, c.ring, forms.main, *forms.main.ui.BTNLineMonitor),
      review(c.session, c.paths, c.popups), reconnector(c.session), help(c.session.identity, forms),
      actions(
          forms, help, [this] { showAbout(); }, [this] { review.openDialog(); }),
      connection(c.session, forms),
      gate(forms.main, forms.dialog, *forms.dialog.ui.CBTNDiscardComSetting,
           [this]() -> QAbstractButton* {
               Ui::ConnectionDialog& d = forms.dialog.ui;
               return d.CBTNAcceptComSetting->isEnabled() ? d.CBTNAcceptComSetting
                                                          : d.CBTNTryToConnect;
           }),
      popups_(c.popups) {
    session.setScreen(this);
    // After every view that corrects an input as it changes.
    binding.watchEdits();
    SetToolTips(forms, help, actions);
    SetTabOrder(forms);
    drawTimer_.setSingleShot(true);
    QObject::connect(&drawTimer_, &QTimer::timeout, &drawTimer_, [this] { drawNow(); });
}

Views::~Views() {
    session.setScreen(nullptr);
    lineMonitor.close();
    review.close();
    // The widgets go first, while the views their signals reach still live.
    forms_.reset();
}

void Views::SetDefaults() {
    Ui::MainPanel& main = forms.main.ui;
    bar.setUp(session.identity.pixelCount);
    roll.setUp();
    profiles.setUp();
    // Decimal places of the millimetre read-outs until a sensor model sets them.
    setDecimals(main.NUMValueMm, 3);
    setDecimals(main.NUMTolUpMm, 2);
    setDecimals(main.NUMTolLoMm, 2);
    // The pages show the defaults until the settings or a sensor say more, so
    // that a SEND before any GET never sends what the empty controls hold.
    binding.SetPanelValues();
    controls.showLockedCalibration();

    ShowLogo(forms, paths, 2);
    ReadAppVarFromIniFile(paths.settingsReadFile, session, dialog.settings, binding);
    dialog.showStart();
    dialog.showAddresses();
    recorder.showStart();

    const ParameterBlock& p0 = session.params.std0;
    bar.start(p0);
    session.params.lines.videoThreshold =
        VideoThresholdValue(session.identity.videoFullScale, p0.word[word::VideoThreshold]);
    roll.applyTraceSettings();
}

void Views::PrepareMainPanel() { PaintOffScreen({&forms.main, &forms.para1}); }

void Views::showAbout() { ShowAbout(&forms.main, paths); }

void Views::ShowWhileConnecting() {
    connectSequenceStarted();
    mainPanel.showPage(0);
    forms.main.show();
}

void Views::ShowMainPanel() {
    PreparePanels(forms, binding, session);
    mainPanel.showPage(0);
    forms.main.show();
    forms.main.activateWindow();
    forms.main.ui.BTNStop->setFocus();
}

// --- Status and link -----------------------------------------------------------

// The protocol's texts come in English and are shown in the window's
// language; the hint line looks its hint up by the English text, and
// standard error (-v) gets the English text, as the headless commands.
void Views::showStatus(const std::string& text) {
    setText(forms.main.ui.StatusLine, TranslatedScreenText(text).toStdString());
    connection.statusShown(text);
    if (statusEcho) statusEcho(text);
}

// The window takes no input while the sequence runs: its order and pauses
// stay its own.
void Views::connectSequenceStarted() {
    gate.setBusy(true);
    connection.sequenceStarted();
}

void Views::connectSequenceEnded(bool sensorKnown) {
    gate.setBusy(false);
    connection.sequenceEnded(sensorKnown);
}

void Views::showDialogStatus(const std::string& text) {
    setText(forms.dialog.ui.TEXTstatus, TranslatedScreenText(text).toStdString());
}

void Views::showComPort(int port) { setValue(forms.main.ui.NUMComPort, port); }

void Views::portOpenFailed(const std::string& device, int) {
    connection.portOpenFailed(dialog.ports.openFailed(device));
}

void Views::portLost() {
    reconnector.portLost();
    connection.refreshTitle();
}

void Views::baudRateChanged() {
    dialog.baudRateChanged();
    connection.refreshTitle();
}

void Views::message(const std::string& title, const std::string& text) {
    popups_.message(TranslatedScreenText(title).toStdString(),
                    TranslatedScreenText(text).toStdString());
}

// --- Identification ------------------------------------------------------------

void Views::dimmButtons(bool dimmed) { buttons.dimmButtons(dimmed); }

void Views::setSendDimmed(bool dimmed) { forms.main.ui.BTNSend->setEnabled(!dimmed); }

void Views::echoFailed() { dialog.openAfterEchoFailure(); }

void Views::setProfileAxes(uint16_t pixelCount) { profiles.setAxes(pixelCount); }

void Views::applyCatalogueRow(const CatalogueEntry& e) {
    Ui::MainPanel& main = forms.main.ui;
    for (int i = 0; i < 4; ++i) replaceLine(forms.calib.ui.TEXTsensorinfo, i, e.lines[i]);
    if (e.setsDecimals) {
        setDecimals(main.NUMValueMm, e.decimals[0]);
        setDecimals(main.NUMTolUpMm, e.decimals[1]);
        setDecimals(main.NUMTolLoMm, e.decimals[2]);
    }
    // Each row says which inputs its model has; a model without a row
    // leaves them as they are.
    forms.para1.ui.DROPhardware->setEnabled(!e.dimHardwareMode);
    forms.para2.ui.NUMTriggThreshold->setEnabled(!e.dimTriggerThreshold);
    forms.calib.ui.BINSWopmode->setEnabled(!e.dimCcdOpMode);
}

void Views::showNoModelInformation() {
    const std::string blanks(25, ' ');
    replaceLine(
        forms.calib.ui.TEXTsensorinfo, 0,
        QCoreApplication::translate("CalibPage", "No information avialable!").toStdString());
    for (int i = 1; i < 4; ++i) replaceLine(forms.calib.ui.TEXTsensorinfo, i, blanks);
}

void Views::setEvaluationLabels(bool peak) {
    const char* const* labels = peak ? kPeakLabels : kEdgeLabels;
    QComboBox* modes = forms.para1.ui.DROPevalmode;
    for (int i = 0; i < 3 && i < modes->count(); ++i)
        modes->setItemText(i, QCoreApplication::translate("Para1Page", labels[i]));
}

void Views::setTriggerItemThree(const char* label) {
    QComboBox* modes = forms.para2.ui.DROPtrigmode;
    if (modes->count() > 3) modes->setItemText(3, QCoreApplication::translate("Para2Page", label));
}

// --- Parameter pages -----------------------------------------------------------

void Views::readPages(Layout layout) { binding.readPages(layout); }

void Views::fillPages(Layout layout) { binding.fillPages(layout); }

void Views::showMemoryTarget(int target) { buttons.showMemoryTarget(target); }

// --- Live measurement and video --------------------------------------------------

void Views::dimAcquisition(bool teachToo) {
    forms.main.ui.BTNRun->setEnabled(false);
    forms.main.ui.BTNVideo->setEnabled(false);
    if (teachToo) forms.para2.ui.ButtonTeach->setEnabled(false);
}

void Views::runStarted() {
    profiles.show(GRAPH_ROLL);
    setShown(forms.main.ui.TOGGButtonZoom, true);
    dimAcquisition(false);
}

void Views::videoStarted() {
    profiles.show(GRAPH_VIDEO);
    setShown(forms.main.ui.TOGGButtonZoom, false);
    dimAcquisition(true);
}

void Views::acquisitionStopped() {
    drawNow();
    forms.main.ui.BTNRun->setEnabled(true);
    forms.main.ui.BTNVideo->setEnabled(true);
    forms.para2.ui.ButtonTeach->setEnabled(true);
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

void Views::showTableProgress(int index) { setValue(forms.main.ui.NUMMax, index); }

// --- Data recorder ----------------------------------------------------------------

void Views::recordingDimmed(bool dimmed) {
    if (!dimmed) drawNow(); // the series is over: its last sample shows
    recorder.recordingDimmed(dimmed);
}

void Views::recordingStarted(const std::string& date, const std::string& time) {
    recorder.recordingStarted(date, time);
}

void Views::recorderBox(const std::string& text) {
    recorder.showBox(TranslatedScreenText(text).toStdString());
}

void Views::recorderBoxStyle(const protocol::BoxStyle& style) { recorder.styleBox(style); }

void Views::recorderCounter(int samples) { recorder.showCounter(samples); }

void Views::recordDuration(long long seconds) { recorder.showDuration(seconds); }

// A recorder sample also rolls into the roll graph, which then moves during
// a recording as during RUN, at the same display rate.
void Views::drawSample() {
    roll.addRecordedSample();
    barPending_ = rollPending_ = true;
    drawSoon();
}

} // namespace kvor::views
