/*
 * Handles the buttons of the connection dialog and keeps three sets of values in step: the
 * dialog's controls, the settings in use (linkKind, linkSettings, linkAddress, linkTcpPort) and
 * rememberedLink, which Discard restores. Pressing the connect toggle takes the snapshot and shows
 * the dialog; a try opens the serial port with the chosen values and, on success, enables Accept.
 * Accept copies the controls into the settings and has them written, Discard copies the snapshot
 * back into both. The work above the dialog is reached through hooks, which may be unset.
 */
#include "popup.h"

#include "com232.h"
#include "frames.h"
#include "live_values.h"
#include "ui.h"

#include <cstring>

int linkKind = LINK_SERIAL;
std::string linkAddress, linkTcpPort;
LinkChoice rememberedLink;

namespace {

// Its members stay null until SetPopupHooks is called, so each use tests its pointer first.
PopupHooks hooks;

// Reads the fields of both link kinds, including those that are hidden at the moment.
LinkChoice DialogValues() {
    return LinkChoice{GetCtrlInt(POPUP, POPUP_DROPCommType), GetCtrlInt(POPUP, POPUP_NUMrs232comport),
                      GetCtrlInt(POPUP, POPUP_DROPBaudRate), GetCtrlString(POPUP, POPUP_EDITIpAdress),
                      GetCtrlString(POPUP, POPUP_TEXTtcpport)};
}

void CloseDialog() {
    SetCtrlVisible(POPUP, POPUP_HelpText3, false);
    SetCtrlVal(PANEL, MAIN_TOGGBTNConnect, 0);
    HidePanel(POPUP);
}

void ShowBoth(const char* text) {
    SetStatusText(text);
    ShowStatusBoth();
}

// Every button of the dialog and the connect toggle stop a running loop
// when pressed, before they act.
bool StopsLoopOnPress(int event) {
    // The press and the commit arrive as separate events: the press only stops the loop, and the
    // handler's own work waits for the commit.
    if (event == EVENT_LEFT_CLICK) runState = RUN_STOPPED;
    return event == EVENT_COMMIT;
}

} // namespace

void ShowControlsFor(int kind) {
    const bool serial = kind == LINK_SERIAL;
    for (int c : {POPUP_grpSerial, POPUP_NUMrs232comport, POPUP_DROPBaudRate})
        SetCtrlVisible(POPUP, c, serial);
    for (int c : {POPUP_grpTcp, POPUP_EDITIpAdress, POPUP_TEXTtcpport})
        SetCtrlVisible(POPUP, c, !serial);
}

void PopupSetDefaults() {
    linkKind = LINK_SERIAL;
    linkAddress.clear();
    linkTcpPort.clear();
    rememberedLink = LinkChoice{LINK_SERIAL, 1, 1, {}, {}};
}

void SetPopupHooks(const PopupHooks& h) { hooks = h; }

int CC_TOGGBTNConnect(int, int control, int event) {
    if (!StopsLoopOnPress(event)) return 0;
    // The click has already flipped the toggle when this runs. Setting it to 1 keeps it pressed
    // while the dialog is up; CloseDialog releases it. A value of 0 therefore means the dialog was
    // already opened, and returning here keeps the snapshot from being overwritten with
    // half-edited values.
    const int was = GetCtrlInt(PANEL, control);
    SetCtrlVal(PANEL, control, 1);
    if (was == 0) return 0; // the click released the pressed toggle
    rememberedLink = DialogValues();
    ShowControlsFor(rememberedLink.kind);
    // Accept stays dimmed until CC_CBTNTryToConnect has opened the port.
    SetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting, true);
    SetCtrlDimmed(POPUP, POPUP_CBTNDiscardComSetting, false);
    DisplayPanel(POPUP);
    return 0;
}

int CC_DROPCommType(int, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    // The kind takes effect at once, before Accept; Discard puts the former one back from
    // rememberedLink.
    linkKind = GetCtrlInt(POPUP, control);
    if (linkKind == LINK_SERIAL || linkKind == LINK_TCP) {
        ShowControlsFor(linkKind);
        SetCtrlVisible(POPUP, POPUP_CBTNChangeBaudRate, linkKind == LINK_SERIAL);
    }
    return 0;
}

int CC_CBTNTryToConnect(int, int, int event) {
    if (!StopsLoopOnPress(event)) return 0;
    if (GetCtrlInt(POPUP, POPUP_DROPCommType) != LINK_SERIAL) return 0;
    runState = RUN_STOPPED;
    ProcessSystemEvents();
    // Discard should return to the port and rate in use before the try, so they are saved before
    // linkSettings is overwritten below.
    rememberedLink.comPort = linkSettings.comPort;
    rememberedLink.baudIndex = linkSettings.baudIndex;
    CloseCom();
    linkSettings.comPort = GetCtrlInt(POPUP, POPUP_NUMrs232comport);
    linkSettings.baudIndex = GetCtrlInt(POPUP, POPUP_DROPBaudRate);
    ShowBoth("Init RS-232-COM-Port ...");
    if (OpenSerialPort(linkSettings.comPort, linkSettings.baudIndex) < 0) {
        SetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting, true);
        return 0;
    }
    // The result of the sequence is not used: a port that opened is enough to enable Accept.
    if (hooks.connectSequence) hooks.connectSequence(linkSettings.comPort);
    SetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting, false);
    if (hooks.preparePanels) hooks.preparePanels();
    return 0;
}

int CC_CBTNAcceptComSetting(int, int, int event) {
    if (!StopsLoopOnPress(event)) return 0;
    const LinkChoice chosen = DialogValues();
    linkKind = chosen.kind;
    linkSettings.comPort = chosen.comPort;
    linkSettings.baudIndex = chosen.baudIndex;
    linkAddress = chosen.address;
    linkTcpPort = chosen.tcpPort;
    // The remembered baud index survives Accept. After a try that went from index 1 to 3,
    // linkSettings holds 3 while rememberedLink still holds 1, until the toggle takes a new
    // snapshot.
    const int keptBaud = rememberedLink.baudIndex;
    rememberedLink = chosen;
    rememberedLink.baudIndex = keptBaud;
    // The hook gets no arguments, so the accepted values must be in the globals before the call.
    if (hooks.writeSettings) hooks.writeSettings();
    CloseDialog();
    return 0;
}

int CC_CBTNDiscardComSetting(int, int, int event) {
    if (!StopsLoopOnPress(event)) return 0;
    const LinkChoice& r = rememberedLink;
    linkKind = r.kind;
    linkSettings.comPort = r.comPort;
    linkSettings.baudIndex = r.baudIndex;
    linkAddress = r.address;
    linkTcpPort = r.tcpPort;
    SetCtrlVal(POPUP, POPUP_DROPCommType, r.kind);
    SetCtrlVal(POPUP, POPUP_NUMrs232comport, r.comPort);
    SetCtrlVal(POPUP, POPUP_DROPBaudRate, r.baudIndex);
    SetCtrlVal(POPUP, POPUP_EDITIpAdress, r.address);
    SetCtrlVal(POPUP, POPUP_TEXTtcpport, r.tcpPort);
    SetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting, true);
    CloseDialog();
    return 0;
}

int CC_CBTNChangeBaudRate(int, int, int event) {
    if (!StopsLoopOnPress(event)) return 0;
    linkSettings.baudIndex = GetCtrlInt(POPUP, POPUP_DROPBaudRate);
    linkSettings.comPort = GetCtrlInt(POPUP, POPUP_NUMrs232comport);
    // Old bytes and an old replyKind are cleared before sending; a REPLY_PARAMETER left from an
    // earlier exchange would otherwise end the wait at once.
    FlushInQ();
    FlushOutQ();
    replyKind = REPLY_NONE;
    std::memset(&payload, 0, sizeof payload);
    BuildCommandFrame(CMD_BAUDRATE, linkSettings.baudIndex);
    // The command and its reply still travel at the old rate. The port moves to the new one only
    // after the reply, and a time-out leaves it as it is.
    ComWrt(txBuffer, kFrameSize);
    ShowBoth("Try to change baudrate...");
    if (!WaitForReply([] { return replyKind == REPLY_PARAMETER; })) {
        ShowBoth("Timeout: changing RS-232-baudrate...");
        return 0;
    }
    SetStatusText("Baudrate-change OK!");
    // Drops what is left from the old rate before the port is opened again.
    FlushInQ();
    FlushOutQ();
    const int result = ReopenSerialPort(linkSettings.comPort, linkSettings.baudIndex);
    if (result < 0)
        SetStatusText(PortErrorText(result));
    else
        SetCtrlDimmed(POPUP, POPUP_CBTNTryToConnect, false);
    ShowStatusBoth();
    return 0;
}

void RegisterPopupHandlers() {
    SetCtrlHandler(PANEL, MAIN_TOGGBTNConnect, CC_TOGGBTNConnect);
    SetCtrlHandler(POPUP, POPUP_DROPCommType, CC_DROPCommType);
    SetCtrlHandler(POPUP, POPUP_CBTNTryToConnect, CC_CBTNTryToConnect);
    SetCtrlHandler(POPUP, POPUP_CBTNAcceptComSetting, CC_CBTNAcceptComSetting);
    SetCtrlHandler(POPUP, POPUP_CBTNDiscardComSetting, CC_CBTNDiscardComSetting);
    SetCtrlHandler(POPUP, POPUP_CBTNChangeBaudRate, CC_CBTNChangeBaudRate);
}
