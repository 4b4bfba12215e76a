// Right-click help: a short text for each control, shown in one of three
// help boxes beside the control. A right click on the control opens or closes
// its box; a click on the box closes it.
//
// The texts and their places are a table (help.cpp); the UI adapter's
// right-click hook looks a control up there before the control's own handler
// runs, so no control handler carries help code.
#pragma once

#include "core/sensor_identity.h"

#include <string>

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

// The help pattern for one control: moves the box beside the reference
// control (refPanel, refControl), brings it to the front, toggles its
// visibility and then loads the text. Because the text comes last, a right
// click on a second control while the box shows the first control's text
// closes the box with the second text loaded; the next right click opens it.
void ShowHelp(HelpBox box, int refPanel, int refControl, HelpPlace place, const std::string& text);

// The right-click hook: shows the help of (panel, control) if it has an entry.
// Some texts depend on the connected sensor's firmware version.
void RightClickHelp(const core::SensorIdentity& identity, int panel, int control);

// Handlers of the boxes: a left or right click hides the box.
int CC_HelpText1(int panel, int control, int event);
int CC_HelpText2(int panel, int control, int event);
int CC_HelpText3(int panel, int control, int event);

// Registers the box handlers and installs the right-click hook.
void InstallHelp(const core::SensorIdentity& identity);

} // namespace kvor::views
