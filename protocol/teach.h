// SPDX-License-Identifier: GPL-3.0-or-later
// Teach and max/min reset: two one-shot commands that the operator gives the
// sensor. TEACH makes the sensor take its current measured position as the
// new set-point and reads both blocks back; RESET restarts the maximum and
// minimum values of its analogue output. Both re-arm a running RUN loop.
#pragma once

#include "protocol/session.h"

namespace kvor::protocol {

// The pages are read into the blocks first (the screen's readPages). True
// when the sensor acknowledged and both blocks were read back.
bool Teach(Session& s);
// True when the sensor acknowledged.
bool ResetMaxMin(Session& s);

} // namespace kvor::protocol
