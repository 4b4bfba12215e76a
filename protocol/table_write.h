// SPDX-License-Identifier: GPL-3.0-or-later
// Linearisation table transfer: the table goes into the sensor's X-FLASH
// (pages 2 to 9, or 2 to 5 for model code 400) in frames of eight words,
// with the progress as a growing bar on the bar graph.
#pragma once

#include "protocol/session.h"

namespace kvor::protocol {

// Values a linearisation file must hold for the connected model.
int TableValueCount(const core::SensorIdentity& identity);

// Erases the X-FLASH; 1 when acknowledged, 0 on time-out.
int ClearXFLASH(Session& s);
// Writes the eight table words at `offset` (0, 8, .. 248) of `page` (2..9),
// waits for the acknowledgement and shows the progress.
void WriteXFLASH(Session& s, int offset, int page);
struct TableWrite {
    bool complete = false; // the sensor acknowledged the last frame of the last page
    int acknowledged = 0;  // frames the sensor acknowledged
    int frames = 0;        // frames of the whole table (256, or 128 for model 400)
};
// The whole write: erase, then every page of the table, frame by frame. A
// frame that is not acknowledged is followed by the next; the write ends
// early only when the port is lost or the program is asked to end.
TableWrite WriteLinearisationTable(Session& s);

} // namespace kvor::protocol
