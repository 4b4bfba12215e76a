// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings_format.h"

#include "core/cp1252.h"
#include "core/parameter_file.h"

namespace kvor::core {

namespace {

constexpr const char* kConnection = "CONNECTION";

std::string HistoryKey(int n) { return "IP History " + std::to_string(n); }

} // namespace

uint16_t HardwareTypeOf(uint16_t evaluationFamily) {
    // A family of 4, say, gives 0, for which SettingsLayout picks the standard layout.
    return evaluationFamily >= 1 && evaluationFamily <= 3 ? evaluationFamily : 0;
}

Layout SettingsLayout(uint16_t hardwareType) {
    return hardwareType == 3 ? Layout::CL : Layout::Standard;
}

AppSettings AppSettingsFromIni(const IniFile& ini, const ParameterStore& params) {
    AppSettings out;
    long long v;
    // A missing or out-of-range number leaves the field unset, and AppSettingsToIni then writes no
    // such key.
    if (ini.getInt(kConnection, "COM Port", v) && v >= 1 && v <= 255) out.comPort = int(v);
    if (ini.getInt(kConnection, "Baudrate", v) && v >= 0 && v <= 4) out.baudIndex = int(v);
    for (int n = 0; n < kAddressHistoryKeys; ++n) {
        std::string address;
        // A missing key leaves no gap: with only keys 0 and 2 in the file, the second address
        // lands at index 1 and is written back as key 1.
        if (ini.getString(kConnection, HistoryKey(n), address, kAddressBufferSize))
            out.addresses.push_back(cp1252ToUtf8(address));
    }
    // A file without the key was written for no particular sensor: the
    // standard sections apply.
    if (ini.getInt("HARDWAREINFO", "Hardware-Type", v)) out.hardwareType = uint16_t(v);
    out.params = params;
    // SettingsLayout would answer Standard for a type above 3 as well, so this test is what keeps
    // the file's blocks from being laid over the caller's for a kind of sensor not known here.
    if (out.hardwareType <= 3) GetBlocks(ini, out.params, SettingsLayout(out.hardwareType));
    return out;
}

IniFile AppSettingsToIni(const AppSettings& s) {
    IniFile ini;
    if (s.comPort) ini.putInt(kConnection, "COM Port", *s.comPort);
    if (s.baudIndex) ini.putInt(kConnection, "BAUDRATE", *s.baudIndex);
    // All ten keys are written, so a shorter history blanks the remaining ones.
    for (int i = 0; i < kAddressHistoryKeys; ++i)
        ini.putString(kConnection, HistoryKey(i),
                      size_t(i) < s.addresses.size() ? utf8ToCp1252(s.addresses[size_t(i)]) : "");
    ini.putInt("APPLICATION", "Panel max", s.panelMaximized ? 1 : 0);
    ini.putInt("APPLICATION", "Panel pos. x", s.panelX);
    ini.putInt("APPLICATION", "Panel pos. y", s.panelY);
    ini.putInt("HARDWAREINFO", "Hardware-Type", s.hardwareType);
    PutBlocks(ini, s.params, SettingsLayout(s.hardwareType));
    return ini;
}

} // namespace kvor::core
