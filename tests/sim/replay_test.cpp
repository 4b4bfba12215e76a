// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated sensor replaying a trace: each request gets the reply the
// trace holds for the same request, in the trace's order; what the trace
// does not answer, the sensor answers itself; and it follows every request
// all the same.
#include "frame_helpers.h"

#include "sim/replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace kvor::sim;
using namespace kvor::sim::test;

namespace {

// Writes bytes as a trace holds them, two upper-case digits each with one space between: {0xFF,
// 0x13} becomes "FF 13". No bytes give an empty text.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        // The high four bits index the first digit and the low four the second, so 0x13 gives '1'
        // and then '3'.
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Builds one trace line from time, direction, bytes and a remark after '#'. std::to_string writes
// six decimals, so 0.1 appears as 0.100000.
std::string Line(double seconds, const char* dir, const std::vector<std::uint8_t>& bytes,
                 const char* what) {
    return std::to_string(seconds) + " " + dir + " " + Hex(bytes) + "  # " + what + "\n";
}

std::vector<std::uint8_t> Reply(std::uint16_t code, std::initializer_list<std::uint16_t> data) {
    return request(code, 0, data); // a frame like any other
}

// Joins a script to a sensor model. Serve() fills the script and installs it as the model's reply
// override; Ask() then sends a request through the model, which asks the script first and answers
// itself where the script has nothing.
class Replay : public ::testing::Test {
  protected:
    // The script of a trace text, served by a sensor of the default kind.
    void Serve(const std::string& trace) {
        // A trace that does not parse ends Serve() here, before the override is installed.
        ASSERT_EQ(kvor::core::ReadTraceText(
                      trace, [this](const kvor::core::TraceRecord& r) { script.add(r); }),
                  kvor::core::TRACE_READ_OK);
        model.setReplyOverride([this](std::span<const std::uint8_t, kFrameBytes> r) {
            // An empty optional means the trace has no answer and the model gives its own. An
            // optional holding an empty vector is an answer too: the traced sensor kept silent,
            // and so does this one.
            auto reply = script.replyTo(r);
            if (!reply) ++unanswered;
            return reply;
        });
    }
    std::vector<std::uint8_t> Ask(const std::vector<std::uint8_t>& r) { return model.respond(r); }

    // The override reaches the script through `this`. Members are destroyed in reverse order, so
    // the script outlives the model that refers to it.
    ReplayScript script;
    SensorModel model;
    int unanswered = 0;
};

TEST_F(Replay, EachRequestGetsTheTracesReplyInTheTracesOrder) {
    const auto first = Reply(cmd::Measure, {11, 12, 13});
    const auto second = Reply(cmd::Measure, {21, 22, 23});
    // Eight bytes, not the full length of a firmware text: traced bytes are replayed as they
    // stand, whatever their length.
    const std::vector<std::uint8_t> text = {'T', 'R', 'A', 'C', 'E', 'D', 0, 0};
    const std::vector<std::uint8_t> block(128, 0x42);
    const std::vector<std::uint8_t> noise = {0xFF, 0x13};
    Serve(Line(0.1, "TX", request(cmd::Dummy), "dummy frame") +
          Line(0.2, "TX", request(cmd::Measure), "measurement request") +
          Line(0.3, "RX", noise, "no frame start: skipped") +
          Line(0.3, "RX", first, "measurement frame") +
          Line(0.4, "TX", request(cmd::Firmware), "firmware request") +
          Line(0.5, "RX", text, "firmware text \"TRACED\"") +
          Line(0.6, "TX", request(cmd::Measure), "measurement request") +
          Line(0.7, "RX", second, "measurement frame") +
          Line(0.8, "TX", request(cmd::Video, 64), "video block request, offset 64") +
          Line(0.9, "RX", block, "video block, offset 64") +
          Line(1.0, "TX", request(cmd::Hardware), "hardware request")); // not answered: a time-out
    // Six TX lines make six exchanges. RX lines belong to the request before them, so the noise
    // and the first measurement frame are one reply.
    EXPECT_EQ(script.exchanges(), 6u);

    // Another order than the trace's: each kind of request keeps its own.
    EXPECT_EQ(Ask(request(cmd::Firmware)), text);
    std::vector<std::uint8_t> expected = noise;
    // The two RX lines join into one reply of 2 + 36 bytes.
    expected.insert(expected.end(), first.begin(), first.end());
    EXPECT_EQ(Ask(request(cmd::Measure)), expected) << "what came before the frame too";
    EXPECT_EQ(Ask(request(cmd::Measure)), second);
    // The next TX line follows the dummy frame directly, so its traced reply is empty.
    EXPECT_EQ(Ask(request(cmd::Dummy)), std::vector<std::uint8_t>{});
    EXPECT_EQ(Ask(request(cmd::Hardware)), std::vector<std::uint8_t>{}) << "silence replayed";
    EXPECT_EQ(Ask(request(cmd::Video, 64)), block);
    // The two silent exchanges count as answered by the trace, and with them all six are used up.
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(script.left(), 0u);

    // The trace has no more: the sensor's own answers.
    const auto own = Ask(request(cmd::Measure));
    ASSERT_EQ(own.size(), kFrameBytes);
    EXPECT_EQ(wordsOf(own)[1], cmd::Measure);
    EXPECT_NE(own, second);
    EXPECT_EQ(Ask(request(cmd::Video, 0)).size(), kVideoBlockBytes) << "offset 0 was not traced";
    // The extra measurement and the video block at offset 0 are the two requests the model
    // answered itself.
    EXPECT_EQ(unanswered, 2);
}

// The sensor takes in what it is sent while the trace answers: a block
// written is there to read, a baud-rate change switches the line.
TEST_F(Replay, TheSensorFollowsTheRequestsItDoesNotAnswer) {
    ParaBlock para1 = model.block(Memory::Ram, 1);
    para1[0] = 777;
    // The model's own acknowledgement would repeat the block written. Data of 1, 2, 3 therefore
    // shows that the reply came from the trace.
    const auto ack = Reply(cmd::WriteRam, {1, 2, 3});
    Serve(Line(0.1, "TX", request(cmd::WriteRam, 1, para1), "write PARA1 to RAM") +
          Line(0.2, "RX", ack, "reply to write PARA1 to RAM") +
          Line(0.3, "TX", request(cmd::Baud, 4), "baud-rate change to 115200") +
          Line(0.4, "RX", Reply(cmd::Baud, {}), "reply to baud-rate change to 115200"));
    EXPECT_EQ(Ask(request(cmd::WriteRam, 1, para1)), ack);
    EXPECT_EQ(model.block(Memory::Ram, 1)[0], 777);
    // receive() and takeOutput() are used instead of Ask(), because the rate to switch to is a
    // field of the Output and not part of the reply bytes.
    model.receive(request(cmd::Baud, 4), SimTime{0});
    const std::vector<Output> out = model.takeOutput();
    ASSERT_EQ(out.size(), 1u);
    // The traced frame has 0 in word 2, where the model's own acknowledgement has the index 4. The
    // bytes thus come from the trace, while baudIndexAfter shows that the model carried out the
    // request.
    EXPECT_EQ(out[0].bytes, Reply(cmd::Baud, {}));
    EXPECT_EQ(out[0].baudIndexAfter, 4);
}

TEST(ReplayScriptFile, WhatCannotBeReplayedIsRefused) {
    // The process number in the name keeps test runs at the same time out of each other's
    // directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("kvor_replay_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A result of 0 means loaded; the others are the codes expected for a refusal. The binary
    // content is given with its length of 6, since a plain C string would end at its leading zero
    // byte.
    const struct {
        const char* what;
        std::string content;
        int result;
    } cases[] = {
        {"replies only", Line(0.1, "RX", Reply(cmd::Measure, {}), "measurement frame"),
         ReplayScript::kNoRequests},
        {"empty", "", ReplayScript::kNoRequests},
        {"binary", std::string("\x00\x01\x02\xFF\n\x7F", 6), kvor::core::TRACE_NO_TRACE_LINES},
        {"a trace", Line(0.1, "TX", request(cmd::Echo), "echo check"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir / "trace.txt";
        // The temporary stream is closed at the end of this statement, so the content is on file
        // before load() reads it. Opening it also discards the previous case's content.
        std::ofstream(path, std::ios::binary) << c.content;
        ReplayScript script;
        std::string error;
        EXPECT_EQ(script.load(path, &error), c.result);
        // The error text must be filled on a refusal and stay empty on success.
        EXPECT_EQ(error.empty(), c.result == 0) << error;
    }
    ReplayScript script;
    std::string error;
    EXPECT_EQ(script.load(dir / "missing.txt", &error), kvor::core::TRACE_CANNOT_OPEN);
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

} // namespace
