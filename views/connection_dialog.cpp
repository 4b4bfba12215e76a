#include "views/connection_dialog.h"

#include "core/settings_format.h"
#include "link/network_url.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "ui/ui.h"
#include "views/logo.h"
#include "views/settings_file.h"

#include <vector>

namespace kvor::views {

using namespace ui;

namespace {

LinkChoice DialogValues() {
    return LinkChoice{
        GetCtrlInt(POPUP, POPUP_DROPCommType),   GetCtrlInt(POPUP, POPUP_NUMrs232comport),
        GetCtrlInt(POPUP, POPUP_DROPBaudRate),   GetCtrlString(POPUP, POPUP_EDITIpAdress),
        GetCtrlString(POPUP, POPUP_TEXTtcpport), GetCtrlInt(POPUP, POPUP_DROPtcpProtocol)};
}

void CloseDialog() {
    SetCtrlVisible(POPUP, POPUP_HelpText3, false);
    SetCtrlVal(PANEL, MAIN_TOGGBTNConnect, 0);
    HidePanel(POPUP);
}

std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The device the link kind opens: empty for the serial kind (the COM port's
// own device), the network device for the TCP kind.
std::string LinkDevice(const LinkChoice& choice) {
    std::string why;
    return choice.kind == LINK_TCP ? NetworkDeviceOf(choice, &why) : std::string();
}

} // namespace

std::string NetworkDeviceOf(const LinkChoice& choice, std::string* why) {
    const std::string address = Trimmed(choice.address), port = Trimmed(choice.tcpPort);
    if (address.empty()) {
        *why = "Enter the address of the serial device server.";
        return {};
    }
    if (!link::ParseTcpPort(port)) {
        *why = port.empty() ? "Enter the TCP port of the serial device server."
                            : "TCP port '" + port + "': a number from 1 to 65535.";
        return {};
    }
    // An IPv6 address is written without brackets in the address field.
    const bool ipv6 = address.find(':') != std::string::npos && address[0] != '[';
    const std::string device =
        std::string(choice.tcpProtocol == TCP_RFC2217 ? "rfc2217://" : "tcp://") +
        (ipv6 ? "[" + address + "]" : address) + ":" + port;
    if (!link::ParseNetworkDevice(device, why)) return {};
    return device;
}

void ShowControlsFor(int kind, int tcpProtocol) {
    const bool serial = kind == LINK_SERIAL;
    for (int c : {POPUP_grpSerial, POPUP_NUMrs232comport, POPUP_DROPdevice, POPUP_TEXTportHint})
        SetCtrlVisible(POPUP, c, serial);
    for (int c : {POPUP_grpTcp, POPUP_EDITIpAdress, POPUP_TEXTtcpport, POPUP_DROPtcpProtocol,
                  POPUP_TEXTnetHint})
        SetCtrlVisible(POPUP, c, !serial);
    // Over RFC 2217 the program sets the server's rate: the rate is chosen here too.
    SetCtrlVisible(POPUP, POPUP_DROPBaudRate, serial || tcpProtocol == TCP_RFC2217);
}

void ShowChangeBaudRateFor(int kind, int tcpProtocol) {
    SetCtrlVisible(POPUP, POPUP_CBTNChangeBaudRate,
                   kind == LINK_SERIAL || (kind == LINK_TCP && tcpProtocol == TCP_RFC2217));
}

ConnectionDialog::ConnectionDialog(protocol::Session& session, Paths& paths)
    : ports(session, paths), s_(session), paths_(paths) {}

void ConnectionDialog::showStart() {
    SetCtrlVal(POPUP, POPUP_NUMrs232comport, s_.link.settings.comPort);
    SetCtrlVal(POPUP, POPUP_DROPBaudRate, s_.link.settings.baudIndex);
    SetCtrlVal(POPUP, POPUP_DROPCommType, linkKind);
    SetCtrlVal(POPUP, POPUP_DROPtcpProtocol, linkTcpProtocol);
    ShowControlsFor(linkKind, linkTcpProtocol);
}

void ConnectionDialog::openAfterEchoFailure() {
    SetCtrlVal(PANEL, MAIN_TOGGBTNConnect, 1);
    SetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting, true);
    rememberedLink.kind = GetCtrlInt(POPUP, POPUP_DROPCommType);
    rememberedLink.comPort = GetCtrlInt(POPUP, POPUP_NUMrs232comport);
    rememberedLink.address = GetCtrlString(POPUP, POPUP_EDITIpAdress);
    rememberedLink.tcpPort = GetCtrlString(POPUP, POPUP_TEXTtcpport);
    rememberedLink.tcpProtocol = GetCtrlInt(POPUP, POPUP_DROPtcpProtocol);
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
    ShowControlsFor(rememberedLink.kind, rememberedLink.tcpProtocol);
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
        const int protocol = GetCtrlInt(POPUP, POPUP_DROPtcpProtocol);
        ShowControlsFor(linkKind, protocol);
        ShowChangeBaudRateFor(linkKind, protocol);
    }
    return 0;
}

int ConnectionDialog::CC_DROPtcpProtocol(int, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    const int kind = GetCtrlInt(POPUP, POPUP_DROPCommType);
    ShowControlsFor(kind, GetCtrlInt(POPUP, control));
    ShowChangeBaudRateFor(kind, GetCtrlInt(POPUP, control));
    return 0;
}

int ConnectionDialog::CC_CBTNTryToConnect(int, int, int event) {
    if (!stopsLoopOnPress(event)) return 0;
    const int kind = GetCtrlInt(POPUP, POPUP_DROPCommType);
    if (kind == LINK_TCP) {
        tryNetwork();
        return 0;
    }
    if (kind != LINK_SERIAL) return 0;
    link::LinkSettings& current = takeOverLink({}, GetCtrlInt(POPUP, POPUP_NUMrs232comport),
                                               GetCtrlInt(POPUP, POPUP_DROPBaudRate));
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

// Before a try: a running loop stops, the link's settings are remembered for
// Discard, the port closes, and the link takes the device and rate to try.
link::LinkSettings& ConnectionDialog::takeOverLink(const std::string& networkDevice, int comPort,
                                                   int baudIndex) {
    s_.runState = core::RUN_STOPPED;
    s_.loop.processSystemEvents();
    link::LinkSettings& current = s_.link.settings;
    rememberedLink.comPort = current.comPort;
    rememberedLink.baudIndex = current.baudIndex;
    s_.link.CloseCom();
    s_.link.useNetworkDevice(networkDevice);
    current.comPort = comPort;
    current.baudIndex = baudIndex;
    return current;
}

// Try to connect with the TCP kind: the serial device server at the address
// and port, then the connect sequence as on a serial port. What the user
// typed is checked first; a wrong address leaves the open port alone.
void ConnectionDialog::tryNetwork() {
    const LinkChoice chosen = DialogValues();
    std::string why;
    const std::string device = NetworkDeviceOf(chosen, &why);
    if (device.empty()) {
        SetCtrlVal(POPUP, POPUP_TEXTnetHint, why);
        showBoth(link::PortErrorText(link::PORT_INVALID_PARAMETER));
        SetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting, true);
        return;
    }
    link::LinkSettings& current = takeOverLink(device, chosen.comPort, chosen.baudIndex);
    SetCtrlVal(POPUP, POPUP_TEXTnetHint, "Connecting to " + device + " ...");
    showBoth("Init RS-232-COM-Port ...");
    const int opened = protocol::OpenSerialPort(s_, current.comPort, current.baudIndex);
    // The serial side's hint has nothing to say about a network device.
    SetCtrlVal(POPUP, POPUP_TEXTportHint, "");
    if (opened < 0) {
        SetCtrlVal(POPUP, POPUP_TEXTnetHint,
                   (s_.link.failureText().empty() ? device : s_.link.failureText()) + ".");
        SetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting, true);
        return;
    }
    SetCtrlVal(POPUP, POPUP_TEXTnetHint, "");
    rememberAddress(Trimmed(chosen.address));
    protocol::ConnectSequence(s_);
    SetCtrlDimmed(POPUP, POPUP_CBTNAcceptComSetting, false);
    PreparePanels(s_);
    // The panels' preparation hides the address field (the serial kind's
    // start); the kind in use keeps its controls.
    ShowControlsFor(chosen.kind, chosen.tcpProtocol);
}

void ConnectionDialog::rememberAddress(const std::string& address) {
    const std::string typed = GetCtrlString(POPUP, POPUP_EDITIpAdress);
    std::vector<std::string> history{address};
    for (int i = 0; i < GetNumListItems(POPUP, POPUP_EDITIpAdress); ++i) {
        const std::string entry = GetListItemLabel(POPUP, POPUP_EDITIpAdress, i);
        if (entry != address && int(history.size()) < core::kAddressHistoryKeys)
            history.push_back(entry);
    }
    while (GetNumListItems(POPUP, POPUP_EDITIpAdress) > 0)
        DeleteListItem(POPUP, POPUP_EDITIpAdress, 0);
    for (const std::string& entry : history) InsertListItem(POPUP, POPUP_EDITIpAdress, entry);
    SetCtrlVal(POPUP, POPUP_EDITIpAdress, typed);
}

int ConnectionDialog::CC_CBTNAcceptComSetting(int, int, int event) {
    if (!stopsLoopOnPress(event)) return 0;
    const LinkChoice chosen = DialogValues();
    linkKind = chosen.kind;
    s_.link.settings.comPort = chosen.comPort;
    s_.link.settings.baudIndex = chosen.baudIndex;
    linkAddress = chosen.address;
    linkTcpPort = chosen.tcpPort;
    linkTcpProtocol = chosen.tcpProtocol;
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
    linkTcpProtocol = r.tcpProtocol;
    // Like the COM port number, the device goes back; an open port stays open.
    s_.link.useNetworkDevice(LinkDevice(r));
    SetCtrlVal(POPUP, POPUP_DROPCommType, r.kind);
    SetCtrlVal(POPUP, POPUP_NUMrs232comport, r.comPort);
    SetCtrlVal(POPUP, POPUP_DROPBaudRate, r.baudIndex);
    SetCtrlVal(POPUP, POPUP_EDITIpAdress, r.address);
    SetCtrlVal(POPUP, POPUP_TEXTtcpport, r.tcpPort);
    SetCtrlVal(POPUP, POPUP_DROPtcpProtocol, r.tcpProtocol);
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
    SetCtrlHandler(POPUP, POPUP_DROPtcpProtocol, this, &ConnectionDialog::CC_DROPtcpProtocol);
    SetCtrlHandler(POPUP, POPUP_CBTNTryToConnect, this, &ConnectionDialog::CC_CBTNTryToConnect);
    SetCtrlHandler(POPUP, POPUP_CBTNAcceptComSetting, this,
                   &ConnectionDialog::CC_CBTNAcceptComSetting);
    SetCtrlHandler(POPUP, POPUP_CBTNDiscardComSetting, this,
                   &ConnectionDialog::CC_CBTNDiscardComSetting);
    SetCtrlHandler(POPUP, POPUP_CBTNChangeBaudRate, this, &ConnectionDialog::CC_CBTNChangeBaudRate);
    ports.registerHandlers();
}

} // namespace kvor::views
