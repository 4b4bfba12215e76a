// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/port_list.h"

#include <QSerialPortInfo>

#include <filesystem>

namespace kvor::link {

namespace fs = std::filesystem;

std::vector<PortInfo> ListSerialPorts() {
    // by-id links point at the device nodes (../../ttyUSB0).
    std::vector<std::pair<fs::path, std::string>> byId;
    std::error_code ec;
    // With an error code given, a missing by-id directory yields an empty loop instead of an
    // exception.
    for (const fs::directory_entry& e : fs::directory_iterator("/dev/serial/by-id", ec)) {
        // Resolves the link to the real device node, so that it can be compared below; a dangling
        // link is skipped.
        const fs::path target = fs::canonical(e.path(), ec);
        if (!ec) byId.push_back({target, e.path().string()});
    }
    std::vector<PortInfo> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        PortInfo p;
        p.device = info.systemLocation().toStdString();
        p.description = info.description().toStdString();
        p.manufacturer = info.manufacturer().toStdString();
        p.serialNumber = info.serialNumber().toStdString();
        // Resolved the same way as the links. If this fails, byId stays empty and stableName()
        // falls back to the device.
        const fs::path device = fs::canonical(p.device, ec);
        for (const auto& [target, name] : byId)
            if (!ec && target == device) p.byId = name;
        ports.push_back(std::move(p));
    }
    return ports;
}

} // namespace kvor::link
