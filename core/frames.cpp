// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/frames.h"

namespace kvor::core {

// Packs commands into frames and unpacks replies, both through the payload record. Payload word 15
// is never sent.
void BuildCommandFrame(const PayloadRecord& payload, int command, int argument, uint8_t* frame) {
    PutWord(frame, 0, kSyncWord);
    PutWord(frame, 1, uint16_t(command));
    PutWord(frame, 2, uint16_t(argument));
    for (int k = 0; k < kDataWords; ++k) PutWord(frame, 3 + k, payload.word[k]);
}

int ParseResponseFrame(const uint8_t* frame, PayloadRecord& payload) {
    const int16_t code = int16_t(GetWord(frame, 1));
    // These replies carry 16 words from word 2 on, filling the frame to word 17; others carry 15
    // from word 3.
    if (code == 18 || code == 19 || code == 8) {
        for (int k = 0; k < kPayloadWords; ++k) payload.word[k] = GetWord(frame, 2 + k);
        return code == 8 ? REPLY_MEASUREMENT : REPLY_RECORDER;
    }
    for (int k = 0; k < kDataWords; ++k) payload.word[k] = GetWord(frame, 3 + k);
    return REPLY_PARAMETER;
}

} // namespace kvor::core
