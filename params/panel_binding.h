// Moves the parameter blocks between the ParameterStore and the controls of
// the pages, the main panel and the connection dialog, and refreshes what the
// main panel derives from them.
#pragma once

// Pages -> standard blocks; refreshes the video-threshold, trigger-threshold
// and tolerance band lines.
void GetPanelValues();
// Pages -> CL blocks; refreshes the video-threshold line only.
void GetPanelValuesCL();
// Corrects the standard blocks (limits) and shows them.
void SetPanelValues();
// Corrects the CL blocks and shows them.
void SetPanelValuesCL();

// The analog-output indicators of the main panel (value, maximum, minimum,
// reset button) and the dimming of both tolerance inputs.
void ShowAnalogIndicators(bool visible);
void SetToleranceInputsDimmed(bool dimmed);

// Item values of the drop-downs whose values are not their positions.
void InitParameterControls();

// The slope as the Calib page shows it (micrometres per pixel) and back.
double SlopeToDisplay(unsigned int umSlope);
unsigned int SlopeFromDisplay(double shown);
