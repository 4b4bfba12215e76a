#include "shell.h"

#include "app_paths.h"
#include "com232.h"
#include "frames.h"
#include "graph_widget.h"
#include "gui.h"
#include "help.h"
#include "identification.h"
#include "linearisation.h"
#include "live.h"
#include "live_values.h"
#include "logo.h"
#include "panel_binding.h"
#include "parameter_sets.h"
#include "popup.h"
#include "recorder.h"
#include "sensor_identity.h"
#include "settings_file.h"
#include "teach.h"
#include "transfer.h"
#include "ui.h"

#include <QDate>
#include <QSettings>

namespace {

struct PageButton {
    int button;
    PanelId page;
};

const PageButton kPages[] = {
    {MAIN_TOGGBTN_Para1, PARA1},
    {MAIN_TOGGBTN_Para2, PARA2},
    {MAIN_TOGGBTN_Recorder, RECORDER},
    {MAIN_TOGGBTN_Calib, CALIB},
};

// The page buttons act as one radio group.
int PageButtonEvent(int control, int event) {
    if (event == EVENT_LEFT_CLICK) {
        for (const PageButton& p : kPages)
            if (p.button != control) SetCtrlVal(PANEL, p.button, 0);
    } else if (event == EVENT_COMMIT) {
        SetCtrlVal(PANEL, control, 1);
        for (const PageButton& p : kPages) {
            if (p.button == control)
                DisplayPanel(p.page);
            else
                HidePanel(p.page);
        }
    }
    return 0;
}

// Roll-graph trace settings: 6 traces, two dark green tolerance limits, the
// black teach value and three red measured-value traces.
void ApplyRollTraceSettings() {
    GraphWidget* roll = Graph(PANEL, MAIN_GRAPHRaw);
    if (!roll) return;
    roll->setStripChart(6, roll->pointsPerScreen());
    const uint32_t colours[] = {0x008000, 0x008000, 0x000000, 0xFF0000, 0xFF0000, 0xFF0000};
    for (int t = 0; t < 6; ++t) roll->setTraceColor(t + 1, QColor(QRgb(colours[t])));
}

// Axis ranges of the graphs as the panel starts: the bar graph spans heights
// 0 to 1 over the line, the roll graph the pixel range over 100 samples.
void SetUpGraphs() {
    if (GraphWidget* bar = Graph(PANEL, MAIN_GRAPHBar)) {
        bar->setAxisRange(GraphWidget::XAxis, 1, identity.pixelCount);
        bar->setAxisRange(GraphWidget::LeftYAxis, 0, 1);
        bar->yAxis->setTicks(false);
        bar->yAxis->setTickLabels(false);
    }
    if (GraphWidget* roll = Graph(PANEL, MAIN_GRAPHRaw)) {
        roll->setStripChart(6, 101);
        roll->setStripReversed(true);
        roll->setAxisRange(GraphWidget::LeftYAxis, 0, identity.pixelCount);
    }
    if (GraphWidget* video = Graph(PANEL, MAIN_GRAPHVideo)) {
        video->setAxisRange(GraphWidget::XAxis, 1, identity.pixelCount);
        video->setAxisRange(GraphWidget::LeftYAxis, 1, identity.videoFullScale);
        video->setVisible(false);
    }
    if (GraphWidget* data = Graph(PANEL, MAIN_GRAPHData)) {
        data->setAxisRange(GraphWidget::XAxis, 1, 256);
        data->setAxisRange(GraphWidget::LeftYAxis, 0, identity.pixelCount);
        data->setVisible(false);
    }
}

void StartBarGraph() {
    GraphWidget* bar = Graph(PANEL, MAIN_GRAPHBar);
    if (!bar) return;
    const ParameterBlock& p0 = params.std0;
    const double teach = p0.word[word::TeachValue];
    bar->deleteAllPlots();
    bar->setCursorPosition(1, teach, 1.0);
    bar->setCursorPosition(2, p0.word[word::EvalBegin], 1.0);
    bar->setCursorPosition(3, p0.word[word::EvalEnd], 1.0);
    const QColor green(0x00, 0xFF, 0x00);
    bar->plotRectangle(teach - p0.word[word::LowerTolerance], 0.0,
                       teach + p0.word[word::UpperTolerance], 0.25, green, green);
}

} // namespace

int LoadPanels() {
    if (LoadPanel(0, PANEL) < 0) return -1;
    for (PanelId page : {PARA1, PARA2, RECORDER, CALIB, POPUP})
        if (LoadPanel(PANEL, page) < 0) return -1;
    return 0;
}

void DiscardPanels() {
    for (PanelId p : {PARA1, PARA2, CALIB, RECORDER, POPUP, PANEL}) DiscardPanel(p);
}

void SetDefaults() {
    // Start values of the shared state.
    ParamsSetDefaults();
    PopupSetDefaults();
    LinkSetDefaults();
    FramesSetDefaults();
    IdentitySetDefaults();
    LiveSetDefaults();
    InitParameterControls();
    SetCtrlVal(POPUP, POPUP_NUMrs232comport, linkSettings.comPort);
    SetCtrlVal(POPUP, POPUP_DROPBaudRate, linkSettings.baudIndex);
    SetCtrlVal(POPUP, POPUP_DROPCommType, linkKind);
    ShowControlsFor(linkKind);
    SetUpGraphs();
    // Decimal places of the millimetre read-outs until a sensor model sets them.
    SetCtrlPrecision(PANEL, MAIN_NUMValueMm, 3);
    SetCtrlPrecision(PANEL, MAIN_NUMTolUpMm, 2);
    SetCtrlPrecision(PANEL, MAIN_NUMTolLoMm, 2);
    // The pages show the defaults until the settings or a sensor say more, so
    // that a SEND before any GET never sends what the empty controls hold.
    SetPanelValues();
    GuiSetDefaults(); // the calibration controls start locked

    ShowLogo(2);
    ReadAppVarFromIniFile(appPaths.settingsFile);

    SetCtrlVal(RECORDER, REC_TEXTrecfile, appPaths.recorderFile);
    SetCtrlVal(RECORDER, REC_TEXTstartdate, QDate::currentDate().toString("dd.MM.yyyy").toStdString());

    StartBarGraph();
    FillVideoXScale(4);
    FillLine(VideoThresholdLine, VideoThresholdValue(identity.videoFullScale,
                                                     params.std0.word[word::VideoThreshold]));
}

int CC_PANEL(int, int, int event) {
    if (event == EVENT_CLOSE) {
        WriteAppVarToIniFile(appPaths.settingsFile);
        runState = RUN_STOPPED;
        Delay(0.2);
        CloseCom();
        QuitUserInterface(0);
    } else if (event == EVENT_PANEL_SIZE) {
        ApplyRollTraceSettings();
    }
    return 0;
}

int CC_TOGGBTN_Para1(int, int control, int event) { return PageButtonEvent(control, event); }
int CC_TOGGBTN_Para2(int, int control, int event) { return PageButtonEvent(control, event); }
int CC_TOGGBTN_Recorder(int, int control, int event) { return PageButtonEvent(control, event); }
int CC_TOGGBTN_Calib(int, int control, int event) { return PageButtonEvent(control, event); }

void RegisterHandlers() {
    SetCtrlHandler(PANEL, 0, CC_PANEL);
    SetCtrlHandler(PANEL, MAIN_TOGGBTN_Para1, CC_TOGGBTN_Para1);
    SetCtrlHandler(PANEL, MAIN_TOGGBTN_Para2, CC_TOGGBTN_Para2);
    SetCtrlHandler(PANEL, MAIN_TOGGBTN_Recorder, CC_TOGGBTN_Recorder);
    SetCtrlHandler(PANEL, MAIN_TOGGBTN_Calib, CC_TOGGBTN_Calib);
    RegisterTransferHandlers();
    RegisterParameterControlHandlers();
    InstallHelp();
    RegisterLiveHandlers();
    RegisterRecorderHandlers();
    RegisterTeachHandlers();
    RegisterLinearisationHandlers();
    RegisterPopupHandlers();
    PopupHooks hooks;
    hooks.connectSequence = ConnectSequence;
    hooks.preparePanels = PreparePanels;
    hooks.writeSettings = [] { WriteAppVarToIniFile(appPaths.settingsFile); };
    SetPopupHooks(hooks);
}

int RunProgram(const StartOptions& options) {
    SetAppPaths(options.settingsFile);
    // The recorder's time increment that reveals the calibration controls is
    // the service technician's own setting, never part of the program.
    SetServiceIncrement(QSettings("K-VOR-MX-Reruz", "service").value("unlock-increment", 0).toDouble());
    RegisterHandlers();
    if (LoadPanels() < 0) return -1;
    SetPanelTitle(PANEL, std::string(kProductText) + " " + kVersionText);
    // The pages lie on top of each other; the dialog opens over the panel
    // (the connect sequence may open it already).
    for (PanelId page : {PARA1, PARA2, RECORDER, CALIB}) SetPanelPos(page, 105, 8);
    SetPanelPos(POPUP, 278, 336);
    SetDefaults();
    ApplyRollTraceSettings();

    if (!options.simulatedDevice.empty()) MapComPort(linkSettings.comPort, options.simulatedDevice);
    if (linkKind == LINK_SERIAL &&
        OpenSerialPort(linkSettings.comPort, linkSettings.baudIndex) >= 0)
        ConnectSequence(linkSettings.comPort);
    PreparePanels();

    SetCtrlVal(PANEL, MAIN_TOGGBTN_Para1, 1);
    DisplayPanel(PANEL);
    DisplayPanel(PARA1);
    SetActivePanel(PANEL);
    SetActiveCtrl(PANEL, MAIN_BTNStop);

    RunUserInterface();
    DiscardPanels();
    return 0;
}
