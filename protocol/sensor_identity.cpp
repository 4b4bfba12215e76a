/*
 * Holds the global identity and resets it to values under which ClLayoutInEffect() is false.
 */
#include "sensor_identity.h"

SensorIdentity identity;

void IdentitySetDefaults() {
    identity = SensorIdentity{};
    identity.pixelCount = 4096;
    identity.modelCode = 37;
    identity.videoFullScale = 255;
    identity.evaluationFamily = 0;
    identity.evaluationLow = 1;
    identity.evaluationHigh = 1024;
}
