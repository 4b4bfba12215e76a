#include "views/help.h"

#include "ui/ui.h"

#include <algorithm>

namespace kvor::views {

using namespace ui;

namespace {

// One control's help. refControl 0: the control's own rectangle; otherwise
// the rectangle of that control on the same panel. textUpTo302, when set,
// replaces text for sensors with firmware version 302 or below.
struct HelpEntry {
    int panel, control;
    HelpBox box;
    int refControl;
    HelpPlace place;
    const char* text;
    const char* textUpTo302 = nullptr;
};

constexpr HelpBase L = HelpBase::Left, LW = HelpBase::Right, LmW = HelpBase::LeftMinusWidth;

constexpr const char* kVideoGraphText =
    "VIDEO-GRAPH-WINDOW:\nVisualizes the actual video signal\nof the CCD-sensor. The video "
    "signal\nrepresents the analog-value of each pixel.\nBecause of the limited baudrate of "
    "the\nserial RS232 interface, the graph is\nrefreshed slowly.\n";

constexpr HelpEntry kHelp[] = {
    // Main panel.
    {PANEL,
     MAIN_BTNRun,
     HELP_BOX1,
     0,
     {LW, 10, -10},
     "RUN-BUTTON:\nStart the continuosly serial RS232-data-\ntransfer between PC and K-VOR "
     "sensor...\nA frame of 16 meas.-values is transferred!"},
    {PANEL,
     MAIN_BTNStop,
     HELP_BOX1,
     0,
     {LW, 10, -10},
     "STOP-BUTTON:\nStops the serial RS232-data-transfer\nbetween PC and K-VOR sensor."},
    {PANEL,
     MAIN_BTNVideo,
     HELP_BOX1,
     0,
     {LW, 10, -10},
     "VIDEO-BUTTON:\nTransfer video-signal (pixel information)\n= intensity profile at "
     "CCD-line, via\nserial communication interface to PC."},
    {PANEL,
     MAIN_ButtonReset,
     HELP_BOX1,
     0,
     {LW, 10, -10},
     "RESET-BUTTON:\nReset the actual maxima und minima\nvalues at the K-VOR-hardware.\nNo "
     "software/hardware reset is done !"},
    {PANEL,
     MAIN_TOGGButtonZoom,
     HELP_BOX1,
     0,
     {LW, 10, -10},
     "ZOOM-TOGGLE-BUTTON:\nActivate / Deactivate automatic\nzoom function for y-axis of "
     "\nmeasurement-values. RUN-mode"},
    {PANEL,
     MAIN_BTNSend,
     HELP_BOX1,
     0,
     {LW, 20, -20},
     "SEND-BUTTON:\nSend parameter-frame to EEPROM- or\nRAM-memory of the K-VOR-sensor!"},
    {PANEL,
     MAIN_BTNGet,
     HELP_BOX1,
     0,
     {LW, 20, -20},
     "GET-BUTTON:\nGet parameter-frame of K-VOR sensor\nfrom EEPROM- or RAM-memory ..."},
    {PANEL,
     MAIN_NEDITEdgeLeft,
     HELP_BOX1,
     0,
     {LW, 10, -20},
     "E-BEG:\nSet evaluation begin at the K-VOR sensor\nEvaluation starts with this pixel ..."},
    {PANEL,
     MAIN_NEDITEdgeRight,
     HELP_BOX1,
     0,
     {LmW, -100, -20},
     "E-END:\nSet evaluation end at the K-VOR sensor\nEvaluation ends with this pixel ..."},
    {PANEL,
     MAIN_BTNSaveGraph,
     HELP_BOX1,
     0,
     {L, -105, -100},
     "SAVE-GRAPH-BUTTON:\nSave the graph on display (roll, video\nor data graph) as picture "
     "(PNG, SVG,\nPDF) or its values as table (CSV).\nShortcut: Ctrl+S"},
    {PANEL,
     MAIN_BTNLineMonitor,
     HELP_BOX1,
     0,
     {L, -150, -115},
     "LINE-MONITOR-BUTTON:\nOpens a window listing every frame sent\nto and received from the "
     "K-VOR sensor\n(time, bytes in hex, command), live.\nPause, filter by command, save as "
     "trace\nfile for the sensor's maker.\nShortcut: Ctrl+L"},
    {PANEL,
     MAIN_TOGGBTNConnect,
     HELP_BOX1,
     0,
     {LW, 10, -35},
     "CONNECT-BUTTON:\nOpens a popup-window to preset some\nsettings for the serial rs232 "
     "data-transfer"},
    // The three graphs share one place; their box goes beside the roll graph.
    {PANEL,
     MAIN_GRAPHRaw,
     HELP_BOX2,
     MAIN_GRAPHRaw,
     {L, 80, 40},
     "ROLL-GRAPH-WINDOW:\nVisualizes the actual measurement value\nin pixel. The Graph is "
     "displayed in a\n'roll-mode', the latest value is rolling from\nthe left (index=100) to "
     "the right.\nThe baudrate of the serial rs232-interface\nlimits the update-rate of this "
     "graph."},
    {PANEL, MAIN_GRAPHVideo, HELP_BOX2, MAIN_GRAPHRaw, {L, 80, 40}, kVideoGraphText},
    {PANEL, MAIN_GRAPHData, HELP_BOX2, MAIN_GRAPHRaw, {L, 80, 40}, kVideoGraphText},
    // Para1 page.
    {PARA1,
     PARA1_DROPevalmode,
     HELP_BOX1,
     0,
     {LW, 20, -10},
     "EVALUATION-MODE:\nDrop-down element to select an\nevaluation mode at the K-VOR-sensor."},
    {PARA1,
     PARA1_DROPhardware,
     HELP_BOX1,
     0,
     {LW, 20, -10},
     "HARDWARE OPERATION-MODE:\nDrop-down element to enable or disable \nharware components "
     "e.g. the button or\npotentiometer at the K-VOR-housing."},
    {PARA1,
     PARA1_DROPpolarity,
     HELP_BOX1,
     0,
     {LW, 20, -10},
     "POLARITY:\nDrop-down element to change the polarity\n(0V,+24VDC) of the digital outputs "
     "OUT0,\nand OUT1 at the K-VOR-sensor."},
    {PARA1,
     PARA1_DROPaverage,
     HELP_BOX2,
     0,
     {LW, 20, -10},
     "AVERAGE:\nNumber of CCD-scans which are stored\nin a ring-buffer. On each main-loop\n"
     "-cycle a mean-value is calculated\nfrom the ring-buffer.\nThe switching frequency is "
     "not reduced!\nAveraging affects the analog output\nvoltage (smoothing)."},
    {PARA1,
     PARA1_DROPanaMode,
     HELP_BOX1,
     0,
     {LW, 20, -10},
     "ANALOG-OUT:\nDrop-down element to preset the mode\nof the analog output. The "
     "analog-output\nis connected to /pin8/red/8-pole socket."},
    {PARA1,
     PARA1_DROPzoomMode,
     HELP_BOX1,
     0,
     {LW, 20, -10},
     "ZOOM-MODE:\nDrop-down element to preset the zoom \nmode of the analog output. \n"},
    {PARA1,
     PARA1_NEDITToleranceUP,
     HELP_BOX1,
     0,
     {LW, 20, -10},
     "TOLERANCE-HIGH:\nNumerical input field to preset the upper\ntolerance limit in [pixel] "
     "= distance to\nthe teach-in-value."},
    {PARA1,
     PARA1_NEDITToleranceLO,
     HELP_BOX1,
     0,
     {LW, 20, -10},
     "TOLERANCE-LOW:\nNumerical input field to preset the lower\ntolerance limit in [pixel] = "
     "distance to\nthe teach-in-value.",
     "TOLERANCE-VALUE:\nNumerical input field to preset the lower\nand upper tolerance limit in "
     "[pixel] \nat the hardware."},
    // Para2 page.
    {PARA2,
     PARA2_DROPtrigmode,
     HELP_BOX1,
     0,
     {LW, 20, -10},
     "TRIGGER-MODE:\nSelect a trigg.-mode at the K-VOR-sensor.\nFor external trigger mode "
     "IN0=Pin3[green]\nof 8-pole. female plc-connector is used !"},
    {PARA2,
     PARA2_SLIDEpower,
     HELP_BOX1,
     0,
     {LW, 170, -10},
     "POWER:\nWith this slider, the power of the light-\nsource at the K-VOR-sensor can be "
     "set."},
    {PARA2,
     PARA2_SLIDEVideoThreshold,
     HELP_BOX1,
     0,
     {LW, 50, -10},
     "V-THD:\nWith this slider, the video-threshold for\nthe calculation of the edges can be "
     "set.\nIt is displayed by the green horiz. line!"},
    {PARA2,
     PARA2_NUMTriggThreshold,
     HELP_BOX1,
     PARA2_SLIDEVideoThreshold,
     {LW, 30, -10},
     "V-THD:\nWith edit-field, the trigger-threshold for\nthe internal trigger function can "
     "be set.\nIt is displayed by the black horiz. line!"},
    {PARA2,
     PARA2_DROPpowermode,
     HELP_BOX1,
     0,
     {LW, 25, -10},
     "PMODE:\nWith this drop-down, the working-mode\nof the light-source at the K-VOR-sensor "
     "can be set."},
    {PARA2,
     PARA2_ButtonTeach,
     HELP_BOX1,
     0,
     {L, 90, -10},
     "TEACH-BUTTON:\nStart teach procedure at K-VOR-sensor.\nThe actual pixel-position == "
     "teach value"},
    {PARA2,
     PARA2_NEDITTeach,
     HELP_BOX1,
     0,
     {L, 250, -10},
     "TEACH-VALUE:\nNumerical input field to preset\nan actual pixel-position == teach value"},
    // Calib page.
    {CALIB,
     CALIB_BINSWopmode,
     HELP_BOX1,
     0,
     {LW, 160, -10},
     "OPERATION-MODE:\nBinary-switch to set the operation mode\nof the CCD-receiver."},
    // Connection dialog: box 3 lies on the dialog itself.
    {POPUP,
     POPUP_CBTNTryToConnect,
     HELP_BOX3,
     0,
     {L, 15, -65},
     "TRY TO CONNECT BUTTON:\nOutputs a serial data-frame to sensor and\nwaiting for an echo! "
     "The data-frame is sent\nwith the preset baudrate and com port number."},
    {POPUP,
     POPUP_CBTNAcceptComSetting,
     HELP_BOX3,
     0,
     {L, 10, -65},
     "ACCEPT COM SETTINGS BUTTON:\nExit the CONNECT-popup-window !\nStore actual settings for "
     "baudrate and com port number."},
    {POPUP,
     POPUP_CBTNDiscardComSetting,
     HELP_BOX3,
     0,
     {L, -200, -65},
     "DISCARD BUTTON:\nExit the CONNECT-popup-window !\nUse old settings for baudrate and com "
     "port number."},
};

struct BoxControl {
    int panel, control;
};

BoxControl BoxOf(HelpBox box) {
    switch (box) {
    case HELP_BOX1: return {PANEL, MAIN_HelpText1};
    case HELP_BOX2: return {PANEL, MAIN_HelpText2};
    case HELP_BOX3: return {POPUP, POPUP_HelpText3};
    }
    return {PANEL, MAIN_HelpText1};
}

const HelpEntry* FindHelp(int panel, int control) {
    for (const HelpEntry& e : kHelp)
        if (e.panel == panel && e.control == control) return &e;
    return nullptr;
}

int HideOnClick(int panel, int control, int event) {
    if (event == EVENT_LEFT_CLICK || event == EVENT_RIGHT_CLICK)
        SetCtrlVisible(panel, control, false);
    return 0;
}

} // namespace

void ShowHelp(HelpBox box, int refPanel, int refControl, HelpPlace place, const std::string& text) {
    const BoxControl b = BoxOf(box);
    const CtrlRect r = GetCtrlBoundingRect(refPanel, refControl);
    int pageLeft = 0, pageTop = 0;
    if (refPanel != b.panel) GetPanelPos(refPanel, &pageTop, &pageLeft);
    int left = r.left;
    if (place.base == HelpBase::Right) left += r.width;
    if (place.base == HelpBase::LeftMinusWidth) left -= r.width;
    SetCtrlPos(b.panel, b.control, pageTop + r.top + place.dy, pageLeft + left + place.dx);
    // In front of the dialog's controls (box 3), and of the pages, which lie
    // over the main panel (boxes 1 and 2).
    BringCtrlToFront(b.panel, b.control);
    SetCtrlVisible(b.panel, b.control, !GetCtrlVisible(b.panel, b.control));
    SetCtrlVal(b.panel, b.control, text);
    FitTextBoxToText(b.panel, b.control);
}

void RightClickHelp(const core::SensorIdentity& identity, int panel, int control) {
    const HelpEntry* e = FindHelp(panel, control);
    if (!e) return;
    const char* text = e->textUpTo302 && identity.firmwareVersion <= 302 ? e->textUpTo302 : e->text;
    ShowHelp(e->box, e->panel, e->refControl ? e->refControl : e->control, e->place, text);
}

int CC_HelpText1(int panel, int control, int event) { return HideOnClick(panel, control, event); }
int CC_HelpText2(int panel, int control, int event) { return HideOnClick(panel, control, event); }
int CC_HelpText3(int panel, int control, int event) { return HideOnClick(panel, control, event); }

void InstallHelp(const core::SensorIdentity& identity) {
    SetCtrlHandler(PANEL, MAIN_HelpText1, CC_HelpText1);
    SetCtrlHandler(PANEL, MAIN_HelpText2, CC_HelpText2);
    SetCtrlHandler(POPUP, POPUP_HelpText3, CC_HelpText3);
    SetRightClickHook(
        [&identity](int panel, int control) { RightClickHelp(identity, panel, control); });
}

} // namespace kvor::views
