// SPDX-License-Identifier: GPL-3.0-or-later
// Parameter transfer: both blocks between the PC and the sensor's RAM or
// EEPROM. (The File target's reading and writing is the screen side's: it
// chooses the file.)
#pragma once

#include "protocol/session.h"

namespace kvor::protocol {

// Reads block 0 or 1 from the sensor's RAM or EEPROM; with index 1 the pages
// then show both blocks (also after a time-out, and for the File target,
// which exchanges nothing). False after a time-out.
bool PushGET(Session& s, int target, int index);
// Writes block 0 or 1 to the sensor's EEPROM (target EEPROM) or RAM; false
// after a time-out.
bool PushSEND(Session& s, int target, int index);

// What the GET button does with the target after the file (if any) was
// read: both blocks with their pauses. True when both blocks came. (A loop
// that this ran nested in sees its request interrupted and sends it again.)
bool GetBothBlocks(Session& s, int target);
// What the SEND button does for RAM and EEPROM: both blocks. True when both
// were acknowledged.
bool SendBothBlocks(Session& s, int target);

// Selects the target and switches the radio buttons to match.
void SetMemoryTarget(Session& s, int target);

} // namespace kvor::protocol
