// SPDX-License-Identifier: GPL-3.0-or-later
// A dark desktop theme's palette, as a dark desktop gives it to Qt.
#pragma once

#include <QColor>
#include <QPalette>

inline QPalette DarkDesktopPalette() {
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a)); // button, window
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(role, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    return dark;
}
