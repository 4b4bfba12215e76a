// The parameter controls' handlers: immediate feedback while the user edits
// the pages and the evaluation range — corrections of inputs that would put a
// limit outside the pixel range, the dependent read-outs, band lines, cursors,
// dimming and visibility, and the redraw of the video or data graph when a
// threshold moves. No handler talks to the sensor. Right-click help comes
// through the help table's right-click hook, not through these handlers.
#pragma once

// Set while the calibration inputs are locked: the slope input (Calib page,
// control 4) dimmed, control 11 of the Calib page hidden and dimmed.
extern bool calibrationLock;

// Start value: the lock set, and the Calib page in the locked look.
void GuiSetDefaults();
// Registers every handler below for its control.
void RegisterParameterControlHandlers();

// Para1 page.
int CC_DROPevalmode(int panel, int control, int event);
int CC_NEDITToleranceLO(int panel, int control, int event);
int CC_DROPhardware(int panel, int control, int event);
int CC_DROPpolarity(int panel, int control, int event);
int CC_DROPaverage(int panel, int control, int event);
int CC_DROPzoomMode(int panel, int control, int event);
int CC_DROPanaMode(int panel, int control, int event);
int CC_NEDITToleranceUP(int panel, int control, int event);
// Para2 page.
int CC_SLIDEpower(int panel, int control, int event);
int CC_SLIDEVideoThreshold(int panel, int control, int event);
int CC_DROPpowermode(int panel, int control, int event);
int CC_NUMTriggThreshold(int panel, int control, int event);
int CC_NEDITTeach(int panel, int control, int event);
int CC_DROPtrigmode(int panel, int control, int event);
// Calib page.
int CC_BINSWopmode(int panel, int control, int event);
int CC_TEXTcalibrate(int panel, int control, int event);
// Main panel: the evaluation range.
int CC_NEDITEdgeLeft(int panel, int control, int event);
int CC_NEDITEdgeRight(int panel, int control, int event);
