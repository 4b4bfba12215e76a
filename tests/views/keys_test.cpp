// SPDX-License-Identifier: GPL-3.0-or-later
// RUN and STOP worked with the mouse and with the Space key: the dummy frame
// (command 0) goes out on a press of the left mouse button on RUN, and once
// per press of STOP (mouse or key) when RS-232-Mode is 2.
#include "support/memory_sensor.h"

#include "core/frames.h"
#include "core/parameter_sets.h"

#include <QTest>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;

enum class Input { Mouse, Space };

struct KeyCase {
    const char* what;
    const char* button;
    Input input;
    bool rs232ModeTwo;
    std::vector<uint16_t> commands; // written by the press, in order
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

class Keys : public MemorySensorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, DummyFrameComesFromTheRightPress) {
    const KeyCase& c = GetParam();
    StartScripted([](const sim::Frame&) { return std::vector<sim::Output>{}; }); // never answers
    session().params.std1.word[word::Rs232Mode] = c.rs232ModeTwo ? 2 : 0;
    ShowPanel("MainPanel");
    const size_t before = Commands().size();
    QWidget* button = Find(c.button);
    if (c.input == Input::Mouse)
        QTest::mouseClick(button, Qt::LeftButton);
    else
        QTest::keyClick(button, Qt::Key_Space); // RUN ends at the reply time-out
    const std::vector<uint16_t> all = Commands();
    EXPECT_EQ(std::vector<uint16_t>(all.begin() + long(before), all.end()), c.commands);
}

INSTANTIATE_TEST_SUITE_P(
    RunAndStop, Keys,
    ::testing::Values(
        KeyCase{"RunByMouse", "BTNRun", Input::Mouse, false, {CMD_DUMMY, CMD_MEASURE}},
        KeyCase{"RunBySpace", "BTNRun", Input::Space, false, {CMD_MEASURE}},
        KeyCase{"StopByMouseInModeTwo", "BTNStop", Input::Mouse, true, {CMD_DUMMY}},
        KeyCase{"StopBySpaceInModeTwo", "BTNStop", Input::Space, true, {CMD_DUMMY}},
        KeyCase{"StopBySpace", "BTNStop", Input::Space, false, {}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.what); });

} // namespace
