// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/connection_dialog.h"

#include "core/settings_format.h"
#include "link/network_url.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "ui/control_events.h"
#include "ui/widget_values.h"
#include "views/logo.h"
#include "views/settings_file.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <initializer_list>

namespace kvor::views {

using namespace ui;

namespace {

// Only spaces and tabs are removed, and a text of nothing else gives an empty string. For " host "
// the first character kept is at 1 and the last at 4, so substr(1, 4) gives "host".
std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The device the link kind opens: empty for the serial kind (the COM port's
// own device), the network device for the TCP kind.
std::string LinkDevice(const LinkChoice& choice) {
    // The reason is dropped: the only caller puts back an earlier choice and has no place to show
    // it. A network choice that is not valid gives an empty device, just like the serial kind.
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
    // The port is checked by itself first, so the message can name the wrong field and tell an
    // empty port from a bad one.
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
    // The parts are put together before this last check, which sees the same text the link will
    // get and explains a refusal itself.
    if (!link::ParseNetworkDevice(device, why)) return {};
    return device;
}

// Connects the dialog's controls and the CONNECT toggle. The lambdas capture `this` without a
// context object, so this object must live as long as those widgets can send signals.
ConnectionDialog::ConnectionDialog(protocol::Session& session, Paths& paths, PortBindings& bindings,
                                   ui::Popups& popups, PanelBinding& binding, Forms& forms)
    : ports(session, bindings, popups, forms.dialog), s_(session), paths_(paths), binding_(binding),
      forms_(forms), ui_(forms.dialog.ui) {
    QPushButton* connect = forms.main.ui.TOGGBTNConnect;
    // With these five buttons the measurement loop is asked to stop as soon as the mouse button
    // goes down, before the click's own handler uses the link.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             connect, ui_.CBTNTryToConnect, ui_.CBTNAcceptComSetting, ui_.CBTNDiscardComSetting,
             ui_.CBTNChangeBaudRate})
        QObject::connect(ControlEvents::of(b), &ControlEvents::leftPressed, [this] { stopLoop(); });
    QObject::connect(ControlEvents::of(connect), &ControlEvents::committed,
                     [this] { connectClicked(); });
    // activated() comes only from a choice by the user. Setting the lists from code, as showStart
    // and discard do, does not run these handlers.
    QObject::connect(ui_.DROPCommType, &QComboBox::activated, [this](int) { kindChosen(); });
    QObject::connect(ui_.DROPtcpProtocol, &QComboBox::activated, [this](int) { protocolChosen(); });
    QObject::connect(ui_.CBTNTryToConnect, &QPushButton::clicked, [this] { tryToConnect(); });
    QObject::connect(ui_.CBTNAcceptComSetting, &QPushButton::clicked, [this] { accept(); });
    QObject::connect(ui_.CBTNDiscardComSetting, &QPushButton::clicked, [this] { discard(); });
    QObject::connect(ui_.CBTNChangeBaudRate, &QPushButton::clicked, [this] { changeBaudRate(); });
}

// The values stand in the order of LinkChoice's fields and must keep it. The texts are taken as
// typed; spaces around them are removed only when the device name is built.
LinkChoice ConnectionDialog::dialogValues() const {
    return LinkChoice{currentValue(ui_.DROPCommType), ui_.NUMrs232comport->value(),
                      currentValue(ui_.DROPBaudRate), S(ui_.EDITIpAdress->currentText()),
                      text(ui_.TEXTtcpport),          currentValue(ui_.DROPtcpProtocol)};
}

// Shared by Accept and Discard. It only puts the window away and releases the toggle; the settings
// and the port must be dealt with before.
void ConnectionDialog::close() {
    setShown(forms_.dialog.ui.HelpText3, false);
    setChecked(forms_.main.ui.TOGGBTNConnect, false);
    forms_.dialog.hide();
}

// A kind other than LINK_SERIAL gets the network controls. The two groups are never shown
// together.
void ConnectionDialog::showControlsFor(int kind, int tcpProtocol) {
    const bool serial = kind == LINK_SERIAL;
    for (QWidget* w : std::initializer_list<QWidget*>{ui_.grpSerial, ui_.NUMrs232comport,
                                                      ui_.DROPdevice, ui_.TEXTportHint})
        setShown(w, serial);
    for (QWidget* w : std::initializer_list<QWidget*>{ui_.grpTcp, ui_.EDITIpAdress, ui_.TEXTtcpport,
                                                      ui_.DROPtcpProtocol, ui_.TEXTnetHint})
        setShown(w, !serial);
    // Over RFC 2217 the program sets the server's rate: the rate is chosen here too.
    setShown(ui_.DROPBaudRate, serial || tcpProtocol == TCP_RFC2217);
}

// Stricter than the rate list: a kind that is neither serial nor TCP hides the button, and so does
// TCP without RFC 2217, where the program does not set the server's rate.
void ConnectionDialog::showChangeBaudRateFor(int kind, int tcpProtocol) {
    setShown(ui_.CBTNChangeBaudRate,
             kind == LINK_SERIAL || (kind == LINK_TCP && tcpProtocol == TCP_RFC2217));
}

// Fills the controls from the stored settings: port and rate from the link, the rest from
// `settings`. The address list is filled separately by showAddresses.
void ConnectionDialog::showStart() {
    setValue(ui_.NUMrs232comport, s_.link.settings.comPort);
    setCurrentValue(ui_.DROPBaudRate, s_.link.settings.baudIndex);
    setCurrentValue(ui_.DROPCommType, settings.linkKind);
    setCurrentValue(ui_.DROPtcpProtocol, settings.linkTcpProtocol);
    showControlsFor(settings.linkKind, settings.linkTcpProtocol);
}

void ConnectionDialog::showAddresses() {
    // The old entries go first, so the list matches `settings.addresses` exactly. Emptying it can
    // also change the text in the edit field, which a caller must save if it is still needed.
    QComboBox* list = ui_.EDITIpAdress;
    while (list->count() > 0) removeItem(list, 0);
    for (const std::string& address : settings.addresses) addItem(list, address);
}

// Opens the dialog without a click on the toggle, in much the same way as connectClicked.
void ConnectionDialog::openAfterEchoFailure() {
    setChecked(forms_.main.ui.TOGGBTNConnect, true);
    ui_.CBTNAcceptComSetting->setEnabled(false);
    // The fields are copied one by one and the baud index is left out, so the remembered rate
    // stays what it was.
    rememberedLink.kind = currentValue(ui_.DROPCommType);
    rememberedLink.comPort = ui_.NUMrs232comport->value();
    rememberedLink.address = S(ui_.EDITIpAdress->currentText());
    rememberedLink.tcpPort = text(ui_.TEXTtcpport);
    rememberedLink.tcpProtocol = currentValue(ui_.DROPtcpProtocol);
    forms_.dialog.show();
    forms_.dialog.raise();
    ports.startFollowing();
}

// A changed rate is worth a new try, so the button is enabled again.
void ConnectionDialog::baudRateChanged() { ui_.CBTNTryToConnect->setEnabled(true); }

void ConnectionDialog::showBoth(const char* text) {
    // The text is stored first, because showStatusBoth takes no text of its own.
    s_.setStatusText(text);
    s_.showStatusBoth();
}

void ConnectionDialog::stopLoop() { s_.requestStop(); }

void ConnectionDialog::connectClicked() {
    QPushButton* toggle = forms_.main.ui.TOGGBTNConnect;
    // The toggle has already changed when this runs. A first click finds it checked and opens the
    // dialog; a click while the dialog is open finds it unchecked, so it is pressed in again and
    // nothing else happens. Only close() releases it.
    const bool was = toggle->isChecked();
    setChecked(toggle, true);
    if (!was) return; // the click released the pressed toggle
    // This snapshot is what Discard goes back to, so it is taken before the user can change
    // anything.
    rememberedLink = dialogValues();
    showControlsFor(rememberedLink.kind, rememberedLink.tcpProtocol);
    // Accept stays dimmed until a try has opened the port.
    ui_.CBTNAcceptComSetting->setEnabled(false);
    ui_.CBTNDiscardComSetting->setEnabled(true);
    forms_.dialog.show();
    forms_.dialog.raise();
    ports.startFollowing();
}

void ConnectionDialog::kindChosen() {
    // The kind goes into the settings at once, not on Accept; discard() puts the remembered one
    // back.
    settings.linkKind = currentValue(ui_.DROPCommType);
    if (settings.linkKind == LINK_SERIAL || settings.linkKind == LINK_TCP) {
        const int protocol = currentValue(ui_.DROPtcpProtocol);
        showControlsFor(settings.linkKind, protocol);
        showChangeBaudRateFor(settings.linkKind, protocol);
    }
}

// Only the visible controls follow here; unlike the kind, the protocol is stored by accept().
void ConnectionDialog::protocolChosen() {
    const int kind = currentValue(ui_.DROPCommType);
    showControlsFor(kind, currentValue(ui_.DROPtcpProtocol));
    showChangeBaudRateFor(kind, currentValue(ui_.DROPtcpProtocol));
}

void ConnectionDialog::tryToConnect() {
    const int kind = currentValue(ui_.DROPCommType);
    if (kind == LINK_TCP) {
        tryNetwork();
        return;
    }
    if (kind != LINK_SERIAL) return;
    // The empty device name selects the COM port instead of a network device. `current` refers to
    // the link's own settings, which already hold the new values when the port is opened.
    link::LinkSettings& current =
        takeOverLink({}, ui_.NUMrs232comport->value(), currentValue(ui_.DROPBaudRate));
    showBoth(QT_TRANSLATE_NOOP("Status", "Init RS-232-COM-Port ..."));
    // On failure the old port is already closed and the new one is not open; the dialog stays up
    // for another try.
    if (protocol::OpenSerialPort(s_, current.comPort, current.baudIndex) < 0) {
        ui_.CBTNAcceptComSetting->setEnabled(false);
        return;
    }
    // The panels are prepared after the connect sequence, so that they are set up from the session
    // as that sequence left it.
    protocol::ConnectSequence(s_);
    ui_.CBTNAcceptComSetting->setEnabled(true);
    PreparePanels(forms_, binding_, s_);
}

// Before a try: a running loop stops, the link's settings are remembered for
// Discard, the port closes, and the link takes the device and rate to try.
link::LinkSettings& ConnectionDialog::takeOverLink(const std::string& networkDevice, int comPort,
                                                   int baudIndex) {
    // The events are processed after the request so that pending work is handled before the port
    // is closed.
    s_.requestStop();
    s_.loop.processSystemEvents();
    link::LinkSettings& current = s_.link.settings;
    // The old values must be copied before they are overwritten below. Only port and rate are
    // taken; address, protocol and kind keep what was remembered when the dialog opened.
    rememberedLink.comPort = current.comPort;
    rememberedLink.baudIndex = current.baudIndex;
    // The port is closed while the link still has its old device; only then is the device
    // exchanged.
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
    // One copy of the fields serves the whole try, so the device, the remembered address and the
    // controls shown at the end all belong to the same choice.
    const LinkChoice chosen = dialogValues();
    std::string why;
    const std::string device = NetworkDeviceOf(chosen, &why);
    if (device.empty()) {
        // The exact reason goes beside the network fields, while the status line gets only the
        // general text for an invalid parameter.
        setText(ui_.TEXTnetHint, why);
        showBoth(link::PortErrorText(link::PORT_INVALID_PARAMETER));
        ui_.CBTNAcceptComSetting->setEnabled(false);
        return;
    }
    // The COM port number is passed on although a network device is used, so the link settings
    // keep what the dialog shows. The rate matters with RFC 2217.
    link::LinkSettings& current = takeOverLink(device, chosen.comPort, chosen.baudIndex);
    setText(ui_.TEXTnetHint, "Connecting to " + device + " ...");
    showBoth(QT_TRANSLATE_NOOP("Status", "Init RS-232-COM-Port ..."));
    const int opened = protocol::OpenSerialPort(s_, current.comPort, current.baudIndex);
    // The serial side's hint has nothing to say about a network device.
    setText(ui_.TEXTportHint, "");
    if (opened < 0) {
        // When the link gives no reason of its own, the device name alone is shown, so the user at
        // least sees what was tried.
        setText(ui_.TEXTnetHint,
                (s_.link.failureText().empty() ? device : s_.link.failureText()) + ".");
        ui_.CBTNAcceptComSetting->setEnabled(false);
        return;
    }
    setText(ui_.TEXTnetHint, "");
    // Only an address that could be opened enters the list, without the spaces around it, so the
    // same address is not kept twice.
    rememberAddress(Trimmed(chosen.address));
    protocol::ConnectSequence(s_);
    ui_.CBTNAcceptComSetting->setEnabled(true);
    PreparePanels(forms_, binding_, s_);
    // The panels' preparation hides the address field (the serial kind's
    // start); the kind in use keeps its controls.
    showControlsFor(chosen.kind, chosen.tcpProtocol);
}

// Puts the address at the top of the list and drops its older entry: A, B, C with B used again
// becomes B, A, C. At most kAddressHistoryKeys entries are kept, and the oldest fall off the end.
void ConnectionDialog::rememberAddress(const std::string& address) {
    // Rebuilding the list disturbs the edit field, so what the user typed is saved here and put
    // back last.
    const std::string typed = S(ui_.EDITIpAdress->currentText());
    std::vector<std::string> history{address};
    for (const std::string& entry : settings.addresses)
        if (entry != address && int(history.size()) < core::kAddressHistoryKeys)
            history.push_back(entry);
    // This must come before showAddresses, which fills the list from the settings.
    settings.addresses = history;
    showAddresses();
    setEditText(ui_.EDITIpAdress, typed);
}

// Takes over what the dialog shows, stores it and closes. The port is neither opened nor closed
// here; that was done by the try before.
void ConnectionDialog::accept() {
    const LinkChoice chosen = dialogValues();
    settings.linkKind = chosen.kind;
    s_.link.settings.comPort = chosen.comPort;
    s_.link.settings.baudIndex = chosen.baudIndex;
    settings.linkAddress = chosen.address;
    settings.linkTcpPort = chosen.tcpPort;
    settings.linkTcpProtocol = chosen.tcpProtocol;
    // The remembered rate survives, although all other remembered values become the accepted ones.
    const int keptBaud = rememberedLink.baudIndex;
    rememberedLink = chosen;
    rememberedLink.baudIndex = keptBaud;
    // The file is written from the session and `settings`, so both must hold the accepted values
    // by now. The port bindings are saved by a call of their own.
    WriteAppVarToIniFile(paths_.settingsFile, s_, settings, forms_.main);
    ports.bindings.save();
    close();
}

// Puts the remembered values back in three places: the stored settings, the link and the controls.
// Nothing is written to a file.
void ConnectionDialog::discard() {
    const LinkChoice& r = rememberedLink;
    settings.linkKind = r.kind;
    s_.link.settings.comPort = r.comPort;
    s_.link.settings.baudIndex = r.baudIndex;
    settings.linkAddress = r.address;
    settings.linkTcpPort = r.tcpPort;
    settings.linkTcpProtocol = r.tcpProtocol;
    // Like the COM port number, the device goes back; an open port stays open.
    s_.link.useNetworkDevice(LinkDevice(r));
    // Setting the lists from code does not run kindChosen or protocolChosen, so the visible groups
    // are not changed here; connectClicked chooses them anew when the dialog next opens.
    setCurrentValue(ui_.DROPCommType, r.kind);
    setValue(ui_.NUMrs232comport, r.comPort);
    setCurrentValue(ui_.DROPBaudRate, r.baudIndex);
    setEditText(ui_.EDITIpAdress, r.address);
    setText(ui_.TEXTtcpport, r.tcpPort);
    setCurrentValue(ui_.DROPtcpProtocol, r.tcpProtocol);
    ui_.CBTNAcceptComSetting->setEnabled(false);
    close();
}

void ConnectionDialog::changeBaudRate() {
    // ChangeBaudRate is given only the session, so the chosen rate and port must be in the link's
    // settings before the call.
    s_.link.settings.baudIndex = currentValue(ui_.DROPBaudRate);
    s_.link.settings.comPort = ui_.NUMrs232comport->value();
    protocol::ChangeBaudRate(s_);
}

} // namespace kvor::views
