// The connection dialog's device list: the serial ports that are present,
// the binding of the dialog's COM number to one of them (kept per user in
// ports.conf and used at the next start, so a replugged USB adapter is found
// again by its by-id name), and what to do when a port does not open.
#pragma once

#include "link/port_diagnosis.h"
#include "link/port_list.h"
#include "protocol/session.h"
#include "views/paths.h"

#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kvor::views {

class PortChooser {
  public:
    PortChooser(protocol::Session& session, const Paths& paths);

    // Where the ports come from and how a failed open is explained; tests
    // put fakes here.
    std::function<std::vector<link::PortInfo>()> listPorts = link::ListSerialPorts;
    std::function<link::OpenFailure(const std::string&)> diagnose = link::DiagnoseOpenFailure;

    void registerHandlers();
    // The bindings of ports.conf into the link (before the command line's
    // --port N=DEVICE, which wins).
    void loadBindings();
    // ports.conf from the bindings, when a choice changed them; false when
    // it cannot be written.
    bool saveBindings();
    const std::map<int, std::string>& bindings() const { return bindings_; }

    // The list anew from the ports present, the bound device of the dialog's
    // COM number selected; while the dialog is open it follows adapters that
    // come and go.
    void refresh();
    void startFollowing();
    void stopFollowing();

    // A port did not open: the hint in the dialog, and for missing
    // permission once a message saying what to do.
    void openFailed(const std::string& device);

    int CC_DROPdevice(int panel, int control, int event);
    int CC_NUMrs232comport(int panel, int control, int event);

  private:
    protocol::Session& s_;
    const Paths& paths_;                     // paths_.portsFile: ports.conf
    std::map<int, std::string> bindings_;    // COM number -> device (by-id name)
    std::vector<link::PortInfo> shown_;      // list items 1.. (item 0: no binding)
    std::vector<link::PortInfo> lastListed_; // to see when the ports change
    QTimer follow_;
    bool permissionExplained_ = false;
    bool changed_ = false; // a binding chosen since the last save
};

// The list item of a port: "ttyUSB0 - FT232R USB UART (FTDI, A12345)".
std::string PortLabel(const link::PortInfo& port);

} // namespace kvor::views
