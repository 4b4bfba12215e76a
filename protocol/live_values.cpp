/*
 * Holds the live data and acquisition state as globals, and resets them to a stopped state with
 * RAM as the memory target.
 */
#include "live_values.h"

#include <cstring>

LiveValues live;
uint16_t VideoProfile[kVideoSamples];
double VideoXScale[kVideoSamples];
double DataXIndex[kVideoSamples];
int runState = RUN_STOPPED;
int memoryTarget = TARGET_RAM;
uint16_t LinearisationTable[kLinearisationWords];

void LiveSetDefaults() {
    live = LiveValues{};
    live.aux14 = 1;
    std::memset(VideoProfile, 0, sizeof VideoProfile);
    for (int i = 0; i < kVideoSamples; ++i) DataXIndex[i] = i;
    // Step 4 puts sample 1 at x = 4 and sample 255 at 1020.
    FillVideoXScale(4);
    runState = RUN_STOPPED;
    memoryTarget = TARGET_RAM;
    std::memset(LinearisationTable, 0, sizeof LinearisationTable);
}

void FillVideoXScale(int step) {
    for (int i = 0; i < kVideoSamples; ++i) VideoXScale[i] = double(i) * step;
}
