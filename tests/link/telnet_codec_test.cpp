// SPDX-License-Identifier: GPL-3.0-or-later
// The Telnet side of the RFC 2217 link as bytes: escaping both ways, commands
// split over reads, the answers to the server's negotiation, the COM port
// option accepted or refused, the server's subnegotiations.
#include "link/telnet_codec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kvor::link;
using namespace kvor::link::telnet;
using Bytes = std::vector<uint8_t>;

struct Received {
    Bytes data, replies;
};

// Feeds the bytes in pieces of `piece` bytes (0: all at once).
Received Feed(TelnetCodec& codec, const Bytes& in, size_t piece = 0) {
    Received r;
    if (piece == 0) piece = in.size() ? in.size() : 1;
    for (size_t at = 0; at < in.size(); at += piece)
        codec.receive(in.data() + at, int(std::min(piece, in.size() - at)), r.data, r.replies);
    return r;
}

TEST(TelnetCodec, EscapesEveryIacOfTheData) {
    const struct {
        Bytes data, wire;
    } cases[] = {
        {{}, {}},
        {{0x00, 0x55, 0x00, 0x05}, {0x00, 0x55, 0x00, 0x05}},
        {{0xFF}, {0xFF, 0xFF}},
        {{0xFF, 0xFF, 0x0D, 0x00, 0xFE}, {0xFF, 0xFF, 0xFF, 0xFF, 0x0D, 0x00, 0xFE}},
    };
    for (const auto& c : cases) {
        Bytes out;
        TelnetCodec::escape(c.data.data(), int(c.data.size()), out);
        EXPECT_EQ(out, c.wire);
        // ... and the receiving side gives the data back, whatever the cuts.
        for (size_t piece : {size_t(0), size_t(1), size_t(2)}) {
            TelnetCodec codec;
            EXPECT_EQ(Feed(codec, c.wire, piece).data, c.data) << piece;
        }
    }
}

// Commands among the data are taken out, whole or split at any byte.
TEST(TelnetCodec, TakesCommandsOutOfTheDataWhereverTheReadsCut) {
    const Bytes data = {0x00, 0x55, 0xFF, 0x0A, 0xF0, 0x00};
    const Bytes wire = {0x00,         IAC, 241 /*NOP*/, 0x55,         IAC, IAC,  IAC, SB,
                        OPT_COM_PORT, 106, 0x33,        IAC,          SE,  0x0A, IAC, 249 /*GA*/,
                        0xF0,         IAC, SB,          99,           IAC, IAC,  1,   2,
                        IAC,          SE,  IAC,         SE /*stray*/, 0x00};
    for (size_t piece = 0; piece <= wire.size(); ++piece) {
        TelnetCodec codec;
        const Received r = Feed(codec, wire, piece);
        EXPECT_EQ(r.data, data) << "pieces of " << piece;
        EXPECT_EQ(r.replies, Bytes{}) << "pieces of " << piece;
    }
}

TEST(TelnetCodec, OpeningAsksForBinarySuppressGoAheadAndTheComPort) {
    TelnetCodec codec;
    EXPECT_EQ(codec.opening(), (Bytes{IAC, WILL, OPT_BINARY, IAC, DO, OPT_BINARY, IAC, WILL,
                                      OPT_SGA, IAC, DO, OPT_SGA, IAC, WILL, OPT_COM_PORT}));
    EXPECT_EQ(codec.comPort(), TelnetCodec::ComPort::Unanswered);
}

// The server's side of the negotiation after our opening, and what we answer:
// nothing to the answers to our own requests, a refusal to what we do not
// do, and the COM port option's outcome.
TEST(TelnetCodec, AnswersTheNegotiation) {
    constexpr uint8_t ECHO = 1, LINEMODE = 34;
    const struct {
        const char* what;
        Bytes server, replies;
        TelnetCodec::ComPort comPort;
    } cases[] = {
        {"agrees to all",
         {IAC, DO, OPT_BINARY, IAC, WILL, OPT_BINARY, IAC, DO, OPT_COM_PORT},
         {},
         TelnetCodec::ComPort::Accepted},
        {"refuses the COM port", {IAC, DONT, OPT_COM_PORT}, {}, TelnetCodec::ComPort::Refused},
        {"refuses it after agreeing",
         {IAC, DO, OPT_COM_PORT, IAC, DONT, OPT_COM_PORT},
         {IAC, WONT, OPT_COM_PORT},
         TelnetCodec::ComPort::Refused},
        {"offers echo, asks for line mode",
         {IAC, WILL, ECHO, IAC, DO, LINEMODE},
         {IAC, DONT, ECHO, IAC, WONT, LINEMODE},
         TelnetCodec::ComPort::Unanswered},
        {"asks twice for what is on",
         {IAC, DO, OPT_COM_PORT, IAC, DO, OPT_COM_PORT},
         {},
         TelnetCodec::ComPort::Accepted},
        {"switches binary off",
         {IAC, WILL, OPT_BINARY, IAC, WONT, OPT_BINARY},
         {IAC, DONT, OPT_BINARY},
         TelnetCodec::ComPort::Unanswered},
        {"refuses what we asked",
         {IAC, WONT, OPT_SGA, IAC, DONT, OPT_SGA},
         {},
         TelnetCodec::ComPort::Unanswered},
    };
    for (const auto& c : cases) {
        for (size_t piece : {size_t(0), size_t(1)}) {
            SCOPED_TRACE(std::string(c.what) + (piece ? ", a byte at a time" : ""));
            TelnetCodec codec;
            codec.opening();
            const Received r = Feed(codec, c.server, piece);
            EXPECT_EQ(r.replies, c.replies);
            EXPECT_EQ(r.data, Bytes{});
            EXPECT_EQ(codec.comPort(), c.comPort);
        }
    }
}

// A server that starts the negotiation itself gets our agreement.
TEST(TelnetCodec, AgreesToTheServersOwnRequests) {
    TelnetCodec codec;
    const Received r = Feed(codec, {IAC, DO, OPT_COM_PORT, IAC, WILL, OPT_BINARY});
    EXPECT_EQ(r.replies, (Bytes{IAC, WILL, OPT_COM_PORT, IAC, DO, OPT_BINARY}));
    EXPECT_EQ(codec.comPort(), TelnetCodec::ComPort::Accepted);
}

TEST(TelnetCodec, LineSettingsAndPurgeAsSubnegotiations) {
    EXPECT_EQ(TelnetCodec::lineSettings(115200), (Bytes{IAC,
                                                        SB,
                                                        OPT_COM_PORT,
                                                        SET_BAUDRATE,
                                                        0x00,
                                                        0x01,
                                                        0xC2,
                                                        0x00,
                                                        IAC,
                                                        SE,
                                                        IAC,
                                                        SB,
                                                        OPT_COM_PORT,
                                                        SET_DATASIZE,
                                                        8,
                                                        IAC,
                                                        SE,
                                                        IAC,
                                                        SB,
                                                        OPT_COM_PORT,
                                                        SET_PARITY,
                                                        1,
                                                        IAC,
                                                        SE,
                                                        IAC,
                                                        SB,
                                                        OPT_COM_PORT,
                                                        SET_STOPSIZE,
                                                        1,
                                                        IAC,
                                                        SE,
                                                        IAC,
                                                        SB,
                                                        OPT_COM_PORT,
                                                        SET_CONTROL,
                                                        1,
                                                        IAC,
                                                        SE}));
    // A rate with 0xFF in it keeps it doubled inside the subnegotiation.
    const Bytes odd = TelnetCodec::lineSettings(0x0000FFFF);
    EXPECT_EQ(Bytes(odd.begin(), odd.begin() + 12),
              (Bytes{IAC, SB, OPT_COM_PORT, SET_BAUDRATE, 0, 0, IAC, IAC, IAC, IAC, IAC, SE}));
    EXPECT_EQ(TelnetCodec::purge(PURGE_RECEIVE),
              (Bytes{IAC, SB, OPT_COM_PORT, PURGE_DATA, 1, IAC, SE}));
}

// The server's answer to SET-BAUDRATE gives its rate, split or not, 0xFF
// doubled inside; overlong or foreign subnegotiations change nothing.
TEST(TelnetCodec, ReadsTheServersRate) {
    const struct {
        Bytes server;
        uint32_t rate;
    } cases[] = {
        {{IAC, SB, OPT_COM_PORT, 101, 0x00, 0x00, 0xE1, 0x00, IAC, SE}, 57600},
        {{IAC, SB, OPT_COM_PORT, 101, 0x00, 0x00, IAC, IAC, 0x00, IAC, SE}, 0xFF00},
        {{IAC, SB, 24, 101, 0x00, 0x00, 0xE1, 0x00, IAC, SE}, 0},
        {{IAC, SB, OPT_COM_PORT, 101, 0x00, 0x00, 0xE1, IAC, SE}, 0},
    };
    for (const auto& c : cases) {
        for (size_t piece : {size_t(0), size_t(1), size_t(3)}) {
            TelnetCodec codec;
            const Received r = Feed(codec, c.server, piece);
            EXPECT_EQ(codec.serverBaudRate(), c.rate);
            EXPECT_EQ(r.data, Bytes{});
        }
    }
    Bytes overlong = {IAC, SB, OPT_COM_PORT, 101, 0, 0, 0x25, 0x80};
    overlong.insert(overlong.end(), 100, 7);
    overlong.insert(overlong.end(), {IAC, SE, 0x42});
    TelnetCodec codec;
    EXPECT_EQ(Feed(codec, overlong).data, Bytes{0x42});
    EXPECT_EQ(codec.serverBaudRate(), 0u);
}

// A subnegotiation that a command breaks off ends there; the command counts.
TEST(TelnetCodec, ACommandEndsAnUnfinishedSubnegotiation) {
    TelnetCodec codec;
    codec.opening();
    const Received r = Feed(codec, {IAC, SB, OPT_COM_PORT, 101, 0, IAC, DO, OPT_COM_PORT, 0x55}, 1);
    EXPECT_EQ(codec.comPort(), TelnetCodec::ComPort::Accepted);
    EXPECT_EQ(r.data, Bytes{0x55});
}

// Each request gets one answer at most, and a connection's negotiation only
// a few: a server that keeps asking (options switched on and off, options
// nobody has, whatever the cuts) gets no more than a couple of hundred bytes
// in all, and the codec says it floods. An ordinary negotiation does not.
TEST(TelnetCodec, AFloodOfRequestsGetsFewAnswers) {
    constexpr uint8_t ECHO = 1;
    const struct {
        const char* what;
        Bytes request; // sent over and over
        bool floods;
    } cases[] = {
        {"our binary side on and off", {IAC, DO, OPT_BINARY, IAC, DONT, OPT_BINARY}, true},
        {"their go-ahead side on and off", {IAC, WILL, OPT_SGA, IAC, WONT, OPT_SGA}, true},
        {"the COM port on and off", {IAC, DONT, OPT_COM_PORT, IAC, DO, OPT_COM_PORT}, true},
        {"options nobody has", {IAC, DO, 99, IAC, WILL, 98}, true},
        {"what is on already", {IAC, DO, OPT_BINARY, IAC, WILL, OPT_BINARY}, false},
        {"subnegotiations",
         {IAC, SB, OPT_COM_PORT, 106, 1, IAC, SE, IAC, SB, 24, 1, IAC, SE},
         false},
    };
    for (const auto& c : cases) {
        for (size_t piece : {size_t(0), size_t(5)}) {
            SCOPED_TRACE(std::string(c.what) + (piece ? ", in pieces" : ""));
            Bytes flood;
            for (int i = 0; i < 10000; ++i)
                flood.insert(flood.end(), c.request.begin(), c.request.end());
            TelnetCodec codec;
            codec.opening();
            const Received r = Feed(codec, flood, piece);
            EXPECT_LE(r.replies.size(), 200u);
            EXPECT_EQ(codec.flooded(), c.floods);
            EXPECT_EQ(r.data, Bytes{});
        }
    }
    // A server's whole negotiation, offers and refusals included, is no flood.
    TelnetCodec codec;
    codec.opening();
    const Received r = Feed(
        codec, {IAC,  DO,      OPT_BINARY, IAC, WILL,         OPT_BINARY, IAC,  DO,   OPT_SGA, IAC,
                WILL, OPT_SGA, IAC,        DO,  OPT_COM_PORT, IAC,        WILL, ECHO, IAC,     DO,
                24,   IAC,     DO,         31,  IAC,          DO,         32,   IAC,  DO,      39});
    EXPECT_EQ(r.replies.size(), 5u * 3);
    EXPECT_FALSE(codec.flooded());
}

// The server answers every SET-BAUDRATE, in order: a rate request waits
// until its own answer is in, whatever came before it.
TEST(TelnetCodec, ARateRequestWaitsForItsOwnAnswer) {
    const auto answer = [](uint32_t rate) {
        return Bytes{IAC,
                     SB,
                     OPT_COM_PORT,
                     101,
                     uint8_t(rate >> 24),
                     uint8_t(rate >> 16),
                     uint8_t(rate >> 8),
                     uint8_t(rate),
                     IAC,
                     SE};
    };
    TelnetCodec codec;
    Feed(codec, answer(9600)); // before any request: the server's own
    EXPECT_FALSE(codec.baudRateAnswerDue());
    EXPECT_EQ(codec.requestLine(19200), TelnetCodec::lineSettings(19200));
    EXPECT_TRUE(codec.baudRateAnswerDue());
    codec.requestLine(57600);
    Feed(codec, answer(19200), 3);
    EXPECT_TRUE(codec.baudRateAnswerDue()) << "the answer to the first request only";
    Feed(codec, {IAC, SB, OPT_COM_PORT, 102, 8, IAC, SE}); // data size: not the rate
    EXPECT_TRUE(codec.baudRateAnswerDue());
    Feed(codec, answer(38400), 1);
    EXPECT_FALSE(codec.baudRateAnswerDue());
    EXPECT_EQ(codec.serverBaudRate(), 38400u) << "the server's word on the last request";
}

} // namespace
