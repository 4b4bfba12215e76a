// The connection dialog: link kind, COM port, baud rate, address history and
// TCP port, with try-to-connect, accept, discard and the sensor's baud-rate
// change. The TCP kind reaches the sensor through a serial device server:
// raw TCP, or RFC 2217 with the line's rate set over the network (which
// brings the baud-rate controls back).
#pragma once

#include "protocol/session.h"
#include "views/paths.h"
#include "views/port_chooser.h"

#include <string>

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

constexpr const char* kDefaultAddress = "192.168.3.100";

// The device of the TCP kind's address, port and protocol
// ("rfc2217://192.168.3.100:4001"); empty, with the reason in `why`, when
// they name none.
std::string NetworkDeviceOf(const LinkChoice& choice, std::string* why);

class ConnectionDialog {
  public:
    ConnectionDialog(protocol::Session& session, Paths& paths);

    void registerHandlers();
    // The dialog's controls from the link settings and the link kind.
    void showStart();
    // The echo check failed: the dialog opens with the connect toggle
    // pressed and accept dimmed; discard will restore what it shows now.
    void openAfterEchoFailure();

    // The link in use besides the COM port and baud index of the serial link,
    // and everything the discard button restores.
    int linkKind = LINK_SERIAL;
    std::string linkAddress, linkTcpPort;
    int linkTcpProtocol = TCP_RAW;
    LinkChoice rememberedLink;
    PortChooser ports;

    int CC_TOGGBTNConnect(int panel, int control, int event);
    int CC_DROPCommType(int panel, int control, int event);
    int CC_DROPtcpProtocol(int panel, int control, int event);
    int CC_CBTNTryToConnect(int panel, int control, int event);
    int CC_CBTNAcceptComSetting(int panel, int control, int event);
    int CC_CBTNDiscardComSetting(int panel, int control, int event);
    int CC_CBTNChangeBaudRate(int panel, int control, int event);

  private:
    bool stopsLoopOnPress(int event);
    void showBoth(const char* text);
    void tryNetwork();
    link::LinkSettings& takeOverLink(const std::string& networkDevice, int comPort, int baudIndex);
    // The address goes to the top of the history, once.
    void rememberAddress(const std::string& address);

    protocol::Session& s_;
    Paths& paths_;
};

// Shows the dialog's controls of one link kind and hides those of the other
// (the change-baud-rate button aside); RFC 2217 shows the baud rate too.
void ShowControlsFor(int kind, int tcpProtocol = TCP_RAW);
// The change-baud-rate button: for the serial kind and for RFC 2217.
void ShowChangeBaudRateFor(int kind, int tcpProtocol);

} // namespace kvor::views
