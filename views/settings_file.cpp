#include "views/settings_file.h"

#include "core/cp1252.h"
#include "core/ini.h"
#include "core/parameter_file.h"
#include "ui/ui.h"
#include "views/connection_dialog.h"

#include <QFileInfo>

namespace kvor::views {

using namespace core;
using namespace ui;

const char* const kSettingsWriteFailedText = "Error writing settings file!";

namespace {

constexpr int kHistoryKeys = 10;

std::string HistoryKey(int n) { return "IP History " + std::to_string(n); }

void NoFileDefaults() {
    SetCtrlVal(POPUP, POPUP_NUMrs232comport, 1);
    InsertListItem(POPUP, POPUP_EDITIpAdress, kDefaultAddress);
}

int HardwareTypeOf(int family) { return family >= 1 && family <= 3 ? family : 0; }

} // namespace

void ReadAppVarFromIniFile(const std::string& path, protocol::Session& s, PanelBinding& binding) {
    if (!QFileInfo::exists(QString::fromStdString(path))) NoFileDefaults();
    IniFile ini;
    if (ini.readFromFile(path) < 0) {
        if (QFileInfo::exists(QString::fromStdString(path))) NoFileDefaults();
        return;
    }
    long long v;
    if (ini.getInt("CONNECTION", "COM Port", v) && v >= 1 && v <= 255) {
        SetCtrlVal(POPUP, POPUP_NUMrs232comport, int(v));
        s.link.settings.comPort = int(v);
    }
    if (ini.getInt("CONNECTION", "Baudrate", v) && v >= 0 && v <= 4) {
        SetCtrlVal(POPUP, POPUP_DROPBaudRate, int(v));
        s.link.settings.baudIndex = int(v);
    }
    for (int n = 0; n < kHistoryKeys; ++n) {
        std::string address;
        if (ini.getString("CONNECTION", HistoryKey(n), address, 99))
            InsertListItem(POPUP, POPUP_EDITIpAdress, cp1252ToUtf8(address));
    }
    // A file without the key was written for no particular sensor: the
    // standard sections apply.
    long long hardwareType = 0;
    if (ini.getInt("HARDWAREINFO", "Hardware-Type", v)) hardwareType = uint16_t(v);
    if (hardwareType == 3) GetBlocks(ini, s.params, Layout::CL);
    if (hardwareType <= 2) GetBlocks(ini, s.params, Layout::Standard);
    binding.fillPages(hardwareType == 3 ? Layout::CL : Layout::Standard);
}

int WriteAppVarToIniFile(const std::string& path, protocol::Session& s) {
    IniFile ini;
    ini.putInt("CONNECTION", "COM Port", GetCtrlInt(POPUP, POPUP_NUMrs232comport));
    ini.putInt("CONNECTION", "BAUDRATE", GetCtrlInt(POPUP, POPUP_DROPBaudRate));
    int n = GetNumListItems(POPUP, POPUP_EDITIpAdress);
    if (n > kHistoryKeys) {
        for (int i = n - 1; i >= kHistoryKeys; --i) DeleteListItem(POPUP, POPUP_EDITIpAdress, i);
        n = kHistoryKeys;
    }
    for (int i = 0; i < kHistoryKeys; ++i)
        ini.putString("CONNECTION", HistoryKey(i),
                      i < n ? utf8ToCp1252(GetListItemLabel(POPUP, POPUP_EDITIpAdress, i)) : "");
    int top = 0, left = 0;
    GetPanelPos(PANEL, &top, &left);
    ini.putInt("APPLICATION", "Panel max", PanelMaximized(PANEL) ? 1 : 0);
    ini.putInt("APPLICATION", "Panel pos. x", left);
    ini.putInt("APPLICATION", "Panel pos. y", top);
    const int family = HardwareTypeOf(s.identity.evaluationFamily);
    ini.putInt("HARDWAREINFO", "Hardware-Type", family);
    PutBlocks(ini, s.params, family == 3 ? Layout::CL : Layout::Standard);
    const int result = ini.writeToFile(path);
    if (result < 0) s.status(kSettingsWriteFailedText);
    return result;
}

} // namespace kvor::views
