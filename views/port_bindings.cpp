// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/port_bindings.h"

#include "core/ini.h"

#include <filesystem>

namespace kvor::views {

namespace {
// Keeps the map of COM numbers to devices and hands each entry to the link as it is read or bound.
// Loading fills the map without marking it changed; bind marks it, and save then writes the whole
// map, not just the new entry.
constexpr const char* kSection = "COM ports";
}

void PortBindings::load() {
    core::IniFile ini;
    if (file_.empty() || ini.readFromFile(file_) < 0) return;
    for (const std::string& key : ini.items(kSection)) {
        int number = 0;
        try {
            number = std::stoi(key);
        } catch (...) {
            // stoi throws on a key that is no number or does not fit an int; that entry is skipped
            // and the rest still load.
            continue;
        }
        std::string device;
        if (number < 1 || number > 255 || !ini.getString(kSection, key, device, 4096) ||
            device.empty())
            continue;
        bindings_[number] = device;
        link_.mapComPort(number, device);
    }
}

bool PortBindings::save() {
    if (!changed_) return true;
    if (file_.empty()) return false;
    core::IniFile ini;
    for (const auto& [number, device] : bindings_)
        ini.putString(kSection, std::to_string(number), device);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ec);
    // A failed write leaves the flag set, so the next save tries again.
    changed_ = ini.writeToFile(file_) != 0;
    return !changed_;
}

void PortBindings::bind(int comPort, const std::string& device) {
    bindings_[comPort] = device;
    link_.mapComPort(comPort, device);
    changed_ = true;
}

} // namespace kvor::views
