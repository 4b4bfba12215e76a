// Teach and max/min reset: two one-shot commands that the operator gives the
// sensor. TEACH makes the sensor take its current measured position as the
// new set-point and reads both blocks back; RESET restarts the maximum and
// minimum values of its analogue output. Both re-arm a running RUN loop.
#pragma once

// TEACH button of the Para2 page (commit only).
int CC_ButtonTeach(int panel, int control, int event);
// RESET button of the main panel (commit only).
int CC_ButtonReset(int panel, int control, int event);

void RegisterTeachHandlers();
