// SPDX-License-Identifier: GPL-3.0-or-later
// The connection dialog: link kind, COM port, baud rate, address history and
// TCP port, with try-to-connect, accept, discard and the sensor's baud-rate
// change. The TCP kind reaches the sensor through a serial device server:
// raw TCP, or RFC 2217 with the line's rate set over the network (which
// brings the baud-rate controls back).
#pragma once

#include "protocol/session.h"
#include "ui/popups.h"
#include "views/forms.h"
#include "views/panel_binding.h"
#include "views/paths.h"
#include "views/port_chooser.h"

#include <string>
#include <vector>

namespace kvor::views {

enum LinkKind { LINK_SERIAL = 0, LINK_TCP = 1 };
// The protocol drop-down of the TCP kind.
enum TcpProtocol { TCP_RAW = 0, TCP_RFC2217 = 1 };

struct LinkChoice {
    int kind = LINK_SERIAL;
    int comPort = 1;
    int baudIndex = 1;
    std::string address; // up to 255 characters
    std::string tcpPort; // up to 31 characters
    int tcpProtocol = TCP_RAW;
};

// The link besides the serial link's COM port and baud index (which the
// link holds): its kind, the serial device server's address, port and
// protocol, and the address history, which the settings file keeps. The
// dialog shows and edits them.
struct ConnectionSettings {
    int linkKind = LINK_SERIAL;
    std::string linkAddress, linkTcpPort;
    int linkTcpProtocol = TCP_RAW;
    std::vector<std::string> addresses; // the history, the latest first
};

constexpr const char* kDefaultAddress = "192.168.3.100";

// The device of the TCP kind's address, port and protocol
// ("rfc2217://192.168.3.100:4001"); empty, with the reason in `why`, when
// they name none.
std::string NetworkDeviceOf(const LinkChoice& choice, std::string* why);

class ConnectionDialog {
  public:
    ConnectionDialog(protocol::Session& session, Paths& paths, PortBindings& bindings,
                     ui::Popups& popups, PanelBinding& binding, Forms& forms);

    ConnectionSettings settings;
    // What the discard button restores.
    LinkChoice rememberedLink;
    PortChooser ports;

    // The dialog's controls from the link settings and the link kind, and
    // the address history.
    void showStart();
    void showAddresses();
    // The echo check failed: the dialog opens with the connect toggle
    // pressed and accept dimmed; discard will restore what it shows now.
    void openAfterEchoFailure();
    void baudRateChanged();

    // The slots. Every button of the dialog and the connect toggle stop a
    // running loop when the left mouse button goes down on them, before
    // they act.
    void stopLoop();
    void connectClicked();
    void kindChosen();
    void protocolChosen();
    void tryToConnect();
    void accept();
    void discard();
    void changeBaudRate();

  private:
    LinkChoice dialogValues() const;
    void close();
    void showBoth(const char* text);
    void tryNetwork();
    void showControlsFor(int kind, int tcpProtocol = TCP_RAW);
    void showChangeBaudRateFor(int kind, int tcpProtocol);
    link::LinkSettings& takeOverLink(const std::string& networkDevice, int comPort, int baudIndex);
    // The address goes to the top of the history, once.
    void rememberAddress(const std::string& address);

    protocol::Session& s_;
    Paths& paths_;
    PanelBinding& binding_;
    Forms& forms_;
    Ui::ConnectionDialog& ui_;
};

} // namespace kvor::views
