// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/port_chooser.h"

#include "ui/widget_values.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include <filesystem>

namespace kvor::views {

using namespace ui;

namespace {

// Fills the dialog's list with the ports present and binds its COM number to the one picked. While
// following, a timer compares the ports with the last listing and rebuilds the list when they
// differ; a change of the COM number rebuilds it too. Items from 1 on match shown_ in order, which
// is how a choice finds its port. A failed open ends as a hint in the same dialog.
constexpr int kFollowIntervalMs = 1000;

// COM numbers count from 1 and ttyS names from 0, so COM 1 gives /dev/ttyS0.
std::string DefaultDevice(int comPort) { return "/dev/ttyS" + std::to_string(comPort - 1); }

} // namespace

std::string PortLabel(const link::PortInfo& port) {
    std::string label = std::filesystem::path(port.device).filename().string();
    std::string details;
    // The comma goes in only once details holds something, so a port with just a serial number
    // ends in "(A12345)".
    for (const std::string* part : {&port.manufacturer, &port.serialNumber})
        if (!part->empty()) details += (details.empty() ? "" : ", ") + *part;
    if (!port.description.empty()) label += " - " + port.description;
    if (!details.empty()) label += " (" + details + ")";
    return label;
}

PortChooser::PortChooser(protocol::Session& session, PortBindings& b, ui::Popups& popups,
                         Panel<Ui::ConnectionDialog>& dialog)
    : bindings(b), s_(session), popups_(popups), dialog_(dialog) {
    follow_.setInterval(kFollowIntervalMs);
    QObject::connect(&follow_, &QTimer::timeout, &follow_, [this] {
        // A hidden dialog ends the polling at the next tick; startFollowing sets it going again.
        if (dialog_.isHidden()) return stopFollowing();
        if (listPorts() != lastListed_) refresh();
    });
    // With follow_ as the context object the connection ends when that member is destroyed, so the
    // dialog cannot call into a chooser that is gone.
    QObject::connect(dialog.ui.DROPdevice, &QComboBox::activated, &follow_,
                     [this](int) { deviceChosen(); });
    QObject::connect(dialog.ui.NUMrs232comport, &QSpinBox::valueChanged, &follow_,
                     [this](int) { comPortEdited(); });
}

void PortChooser::refresh() {
    lastListed_ = listPorts();
    shown_ = lastListed_;
    QComboBox* list = dialog_.ui.DROPdevice;
    const int comPort = dialog_.ui.NUMrs232comport->value();
    const std::string device = s_.link.deviceOfComPort(comPort);
    while (list->count() > 0) removeItem(list, 0);
    const auto bound = bindings.all().find(comPort);
    addItem(list, bound == bindings.all().end() ? device : bound->second + " (not present)");
    int selected = 0;
    for (size_t i = 0; i < shown_.size(); ++i) {
        addItem(list, PortLabel(shown_[i]));
        // The link may hold the stable name or the plain path, so either match selects the port.
        // The + 1 steps over item 0: shown_[2] is list item 3.
        if (shown_[i].stableName() == device || shown_[i].device == device) selected = int(i) + 1;
    }
    if (selected == 0 && bound == bindings.all().end())
        list->setItemText(0, Q(device == DefaultDevice(comPort) ? "default: " + device : device));
    for (int i = 0; i < list->count(); ++i) setItemValue(list, i, i);
    setCurrentValue(list, selected);
}

void PortChooser::startFollowing() {
    refresh();
    follow_.start();
}

void PortChooser::stopFollowing() { follow_.stop(); }

void PortChooser::deviceChosen() {
    const int comPort = dialog_.ui.NUMrs232comport->value();
    const int item = currentValue(dialog_.ui.DROPdevice);
    // Item 0 is not a port, so choosing it leaves the bindings as they are.
    if (item >= 1 && item <= int(shown_.size())) {
        bindings.bind(comPort, shown_[size_t(item - 1)].stableName());
        setText(dialog_.ui.TEXTportHint, "");
    }
}

void PortChooser::comPortEdited() { refresh(); }

std::string PortChooser::openFailed(const std::string& device) {
    const link::OpenFailure why = diagnose(device);
    std::string hint = device + ": " + why.cause;
    if (!why.hint.empty()) hint += ". " + why.hint;
    hint += ".";
    setText(dialog_.ui.TEXTportHint, hint);
    // The message comes once per chooser; later permission failures show only the hint.
    if (why.permission && !permissionExplained_) {
        permissionExplained_ = true;
        popups_.message(QT_TRANSLATE_NOOP("Popups", "Serial port"),
                        "This user may not use " + device + ".\n\n" + why.hint + ".");
    }
    return hint;
}

} // namespace kvor::views
