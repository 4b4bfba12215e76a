// SPDX-License-Identifier: GPL-3.0-or-later
// Tooltips on every control of the window: its name, the keys of its
// command, and the gist of its help text, or one line of what it does. The
// sliders' tips show their value. And the Tab order of the main window,
// which follows the screen: the left column, then the right one, each from
// top to bottom.
#pragma once

#include "views/command_actions.h"
#include "views/forms.h"
#include "views/help.h"

#include <string>

class QWidget;

namespace kvor::views {

// The name a control goes by: its command's, its accessible name, or its
// caption's text.
std::string ControlName(const QWidget* control);
void SetToolTips(Forms& forms, const Help& help, const CommandActions& actions);
void SetTabOrder(Forms& forms);

} // namespace kvor::views
