// SPDX-License-Identifier: GPL-3.0-or-later
// A window or page painted once off screen, hidden as it is: styles,
// layout, graph buffers and the glyphs it needs are then ready, and showing
// it is quick. A window gets its native window and paint buffer now too.
#pragma once

#include <initializer_list>

class QWidget;

namespace kvor::ui {

void PaintOffScreen(std::initializer_list<QWidget*> widgets);

} // namespace kvor::ui
