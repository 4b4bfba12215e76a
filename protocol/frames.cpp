/*
 * Holds the transmit and receive buffers and the payload record from which command frames are
 * built and into which replies are unpacked. BuildCommandFrame and ParseResponseFrame share these
 * globals, so a parsed reply overwrites the data words the next command would send.
 */
#include "frames.h"

#include <cstring>

PayloadRecord payload;
uint8_t txBuffer[kBufferSize];
uint8_t rxBuffer[kBufferSize];
int replyKind = REPLY_NONE;
int frameReady = 0;

void FramesSetDefaults() {
    std::memset(&payload, 0, sizeof payload);
    std::memset(txBuffer, 0, sizeof txBuffer);
    std::memset(rxBuffer, 0, sizeof rxBuffer);
    replyKind = REPLY_NONE;
    frameReady = 0;
}

void BuildCommandFrame(int command, int argument) {
    PutWord(txBuffer, 0, kSyncWord);
    PutWord(txBuffer, 1, uint16_t(command));
    PutWord(txBuffer, 2, uint16_t(argument));
    for (int k = 0; k < kDataWords; ++k) PutWord(txBuffer, 3 + k, payload.word[k]);
}

int ParseResponseFrame() {
    const int16_t code = int16_t(GetWord(rxBuffer, 1));
    if (code == 18 || code == 19 || code == 8) {
        for (int k = 0; k < kPayloadWords; ++k) payload.word[k] = GetWord(rxBuffer, 2 + k);
        return code == 8 ? REPLY_MEASUREMENT : REPLY_RECORDER;
    }
    // Only 15 words follow word 2, so payload word 15 keeps its old value.
    for (int k = 0; k < kDataWords; ++k) payload.word[k] = GetWord(rxBuffer, 3 + k);
    return REPLY_PARAMETER;
}
