// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/settings_file.h"

#include "core/ini.h"
#include "core/settings_format.h"

#include <QFileInfo>
#include <QWidget>

namespace kvor::views {

using namespace core;

// Carries the settings between the INI file and the running program. The core functions translate
// between IniFile and AppSettings; the functions here copy AppSettings to and from the session,
// the address history and the pages.
const char* const kSettingsWriteFailedText =
    QT_TRANSLATE_NOOP("Status", "Error writing settings file!");

void ReadAppVarFromIniFile(const std::string& path, protocol::Session& s,
                           ConnectionSettings& connection, PanelBinding& binding) {
    const auto noFileDefaults = [&] {
        s.link.settings.comPort = 1;
        connection.addresses.push_back(kDefaultAddress);
    };
    if (!QFileInfo::exists(QString::fromStdString(path))) noFileDefaults();
    IniFile ini;
    if (ini.readFromFile(path) < 0) {
        // A missing file got its defaults above; this covers one that exists but cannot be read,
        // so the default address is appended only once.
        if (QFileInfo::exists(QString::fromStdString(path))) noFileDefaults();
        return;
    }
    const AppSettings file = AppSettingsFromIni(ini, s.params);
    // A key the file lacks leaves the setting as it was.
    if (file.comPort) s.link.settings.comPort = *file.comPort;
    if (file.baudIndex) s.link.settings.baudIndex = *file.baudIndex;
    connection.addresses.insert(connection.addresses.end(), file.addresses.begin(),
                                file.addresses.end());
    // The blocks go into the session before the pages are filled.
    s.params = file.params;
    binding.fillPages(SettingsLayout(file.hardwareType));
}

link::LinkSettings ReadLinkSettings(const std::string& path, link::LinkSettings defaults) {
    IniFile ini;
    if (ini.readFromFile(path) < 0) return defaults;
    // An empty store will do, since only the port and baud rate are used.
    const AppSettings file = AppSettingsFromIni(ini, ParameterStore{});
    return {file.comPort.value_or(defaults.comPort), file.baudIndex.value_or(defaults.baudIndex)};
}

int WriteAppVarToIniFile(const std::string& path, protocol::Session& s,
                         ConnectionSettings& connection, const QWidget& window) {
    AppSettings file;
    file.comPort = s.link.settings.comPort;
    file.baudIndex = s.link.settings.baudIndex;
    // Shortens the history in use, not just the copy written: of twelve addresses the last two are
    // gone from the connection settings too.
    if (int(connection.addresses.size()) > kAddressHistoryKeys)
        connection.addresses.resize(size_t(kAddressHistoryKeys));
    file.addresses = connection.addresses;
    file.panelMaximized = window.isMaximized();
    file.panelX = window.pos().x();
    file.panelY = window.pos().y();
    file.hardwareType = HardwareTypeOf(s.identity.evaluationFamily);
    file.params = s.params;
    const int result = AppSettingsToIni(file).writeToFile(path);
    if (result < 0) s.status(kSettingsWriteFailedText);
    return result;
}

} // namespace kvor::views
