// Fixture for end-to-end tests: the real panels talk to the simulated sensor
// through a pseudo-terminal and Qt SerialPort, exactly as the program does.
#pragma once

#include "panels.h"

#include "pty_server.h"

#include <memory>

class SimSensorTest : public PanelsTest {
protected:
    // Starts the simulated sensor with the configuration, maps COM port 1 to
    // it, sets the start values and opens the port.
    void StartSensor(const kvor::sim::SimConfig& config = {}) {
        server = std::make_unique<kvor::sim::PtyServer>(config);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        MapComPort(1, server->slavePath());
        SetDefaults();
        ASSERT_GE(OpenSerialPort(1, 1), 0);
    }
    // A standard sensor of 1024 pixels, or a CL one (model code above 20000)
    // of 512 pixels.
    static kvor::sim::SimConfig ModelConfig(uint16_t modelCode) {
        kvor::sim::SimConfig config;
        config.identity.modelCode = modelCode;
        config.identity.family = modelCode > 20000 ? 4 : 1;
        config.identity.pixelCount = modelCode > 20000 ? 512 : 1024;
        return config;
    }
    void TearDown() override {
        CloseCom();
        if (server) server->stop();
        PanelsTest::TearDown();
    }
    std::unique_ptr<kvor::sim::PtyServer> server;
};
