// SPDX-License-Identifier: GPL-3.0-or-later
// Fixture for tests of the panels against the simulated sensor on the
// in-memory line and a virtual clock: the program runs as it does at the
// bench, but a 1.5 s time-out passes in no time and every run is the same.
// Clicks during a running loop are scheduled on the clock (loop.at).
#pragma once

#include "support/program_fixture.h"

#include "sim/memory_line.h"
#include "sim/virtual_event_loop.h"
#include "support/sim_helpers.h"

#include <memory>

class MemorySensorTest : public ProgramTest {
  protected:
    kvor::app::ProgramOptions options() override {
        kvor::app::ProgramOptions o;
        o.loop = &clock;
        // Ports on whatever line the test started; none yet: nothing answers.
        o.portFactory = [this] {
            if (!line) line = std::make_unique<kvor::sim::MemoryLine>(clock, silentConfig());
            return line->portFactory()();
        };
        return o;
    }
    // The simulated sensor with the configuration at the far end of COM port
    // 1; sets the start values and opens the port.
    void StartSensor(const kvor::sim::SimConfig& config = {}) {
        line = std::make_unique<kvor::sim::MemoryLine>(clock, config);
        OpenPort();
    }
    // A scripted far end instead of the sensor.
    void StartScripted(kvor::sim::ScriptedFarEnd::Script script) {
        line = std::make_unique<kvor::sim::MemoryLine>(
            clock, std::make_unique<kvor::sim::ScriptedFarEnd>(std::move(script)));
        OpenPort();
    }
    void OpenPort() { OpenPortOn("in-memory line"); }
    // Command codes the PC wrote, in order.
    std::vector<uint16_t> Commands() const { return CommandsOn(*line); }
    static kvor::sim::SimConfig silentConfig() {
        kvor::sim::SimConfig config;
        config.faults.silent = true;
        return config;
    }
    void TearDown() override {
        ProgramTest::TearDown();
        line.reset();
    }

    kvor::sim::VirtualEventLoop clock;
    std::unique_ptr<kvor::sim::MemoryLine> line;
};
