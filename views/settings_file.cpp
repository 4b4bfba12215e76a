#include "views/settings_file.h"

#include "core/ini.h"
#include "core/settings_format.h"
#include "ui/ui.h"
#include "views/connection_dialog.h"

#include <QFileInfo>

namespace kvor::views {

using namespace core;
using namespace ui;

const char* const kSettingsWriteFailedText = "Error writing settings file!";

namespace {

void NoFileDefaults() {
    SetCtrlVal(POPUP, POPUP_NUMrs232comport, 1);
    InsertListItem(POPUP, POPUP_EDITIpAdress, kDefaultAddress);
}

} // namespace

void ReadAppVarFromIniFile(const std::string& path, protocol::Session& s, PanelBinding& binding) {
    if (!QFileInfo::exists(QString::fromStdString(path))) NoFileDefaults();
    IniFile ini;
    if (ini.readFromFile(path) < 0) {
        if (QFileInfo::exists(QString::fromStdString(path))) NoFileDefaults();
        return;
    }
    const AppSettings file = AppSettingsFromIni(ini, s.params);
    if (file.comPort) {
        SetCtrlVal(POPUP, POPUP_NUMrs232comport, *file.comPort);
        s.link.settings.comPort = *file.comPort;
    }
    if (file.baudIndex) {
        SetCtrlVal(POPUP, POPUP_DROPBaudRate, *file.baudIndex);
        s.link.settings.baudIndex = *file.baudIndex;
    }
    for (const std::string& address : file.addresses)
        InsertListItem(POPUP, POPUP_EDITIpAdress, address);
    s.params = file.params;
    binding.fillPages(SettingsLayout(file.hardwareType));
}

link::LinkSettings ReadLinkSettings(const std::string& path, link::LinkSettings defaults) {
    IniFile ini;
    if (ini.readFromFile(path) < 0) return defaults;
    const AppSettings file = AppSettingsFromIni(ini, ParameterStore{});
    return {file.comPort.value_or(defaults.comPort), file.baudIndex.value_or(defaults.baudIndex)};
}

int WriteAppVarToIniFile(const std::string& path, protocol::Session& s) {
    AppSettings file;
    file.comPort = GetCtrlInt(POPUP, POPUP_NUMrs232comport);
    file.baudIndex = GetCtrlInt(POPUP, POPUP_DROPBaudRate);
    int n = GetNumListItems(POPUP, POPUP_EDITIpAdress);
    if (n > kAddressHistoryKeys) {
        for (int i = n - 1; i >= kAddressHistoryKeys; --i)
            DeleteListItem(POPUP, POPUP_EDITIpAdress, i);
        n = kAddressHistoryKeys;
    }
    for (int i = 0; i < n; ++i)
        file.addresses.push_back(GetListItemLabel(POPUP, POPUP_EDITIpAdress, i));
    int top = 0, left = 0;
    GetPanelPos(PANEL, &top, &left);
    file.panelMaximized = PanelMaximized(PANEL);
    file.panelX = left;
    file.panelY = top;
    file.hardwareType = HardwareTypeOf(s.identity.evaluationFamily);
    file.params = s.params;
    const int result = AppSettingsToIni(file).writeToFile(path);
    if (result < 0) s.status(kSettingsWriteFailedText);
    return result;
}

} // namespace kvor::views
