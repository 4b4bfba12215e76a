// SPDX-License-Identifier: GPL-3.0-or-later
// Right-click help: a short text for each control, shown in one of three
// help boxes beside the control. A right click on the control opens or closes
// its box; a click on the box closes it.
//
// The texts and their places are a table (help.cpp), keyed by the controls'
// names; no control's own slot carries help code.
#pragma once

#include "core/sensor_identity.h"
#include "views/forms.h"

#include <QString>

#include <string>
#include <vector>

class QPlainTextEdit;

namespace kvor::views {

// The three boxes: 1 and 2 on the main panel, 3 on the connection dialog.
enum HelpBox { HELP_BOX1 = 1, HELP_BOX2 = 2, HELP_BOX3 = 3 };

// Where a box goes, from the reference control's rectangle (L, T, W within
// its own panel): left = base + dx, top = T + dy. A control on a page of the
// main panel adds the page's position (PL, PT), since boxes 1 and 2 lie on the
// main panel.
enum class HelpBase {
    Left,           // L
    Right,          // L + W
    LeftMinusWidth, // L - W
};
struct HelpPlace {
    HelpBase base;
    int dx, dy;
};

class Help {
  public:
    // Some texts depend on the connected sensor's firmware version.
    Help(const core::SensorIdentity& identity, Forms& forms);

    // Shows or hides the help of `control`, or of the nearest parent that
    // has one, as a right click on it does; false when none has help.
    bool showFor(const QWidget* control);
    // The gist of `control`'s help text: what follows its heading, up to the
    // end of the first sentence, on one line. Empty when it has none.
    std::string summary(const QWidget* control) const;

  private:
    struct Entry {
        QWidget* control;
        HelpBox box;
        QWidget* reference;
        HelpPlace place;
        const char* text;
        const char* textUpTo302;
    };
    void show(const Entry& entry);
    const Entry* entryOf(const QWidget* control) const;
    // In the window's language.
    QString textOf(const Entry& entry) const;

    const core::SensorIdentity& identity_;
    QPlainTextEdit* boxes_[3];
    std::vector<Entry> entries_;
};

} // namespace kvor::views
