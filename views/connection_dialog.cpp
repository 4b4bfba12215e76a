#include "views/connection_dialog.h"

#include "protocol/connection.h"
#include "protocol/identification.h"
#include "ui/ui.h"
#include "views/logo.h"
#include "views/settings_file.h"

namespace kvor::views {

using namespace ui;

namespace {

LinkChoice DialogValues() {
    return LinkChoice{
        GetCtrlInt(POPUP, POPUP_DROPCommType), GetCtrlInt(POPUP, POPUP_NUMrs232comport),
        GetCtrlInt(POPUP, POPUP_DROPBaudRate), GetCtrlString(POPUP, POPUP_EDITIpAdress),
        GetCtrlString(POPUP, POPUP_TEXTtcpport)};
}

void CloseDialog() {
    SetCtrlVisible(POPUP, POPUP_HelpText3, false);
    SetCtrlVal(PANEL, MAIN_TOGGBTNConnect, 0);
    HidePanel(POPUP);
}

} // namespace

void ShowControlsFor(int kind) {
    const bool serial = kind == LINK_SERIAL;
    for (int c : {POPUP_grpSerial, POPUP_NUMrs232comport, POPUP_DROPBaudRate, POPUP_DROPdevice,
                  POPUP_TEXTportHint})
        SetCtrlVisible(POPUP, c, serial);
    for (int c : {POPUP_grpTcp, POPUP_EDITIpAdress, POPUP_TEXTtcpport})
        SetCtrlVisible(POPUP, c, !serial);
}

ConnectionDialog::ConnectionDialog(protocol::Session& session, Paths& paths)
    : ports(session, paths), s_(session), paths_(paths) {}

void ConnectionDialog::showStart() {
    SetCtrlVal(POPUP, POPUP_NUMrs232comport, s_.link.settings.comPort);
    SetCtrlVal(POPUP, POPUP_DROPBaudRate, s_.link.settings.baudIndex);
    SetCtrlVal(POPUP, POPUP_DROPCommType, linkKind);
    ShowControlsFor(linkKind);
}

void ConnectionDialog::openAfterEchoFailure() {
    SetCtrlVal(PANEL, MAIN_TOGGBTNConnect, 1);
    SetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting, true);
    rememberedLink.kind = GetCtrlInt(POPUP, POPUP_DROPCommType);
    rememberedLink.comPort = GetCtrlInt(POPUP, POPUP_NUMrs232comport);
    rememberedLink.address = GetCtrlString(POPUP, POPUP_EDITIpAdress);
    rememberedLink.tcpPort = GetCtrlString(POPUP, POPUP_TEXTtcpport);
    DisplayPanel(POPUP);
    ports.startFollowing();
}

void ConnectionDialog::showBoth(const char* text) {
    s_.setStatusText(text);
    s_.showStatusBoth();
}

// Every button of the dialog and the connect toggle stop a running loop
// when pressed, before they act.
bool ConnectionDialog::stopsLoopOnPress(int event) {
    if (event == EVENT_LEFT_CLICK) s_.runState = core::RUN_STOPPED;
    return event == EVENT_COMMIT;
}

int ConnectionDialog::CC_TOGGBTNConnect(int, int control, int event) {
    if (!stopsLoopOnPress(event)) return 0;
    const int was = GetCtrlInt(PANEL, control);
    SetCtrlVal(PANEL, control, 1);
    if (was == 0) return 0; // the click released the pressed toggle
    rememberedLink = DialogValues();
    ShowControlsFor(rememberedLink.kind);
    SetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting, true);
    SetCtrlDimmed(POPUP, POPUP_CBTNDiscardComSetting, false);
    DisplayPanel(POPUP);
    ports.startFollowing();
    return 0;
}

int ConnectionDialog::CC_DROPCommType(int, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    linkKind = GetCtrlInt(POPUP, control);
    if (linkKind == LINK_SERIAL || linkKind == LINK_TCP) {
        ShowControlsFor(linkKind);
        SetCtrlVisible(POPUP, POPUP_CBTNChangeBaudRate, linkKind == LINK_SERIAL);
    }
    return 0;
}

int ConnectionDialog::CC_CBTNTryToConnect(int, int, int event) {
    if (!stopsLoopOnPress(event)) return 0;
    if (GetCtrlInt(POPUP, POPUP_DROPCommType) != LINK_SERIAL) return 0;
    s_.runState = core::RUN_STOPPED;
    s_.loop.processSystemEvents();
    link::LinkSettings& current = s_.link.settings;
    rememberedLink.comPort = current.comPort;
    rememberedLink.baudIndex = current.baudIndex;
    s_.link.CloseCom();
    current.comPort = GetCtrlInt(POPUP, POPUP_NUMrs232comport);
    current.baudIndex = GetCtrlInt(POPUP, POPUP_DROPBaudRate);
    showBoth("Init RS-232-COM-Port ...");
    if (protocol::OpenSerialPort(s_, current.comPort, current.baudIndex) < 0) {
        SetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting, true);
        return 0;
    }
    protocol::ConnectSequence(s_);
    SetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting, false);
    PreparePanels(s_);
    return 0;
}

int ConnectionDialog::CC_CBTNAcceptComSetting(int, int, int event) {
    if (!stopsLoopOnPress(event)) return 0;
    const LinkChoice chosen = DialogValues();
    linkKind = chosen.kind;
    s_.link.settings.comPort = chosen.comPort;
    s_.link.settings.baudIndex = chosen.baudIndex;
    linkAddress = chosen.address;
    linkTcpPort = chosen.tcpPort;
    const int keptBaud = rememberedLink.baudIndex;
    rememberedLink = chosen;
    rememberedLink.baudIndex = keptBaud;
    WriteAppVarToIniFile(paths_.settingsFile, s_);
    ports.saveBindings();
    CloseDialog();
    return 0;
}

int ConnectionDialog::CC_CBTNDiscardComSetting(int, int, int event) {
    if (!stopsLoopOnPress(event)) return 0;
    const LinkChoice& r = rememberedLink;
    linkKind = r.kind;
    s_.link.settings.comPort = r.comPort;
    s_.link.settings.baudIndex = r.baudIndex;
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

int ConnectionDialog::CC_CBTNChangeBaudRate(int, int, int event) {
    if (!stopsLoopOnPress(event)) return 0;
    s_.link.settings.baudIndex = GetCtrlInt(POPUP, POPUP_DROPBaudRate);
    s_.link.settings.comPort = GetCtrlInt(POPUP, POPUP_NUMrs232comport);
    protocol::ChangeBaudRate(s_);
    return 0;
}

void ConnectionDialog::registerHandlers() {
    SetCtrlHandler(PANEL, MAIN_TOGGBTNConnect, this, &ConnectionDialog::CC_TOGGBTNConnect);
    SetCtrlHandler(POPUP, POPUP_DROPCommType, this, &ConnectionDialog::CC_DROPCommType);
    SetCtrlHandler(POPUP, POPUP_CBTNTryToConnect, this, &ConnectionDialog::CC_CBTNTryToConnect);
    SetCtrlHandler(POPUP, POPUP_CBTNAcceptComSetting, this,
                   &ConnectionDialog::CC_CBTNAcceptComSetting);
    SetCtrlHandler(POPUP, POPUP_CBTNDiscardComSetting, this,
                   &ConnectionDialog::CC_CBTNDiscardComSetting);
    SetCtrlHandler(POPUP, POPUP_CBTNChangeBaudRate, this, &ConnectionDialog::CC_CBTNChangeBaudRate);
    ports.registerHandlers();
}

} // namespace kvor::views
