#include "views/port_chooser.h"

#include "core/ini.h"
#include "ui/ui.h"

#include <algorithm>
#include <filesystem>

namespace kvor::views {

using namespace ui;

namespace {

constexpr const char* kSection = "COM ports";
constexpr int kFollowIntervalMs = 1000;

std::string DefaultDevice(int comPort) { return "/dev/ttyS" + std::to_string(comPort - 1); }

} // namespace

std::string PortLabel(const link::PortInfo& port) {
    std::string label = std::filesystem::path(port.device).filename().string();
    std::string details;
    for (const std::string* part : {&port.manufacturer, &port.serialNumber})
        if (!part->empty()) details += (details.empty() ? "" : ", ") + *part;
    if (!port.description.empty()) label += " - " + port.description;
    if (!details.empty()) label += " (" + details + ")";
    return label;
}

PortChooser::PortChooser(protocol::Session& session, const Paths& paths)
    : s_(session), paths_(paths) {
    follow_.setInterval(kFollowIntervalMs);
    QObject::connect(&follow_, &QTimer::timeout, &follow_, [this] {
        if (!PanelVisible(POPUP)) return stopFollowing();
        if (listPorts() != lastListed_) refresh();
    });
}

void PortChooser::loadBindings() {
    core::IniFile ini;
    if (paths_.portsFile.empty() || ini.readFromFile(paths_.portsFile) < 0) return;
    for (const std::string& key : ini.items(kSection)) {
        int number = 0;
        try {
            number = std::stoi(key);
        } catch (...) {
            continue;
        }
        std::string device;
        if (number < 1 || number > 255 || !ini.getString(kSection, key, device, 4096) ||
            device.empty())
            continue;
        bindings_[number] = device;
        s_.link.mapComPort(number, device);
    }
}

bool PortChooser::saveBindings() {
    if (!changed_) return true;
    if (paths_.portsFile.empty()) return false;
    core::IniFile ini;
    for (const auto& [number, device] : bindings_)
        ini.putString(kSection, std::to_string(number), device);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(paths_.portsFile).parent_path(), ec);
    changed_ = ini.writeToFile(paths_.portsFile) != 0;
    return !changed_;
}

void PortChooser::refresh() {
    lastListed_ = listPorts();
    shown_ = lastListed_;
    const int comPort = GetCtrlInt(POPUP, POPUP_NUMrs232comport);
    const std::string device = s_.link.deviceOfComPort(comPort);
    while (GetNumListItems(POPUP, POPUP_DROPdevice) > 0) DeleteListItem(POPUP, POPUP_DROPdevice, 0);
    const auto bound = bindings_.find(comPort);
    InsertListItem(POPUP, POPUP_DROPdevice,
                   bound == bindings_.end() ? device : bound->second + " (not present)");
    int selected = 0;
    for (size_t i = 0; i < shown_.size(); ++i) {
        InsertListItem(POPUP, POPUP_DROPdevice, PortLabel(shown_[i]));
        if (shown_[i].stableName() == device || shown_[i].device == device) selected = int(i) + 1;
    }
    if (selected == 0 && bound == bindings_.end())
        ReplaceListItemLabel(POPUP, POPUP_DROPdevice, 0,
                             device == DefaultDevice(comPort) ? "default: " + device : device);
    for (int i = 0; i < GetNumListItems(POPUP, POPUP_DROPdevice); ++i)
        SetListItemValue(POPUP, POPUP_DROPdevice, i, i);
    SetCtrlVal(POPUP, POPUP_DROPdevice, selected);
}

void PortChooser::startFollowing() {
    refresh();
    follow_.start();
}

void PortChooser::stopFollowing() { follow_.stop(); }

int PortChooser::CC_DROPdevice(int, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    const int comPort = GetCtrlInt(POPUP, POPUP_NUMrs232comport);
    const int item = GetCtrlInt(POPUP, control);
    if (item >= 1 && item <= int(shown_.size())) {
        bindings_[comPort] = shown_[size_t(item - 1)].stableName();
        s_.link.mapComPort(comPort, bindings_[comPort]);
        changed_ = true;
        SetCtrlVal(POPUP, POPUP_TEXTportHint, "");
    }
    return 0;
}

int PortChooser::CC_NUMrs232comport(int, int, int event) {
    if (event == EVENT_COMMIT || event == EVENT_VAL_CHANGED) refresh();
    return 0;
}

void PortChooser::openFailed(const std::string& device) {
    const link::OpenFailure why = diagnose(device);
    std::string hint = device + ": " + why.cause;
    if (!why.hint.empty()) hint += ". " + why.hint;
    SetCtrlVal(POPUP, POPUP_TEXTportHint, hint + ".");
    if (why.permission && !permissionExplained_) {
        permissionExplained_ = true;
        MessagePopup("Serial port", "This user may not use " + device + ".\n\n" + why.hint + ".");
    }
}

void PortChooser::registerHandlers() {
    SetCtrlHandler(POPUP, POPUP_DROPdevice, this, &PortChooser::CC_DROPdevice);
    SetCtrlHandler(POPUP, POPUP_NUMrs232comport, this, &PortChooser::CC_NUMrs232comport);
}

} // namespace kvor::views
