// Live data from the sensor and the acquisition state: the values of the last
// measurement frame, the video profile along the line with the x positions
// of its samples, and the state that ends the measurement, video and
// recorder loops.
#pragma once

#include <cstdint>

struct LiveValues {
    uint16_t leftEdge, rightEdge, measValue;
    uint32_t measValueUm;
    uint16_t hwTolerance, edgeCount, sideLevelA, sideLevelB, actualPower;
    uint16_t maxValue, minValue, outputState, aux14, aux15;
};
extern LiveValues live;

constexpr int kVideoSamples = 256;
extern uint16_t VideoProfile[kVideoSamples];
// x positions of the video samples (entry i = i * step) and of the data graph.
extern double VideoXScale[kVideoSamples];
extern double DataXIndex[kVideoSamples];

// Acquisition state: 0 running, 1 stopped; the recorder adds 2 completed and
// 3 time-out.
enum RunState { RUN_RUNNING = 0, RUN_STOPPED = 1, RUN_COMPLETED = 2, RUN_TIMEOUT = 3 };
extern int runState;

// Linearisation table: 2048 words, pages 2..9 of the sensor's X-FLASH.
constexpr int kLinearisationWords = 2048;
extern uint16_t LinearisationTable[kLinearisationWords];

void LiveSetDefaults();
void FillVideoXScale(int step);

// Where GET reads from and SEND writes to.
enum MemoryTarget { TARGET_RAM = 1, TARGET_EEPROM = 2, TARGET_FILE = 3 };
extern int memoryTarget;
