// Parameter transfer: both blocks between the PC and the sensor's RAM or
// EEPROM, or a parameter file; the GET and SEND buttons and the memory-target
// radio buttons.
#pragma once

// Reads block 0 or 1 from the sensor's RAM or EEPROM; with index 1 the pages
// then show both blocks (also after a time-out, and for the File target,
// which exchanges nothing).
void PushGET(int target, int index);
// Writes block 0 or 1 to the sensor's EEPROM (target EEPROM) or RAM.
void PushSEND(int target, int index);

// Selects the target and switches the radio buttons to match.
void SetMemoryTarget(int target);

int CC_BTNGet(int panel, int control, int event);
int CC_BTNSend(int panel, int control, int event);
int CC_RBTRam(int panel, int control, int event);
int CC_RBTEeprom(int panel, int control, int event);
int CC_RBTFile(int panel, int control, int event);

void RegisterTransferHandlers();

// Texts of the file target beyond the fixed ones.
extern const char* const kParameterFileWriteFailedText;
