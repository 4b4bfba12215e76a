// SPDX-License-Identifier: GPL-3.0-or-later
// Live measurement and video: RUN requests one measurement frame after the
// other and has each drawn; VIDEO fetches the video profile in four blocks
// after each measurement; STOP and the reply time-out end both.
#pragma once

#include "protocol/session.h"

namespace kvor::protocol {

void PushRUN(Session& s);
void PushSTOP(Session& s);
void PushVIDEO(Session& s);
// 8 when a measurement frame arrived, 0 on time-out.
int RequestMeasurement(Session& s);
// 1 when the 64 words of the block at this word offset were stored.
int ReadVideoBlock(Session& s, int offset);
// The four blocks of the video profile, after a measurement frame; true when
// all four came whole.
bool ReadVideoProfile(Session& s);

// RS-232-Mode 2 in either PARA1 copy: a press of STOP also sends the dummy
// frame.
bool Rs232ModeTwo(const core::ParameterStore& params);

} // namespace kvor::protocol
