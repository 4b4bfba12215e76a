// SPDX-License-Identifier: GPL-3.0-or-later
// The session with one sensor: the serial link and the event loop it runs on,
// the channel, and the state every command sequence shares (parameter
// blocks, sensor identity, live values, video profile, linearisation table,
// acquisition state, memory target, status text). The program creates one
// and passes it by reference; the command sequences (identification,
// transfer, acquisition, teach, table write, recording) are functions on it.
#pragma once

#include "core/live_values.h"
#include "core/parameter_sets.h"
#include "core/sensor_identity.h"
#include "link/event_loop.h"
#include "link/serial_link.h"
#include "protocol/channel.h"
#include "protocol/screen.h"

#include <cstdint>
#include <string>

namespace kvor::protocol {

// The status text holds at most this many characters.
constexpr int kStatusTextMax = 72;

class Session {
  public:
    Session(link::SerialLink& link, link::EventLoop& loop);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    link::SerialLink& link;
    link::EventLoop& loop;
    Channel channel;

    core::ParameterStore params;
    core::SensorIdentity identity;
    core::LiveValues live;
    // The video profile shown: always the four blocks of one cycle.
    core::VideoProfile videoProfile{};
    // The profile being read; whole, it becomes the one shown.
    core::VideoProfile videoCycle{};
    int videoXStep = 4; // VideoXScale entry i is i * videoXStep
    core::LinearisationTable linearisationTable{};
    int memoryTarget = core::TARGET_RAM;
    std::string statusText;

    // The acquisition state: a loop runs while it is RUN_RUNNING. The window
    // and the commands only ever ask a loop to stop; the sequences set the rest.
    int runState() const { return runState_; }
    void requestStop() { runState_ = core::RUN_STOPPED; }
    void setRunState(int state) { runState_ = state; }

    // Where the sequences report; nothing is shown without one.
    Screen& screen() { return *screen_; }
    void setScreen(Screen* screen) { screen_ = screen ? screen : &noScreen_; }

    // Status text: set (cut to 72 characters), show it on the status line,
    // and also in the connection dialog's status field.
    void setStatusText(const std::string& text);
    void showStatus();
    // How many texts the status line has been given so far.
    uint64_t statusShown() const { return statusShown_; }
    void showStatusBoth();
    // Sets and shows on the status line.
    void status(const std::string& text);
    // What a sequence says when its exchange failed: its own text, or, when
    // the port's device vanished, that it did (that text stays on the status
    // line until something happens on a port that is there).
    const char* lineFailure(const char* text) const;

    // The parameter packing of the layout in effect, on the channel's payload.
    void ParaToFrame(int block);
    void FrameToPara(int block);
    core::Layout layout() const { return core::LayoutInEffect(identity); }

  private:
    int runState_ = core::RUN_STOPPED;
    Screen noScreen_;
    Screen* screen_ = &noScreen_;
    uint64_t statusShown_ = 0;
};

} // namespace kvor::protocol
