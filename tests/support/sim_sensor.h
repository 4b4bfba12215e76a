// SPDX-License-Identifier: GPL-3.0-or-later
// Fixture for end-to-end tests: the real panels on the real event loop talk
// to the simulated sensor through a pseudo-terminal and Qt SerialPort,
// exactly as the program does.
#pragma once

#include "support/program_fixture.h"

#include "sim/pty_server.h"
#include "support/sim_helpers.h"

#include <memory>

class SimSensorTest : public ProgramTest {
  protected:
    // Starts the simulated sensor with the configuration, maps COM port 1 to
    // it, sets the start values and opens the port.
    void StartSensor(const kvor::sim::SimConfig& config = {}) {
        server = std::make_unique<kvor::sim::PtyServer>(config);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        OpenPortOn(server->slavePath());
    }
    void TearDown() override {
        link().CloseCom();
        if (server) server->stop();
        ProgramTest::TearDown();
    }
    std::unique_ptr<kvor::sim::PtyServer> server;
};
