// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange pattern every command follows, on the in-memory line and the
// virtual clock: what goes out, what counts as the reply, and the 1.5 s
// reply time-out.
#include "support/session_fixture.h"

#include "core/frames.h"
#include "protocol/transfer.h"

#include <cstring>

namespace {

using namespace kvor;
using namespace kvor::core;
using kvor::sim::Frame;
using kvor::sim::Output;

// A reply that completes within the time-out counts; one that comes later
// does not.
TEST_F(SessionTest, ReplyTimeOutIsOneAndAHalfSeconds) {
    const struct {
        double delay;
        const char* text;
    } cases[] = {{0.0, "Transmission successful - Line Ok!"},
                 {1.49, "Transmission successful - Line Ok!"},
                 {1.51, "Timeout-RS-232..."}};
    double delay = 0;
    StartScripted([&](const Frame& f) { return std::vector<Output>{Reply(Code(f), {}, delay)}; });
    for (const auto& c : cases) {
        delay = c.delay;
        const double t0 = clock.timer();
        protocol::PushSEND(session, TARGET_RAM, 0);
        EXPECT_EQ(screen.lastStatus(), c.text) << c.delay;
        // The wait ends with the reply, or at the time-out: never later.
        EXPECT_LE(clock.timer() - t0, std::min(c.delay, 1.5) + 0.004) << c.delay;
    }
}

TEST_F(SessionTest, TimeOutShowsInTheDialogToo) {
    StartScripted([](const Frame&) { return std::vector<Output>{}; });
    protocol::PushGET(session, TARGET_EEPROM, 1);
    EXPECT_EQ(screen.lastStatus(), "Timeout-RS-232...");
    ASSERT_FALSE(screen.dialogStatus.empty());
    EXPECT_EQ(screen.dialogStatus.back(), "Timeout-RS-232...");
    EXPECT_EQ(screen.pageFills, 1) << "the pages show the PC's copy after a time-out too";
}

// Only a parameter frame ends the wait of a block transfer: a measurement
// frame that comes first is taken in (the payload) but waited past.
TEST_F(SessionTest, MeasurementFrameDoesNotEndTheParameterWait) {
    bool answerToo = true;
    StartScripted([&](const Frame& f) {
        std::vector<Output> out{Reply(REPLY_MEASUREMENT, {11, 22})};
        if (answerToo) out.push_back(Reply(Code(f), {0, 7}, 0.5));
        return out;
    });
    const double t0 = clock.timer();
    protocol::PushSEND(session, TARGET_RAM, 0);
    EXPECT_EQ(screen.lastStatus(), "Transmission successful - Line Ok!");
    EXPECT_GE(clock.timer() - t0, 0.5);
    answerToo = false;
    protocol::PushSEND(session, TARGET_RAM, 0);
    EXPECT_EQ(screen.lastStatus(), "Timeout-RS-232...");
    EXPECT_EQ(session.channel.replyKind, REPLY_MEASUREMENT);
}

// Bytes beyond the 36 of a frame are dropped: a second frame that arrives
// with the first never becomes a reply of its own.
TEST_F(SessionTest, SurplusBytesAfterAFrameAreDropped) {
    StartScripted([](const Frame& f) {
        Output both = Reply(Code(f), {0, 1, 2, 3});
        const Output second = Reply(Code(f), {0, 9, 9, 9});
        both.bytes.insert(both.bytes.end(), second.bytes.begin(), second.bytes.end());
        return std::vector<Output>{both};
    });
    protocol::PushGET(session, TARGET_RAM, 0);
    EXPECT_EQ(screen.lastStatus(), "Parameter-frame received! - Line Ok!");
    EXPECT_EQ(session.params.std0.word[0], 1);
    EXPECT_EQ(session.params.std0.word[1], 2);
    EXPECT_EQ(link.GetInQLen(), 0);
}

// Every request goes out as sync 85, command, argument and the payload words.
TEST_F(SessionTest, BlockReadCarriesThePcCopyOfTheBlock) {
    StartScripted([](const Frame& f) { return std::vector<Output>{Reply(Code(f))}; });
    session.params.std1.word[5] = 0xBEEF;
    const ParameterBlock sent = session.params.std1;
    protocol::PushGET(session, TARGET_EEPROM, 1);
    const std::vector<Frame> frames = line->writtenFrames();
    ASSERT_EQ(frames.size(), 1u);
    const Frame& f = frames[0];
    EXPECT_EQ(f[0] << 8 | f[1], kSyncWord);
    EXPECT_EQ(Code(f), CMD_READ_EEPROM);
    EXPECT_EQ(Argument(f), 1);
    for (int k = 0; k < 15; ++k) EXPECT_EQ(DataWord(f, k), sent.word[k]) << k;
}

// A wait gives up as soon as the program is asked to quit.
TEST_F(SessionTest, WaitEndsWhenTheProgramQuits) {
    StartScripted([](const Frame&) { return std::vector<Output>{}; });
    clock.at(0.2, [&] { clock.quit(0); });
    protocol::PushSEND(session, TARGET_RAM, 0);
    EXPECT_LT(clock.timer(), 0.25);
    EXPECT_EQ(screen.lastStatus(), "Timeout-RS-232...");
}

// Bytes that do not start with a sync word are no reply. The receive side
// keeps byte alignment on the sync word: garbage before a frame is skipped
// (the frame is taken whole, however the bytes come in), and garbage alone
// ends the exchange in its time-out instead of landing in the blocks.
class Garbage : public SessionTest {
  protected:
    // A far end that answers every request with `noise` then, if `frame`,
    // the parameter frame {0, 1, 2, 3, ...}; byte by byte at 19200 baud when
    // `paced`, else at once.
    void Start(std::vector<uint8_t> noise, bool frame, bool paced) {
        auto script = [noise, frame](const Frame& f) {
            Output out = Reply(Code(f), {0, 1, 2, 3, 4, 5});
            if (!frame) out.bytes.clear();
            out.bytes.insert(out.bytes.begin(), noise.begin(), noise.end());
            return std::vector<Output>{out};
        };
        line = std::make_unique<sim::MemoryLine>(
            clock, std::make_unique<sim::ScriptedFarEnd>(script), sim::LineOptions{paced, false});
        ASSERT_EQ(protocol::OpenSerialPort(session, 1, 1), 0);
    }
    // n bytes that nowhere hold a frame start (0x00 followed by 0x55 or 0xAA).
    static std::vector<uint8_t> Noise(size_t n, uint8_t seed) {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(0x11 + (seed + 37 * i) % 0xE0);
        return bytes;
    }
};

TEST_F(Garbage, BeforeAFrameIsSkipped) {
    for (const size_t n : {size_t(1), size_t(8), size_t(35), size_t(36), size_t(37), size_t(100)})
        for (const bool paced : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (paced ? " paced" : " at once"));
            session.params.std0 = ParameterBlock{};
            Start(Noise(n, uint8_t(n)), true, paced);
            protocol::PushGET(session, TARGET_RAM, 0);
            EXPECT_EQ(screen.lastStatus(), "Parameter-frame received! - Line Ok!");
            for (int w = 0; w < 5; ++w) EXPECT_EQ(session.params.std0.word[w], w + 1) << w;
        }
}

TEST_F(Garbage, AloneIsNoReply) {
    for (const size_t n : {size_t(36), size_t(44), size_t(200)}) {
        SCOPED_TRACE(n);
        Start(Noise(n, 3), false, false);
        const ParameterBlock before = session.params.std0;
        protocol::PushGET(session, TARGET_RAM, 0);
        EXPECT_EQ(screen.lastStatus(), "Timeout-RS-232...");
        EXPECT_EQ(0, std::memcmp(&before, &session.params.std0, sizeof before));
    }
}

// A zero byte at the end of what has come may begin the sync word of a frame
// still on its way.
TEST_F(Garbage, FrameStartSplitAcrossArrivals) {
    std::vector<uint8_t> noise = Noise(40, 9);
    noise.back() = 0x00; // looks like a sync word's first byte, but the frame follows
    Start(noise, true, true);
    protocol::PushGET(session, TARGET_RAM, 0);
    EXPECT_EQ(screen.lastStatus(), "Parameter-frame received! - Line Ok!");
    EXPECT_EQ(session.params.std0.word[0], 1);
}

} // namespace
