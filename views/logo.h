// SPDX-License-Identifier: GPL-3.0-or-later
// The logo strip at the top of the main panel, the labels on it, and the
// panel preparation that runs after every connection attempt.
#pragma once

#include "protocol/session.h"
#include "views/forms.h"
#include "views/panel_binding.h"
#include "views/paths.h"

#include <cstdint>
#include <string>

class QLabel;

namespace kvor::views {

constexpr const char* kProductText = "K-VOR-MX-Reruz";
constexpr const char* kVersionText = "Version 3.16";
constexpr const char* kBuildText = "Build: 20/Dec/2013";

// A text label on the main panel, at (left, top), its font `pixelSize`
// pixels high.
QLabel* ShowInfoText(Forms& forms, uint32_t background, uint32_t foreground,
                     const std::string& text, int left, int top, int pixelSize);
// Draws the logo strip: 0 plain, 2 the maker's branding, 3 the partner's.
// The pictures are files beside the program, else in the installed data
// folder (share/kvor-mx-reruz beside the program's bin folder).
void ShowLogo(Forms& forms, const Paths& paths, int variant);
// Applies the page dependencies and resets help boxes 1 and 2.
void PreparePanels(Forms& forms, PanelBinding& binding, const protocol::Session& session);

} // namespace kvor::views
