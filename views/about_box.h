// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: which program this is (version, build, the Qt it was built
// with and runs on, the plotting library), its licence, and where it keeps
// its files.
#pragma once

#include "views/paths.h"

class QDialog;
class QWidget;

namespace kvor::views {

// Opens the About box, modal to the window of `parent`, and returns at once
// (nothing waits for it to close); the box goes when it is closed by its
// Close button, Enter or Esc. The paths are read now.
QDialog* ShowAbout(QWidget* parent, const Paths& paths);

} // namespace kvor::views
