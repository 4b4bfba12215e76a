// Enabling and dimming of the sensor command buttons.
#pragma once

// 0 enables SEND, GET, VIDEO, RUN (main panel) and TEACH (Para2 page); any
// other value dims them.
void DimmButtons(int state);
