// Fixture for end-to-end tests: the real panels on the real event loop talk
// to the simulated sensor through a pseudo-terminal and Qt SerialPort,
// exactly as the program does.
#pragma once

#include "support/program_fixture.h"

#include "protocol/connection.h"
#include "sim/pty_server.h"

#include <memory>

class SimSensorTest : public ProgramTest {
  protected:
    // Starts the simulated sensor with the configuration, maps COM port 1 to
    // it, sets the start values and opens the port.
    void StartSensor(const kvor::sim::SimConfig& config = {}) {
        server = std::make_unique<kvor::sim::PtyServer>(config);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        link().mapComPort(1, server->slavePath());
        program->SetDefaults();
        ASSERT_GE(kvor::protocol::OpenSerialPort(session(), 1, 1), 0);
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
        link().CloseCom();
        if (server) server->stop();
        ProgramTest::TearDown();
    }
    std::unique_ptr<kvor::sim::PtyServer> server;
};
