// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's content: the connection settings, the address history,
// the main panel's placement, the kind of sensor last seen and a copy of its
// parameter blocks, in the INI form of ini.h:
//
//     [CONNECTION]
//     COM Port = 1
//     BAUDRATE = 1
//     IP History 0 = "192.168.3.100"
//     ...                                 (IP History 0 to 9, empty ones too)
//
//     [APPLICATION]
//     Panel max = 0
//     Panel pos. x = 120
//     Panel pos. y = 80
//
//     [HARDWAREINFO]
//     Hardware-Type = 1
//
//     [PARA0] ... [PARA1] ...             ("PARA0-CL", "PARA1-CL" for type 3)
//
// Which file is read and written, and what happens on the screen with the
// content, is the screen side's (views/settings_file.h).
#pragma once

#include "core/ini.h"
#include "core/parameter_sets.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvor::core {

// Keys "IP History 0" to "IP History 9".
constexpr int kAddressHistoryKeys = 10;
// An address is read as into a buffer of this size: at most 98 bytes.
constexpr std::size_t kAddressBufferSize = 99;

struct AppSettings {
    // COM port number (1 to 255) and baud index (0 to 4). Read: only a value
    // of the file within its range; written when set.
    std::optional<int> comPort;
    std::optional<int> baudIndex;
    // The address history, UTF-8 (the file holds Windows-1252). Read: the
    // history keys the file holds, in key order, empty ones included.
    // Written: the first kAddressHistoryKeys, then empty entries up to that
    // many.
    std::vector<std::string> addresses;
    // The main panel's placement: written, never read back (the window
    // opens where the desktop puts it).
    bool panelMaximized = false;
    int panelX = 0, panelY = 0;
    // 0 for no particular sensor, 1 and 2 for standard sensors (edge,
    // peak), 3 for a CL sensor. Read: the low 16 bits of the file's number,
    // 0 without one.
    uint16_t hardwareType = 0;
    // The blocks of SettingsLayout(hardwareType).
    ParameterStore params;
};

// The Hardware-Type written for an evaluation family: the family 1 to 3,
// 0 for any other.
uint16_t HardwareTypeOf(uint16_t evaluationFamily);

// The layout the pages show after reading, and whose blocks are written:
// CL for type 3, standard for any other.
Layout SettingsLayout(uint16_t hardwareType);

// The file's content. The blocks are `params` with the items of the file's
// blocks laid over them (GetBlocks): the CL sections for type 3, the
// standard sections for types 0 to 2, none for a larger type.
AppSettings AppSettingsFromIni(const IniFile& ini, const ParameterStore& params);

// The whole file, sections and items in the order shown above.
IniFile AppSettingsToIni(const AppSettings& settings);

} // namespace kvor::core
