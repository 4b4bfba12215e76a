// SPDX-License-Identifier: GPL-3.0-or-later
// Fixture for protocol tests: a session on the in-memory line with the
// simulated sensor (or a scripted far end) at its end, on a virtual clock,
// and a screen that only records what it is told. No widgets, no
// pseudo-terminal, no real waiting.
#pragma once

#include "link/serial_link.h"
#include "protocol/connection.h"
#include "protocol/screen.h"
#include "protocol/session.h"
#include "sim/memory_line.h"
#include "sim/virtual_event_loop.h"
#include "support/sim_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Everything the screen is told, in order, one line per call ("status ...").
class RecordingScreen : public kvor::protocol::Screen {
  public:
    std::vector<std::string> calls;
    std::vector<std::string> statusLine, dialogStatus;
    std::vector<std::string> messages;
    int pageFills = 0, pageReads = 0, measurements = 0, videos = 0, samples = 0;

    bool called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
    std::string lastStatus() const { return statusLine.empty() ? "" : statusLine.back(); }

    void showStatus(const std::string& text) override {
        statusLine.push_back(text);
        calls.push_back("status " + text);
    }
    void showDialogStatus(const std::string& text) override {
        dialogStatus.push_back(text);
        calls.push_back("dialog " + text);
    }
    void showComPort(int port) override { calls.push_back("port " + std::to_string(port)); }
    void baudRateChanged() override { calls.push_back("baud changed"); }
    void message(const std::string& title, const std::string& text) override {
        messages.push_back(title + ": " + text);
        calls.push_back("message " + title);
    }
    void dimmButtons(bool dimmed) override { calls.push_back(dimmed ? "dimmed" : "undimmed"); }
    void setSendDimmed(bool dimmed) override {
        calls.push_back(dimmed ? "send dimmed" : "send undimmed");
    }
    void echoFailed() override { calls.push_back("echo failed"); }
    void fillPages(kvor::core::Layout) override {
        ++pageFills;
        calls.push_back("fill pages");
    }
    void readPages(kvor::core::Layout) override {
        ++pageReads;
        calls.push_back("read pages");
    }
    void runStarted() override { calls.push_back("run started"); }
    void videoStarted() override { calls.push_back("video started"); }
    void acquisitionStopped() override { calls.push_back("stopped"); }
    void drawMeasurement() override { ++measurements; }
    void drawVideo() override { ++videos; }
    void drawSample() override { ++samples; }
    void moveTeachCursor(uint16_t x) override { calls.push_back("cursor " + std::to_string(x)); }
};

class SessionTest : public ::testing::Test {
  protected:
    SessionTest() { session.setScreen(&screen); }

    // The simulated sensor at the far end; the port is opened at baud index 1.
    void StartSensor(const kvor::sim::SimConfig& config = {}) {
        line = std::make_unique<kvor::sim::MemoryLine>(clock, config);
        ASSERT_EQ(kvor::protocol::OpenSerialPort(session, 1, 1), 0);
    }
    void StartScripted(kvor::sim::ScriptedFarEnd::Script script) {
        line = std::make_unique<kvor::sim::MemoryLine>(
            clock, std::make_unique<kvor::sim::ScriptedFarEnd>(std::move(script)));
        ASSERT_EQ(kvor::protocol::OpenSerialPort(session, 1, 1), 0);
    }
    // Command codes the PC wrote, in order.
    std::vector<uint16_t> Commands() const { return CommandsOn(*line); }

    kvor::sim::VirtualEventLoop clock;
    std::unique_ptr<kvor::sim::MemoryLine> line;
    kvor::link::SerialLink link{[this] { return line->portFactory()(); }};
    kvor::protocol::Session session{link, clock};
    RecordingScreen screen;
};
