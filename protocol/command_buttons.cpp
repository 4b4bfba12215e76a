/*
 * Dims or enables the command buttons of two panels together from one state.
 */
#include "command_buttons.h"

#include "ui.h"

void DimmButtons(int state) {
    const bool dimmed = state != 0;
    for (int c : {MAIN_BTNSend, MAIN_BTNGet, MAIN_BTNVideo, MAIN_BTNRun})
        SetCtrlDimmed(PANEL, c, dimmed);
    SetCtrlDimmed(PARA2, PARA2_ButtonTeach, dimmed);
}
