// SPDX-License-Identifier: GPL-3.0-or-later
// The connection dialog's device list: the serial ports that are present,
// the binding of the dialog's COM number to one of them (PortBindings), and
// what to do when a port does not open.
#pragma once

#include "link/port_diagnosis.h"
#include "link/port_list.h"
#include "protocol/session.h"
#include "ui/popups.h"
#include "views/forms.h"
#include "views/port_bindings.h"

#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace kvor::views {

class PortChooser {
  public:
    PortChooser(protocol::Session& session, PortBindings& bindings, ui::Popups& popups,
                Panel<Ui::ConnectionDialog>& dialog);

    // Where the ports come from and how a failed open is explained; tests
    // put fakes here.
    std::function<std::vector<link::PortInfo>()> listPorts = link::ListSerialPorts;
    std::function<link::OpenFailure(const std::string&)> diagnose = link::DiagnoseOpenFailure;

    PortBindings& bindings;

    // The list anew from the ports present, the bound device of the dialog's
    // COM number selected; while the dialog is open it follows adapters that
    // come and go.
    void refresh();
    void startFollowing();
    void stopFollowing();

    // A port did not open: the hint in the dialog, and for missing
    // permission once a message saying what to do.
    // Returns the hint it shows.
    std::string openFailed(const std::string& device);

    // The slots of the device list and the COM number.
    void deviceChosen();
    void comPortEdited();

  private:
    protocol::Session& s_;
    ui::Popups& popups_;
    Panel<Ui::ConnectionDialog>& dialog_;
    std::vector<link::PortInfo> shown_;      // list items 1.. (item 0: no binding)
    std::vector<link::PortInfo> lastListed_; // to see when the ports change
    QTimer follow_;
    bool permissionExplained_ = false;
};

// The list item of a port: "ttyUSB0 - FT232R USB UART (FTDI, A12345)".
std::string PortLabel(const link::PortInfo& port);

} // namespace kvor::views
