// SPDX-License-Identifier: GPL-3.0-or-later
// The serial ports that are present, as a technician recognises them: the
// device, its description, maker and serial number, and the stable
// /dev/serial/by-id name that finds a USB adapter again after a replug.
#pragma once

#include <string>
#include <vector>

namespace kvor::link {

struct PortInfo {
    std::string device;       // /dev/ttyUSB0
    std::string byId;         // /dev/serial/by-id/usb-FTDI_..., or empty
    std::string description;  // "FT232R USB UART"
    std::string manufacturer; // "FTDI"
    std::string serialNumber; // "A12345"

    // The name to keep for it: the by-id name where there is one.
    const std::string& stableName() const { return byId.empty() ? device : byId; }
    bool operator==(const PortInfo&) const = default;
};

// The ports the system knows now (Qt SerialPort's port info), with their
// by-id names.
std::vector<PortInfo> ListSerialPorts();

} // namespace kvor::link
