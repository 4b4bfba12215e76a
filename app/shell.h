// The program's entry and exit: panels, start values, the page buttons, the
// dimming of the command buttons and the main panel's own events.
#pragma once

#include "command_buttons.h"

#include <string>

struct StartOptions {
    std::string settingsFile;    // empty: the default place
    std::string simulatedDevice; // when set, the COM port in use opens this device
};

// Runs the program: loads the panels, sets the start values, connects, runs
// the event loop and shuts down. Result 0, or -1 when a panel cannot be
// loaded. Needs a QApplication.
int RunProgram(const StartOptions& options);

// Start values, the logo strip and the settings file.
void SetDefaults();
// Loads the six panels in their order; 0, or -1 when one fails.
int LoadPanels();
void DiscardPanels();
// Registers every control handler of the program.
void RegisterHandlers();

int CC_PANEL(int panel, int control, int event);
int CC_TOGGBTN_Para1(int panel, int control, int event);
int CC_TOGGBTN_Para2(int panel, int control, int event);
int CC_TOGGBTN_Recorder(int panel, int control, int event);
int CC_TOGGBTN_Calib(int panel, int control, int event);
