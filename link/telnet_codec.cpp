// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/telnet_codec.h"

#include <cstddef>
#include <initializer_list>

namespace kvor::link {

using namespace telnet;

namespace {

// Longer subnegotiations are none of ours: they are skipped whole.
constexpr size_t kLongestSubnegotiation = 64;

// Our opening asks for five option sides; a server answers them, offers a few
// of its own, and may switch one off again. Far fewer than this many answers
// ever: beyond them the server floods the negotiation, and what we send for
// it stays below 200 bytes per connection whatever the server sends.
constexpr int kMostAnswers = 64;

void Subnegotiation(std::vector<uint8_t>& out, uint8_t command,
                    std::initializer_list<uint8_t> value) {
    out.insert(out.end(), {IAC, SB, OPT_COM_PORT, command});
    for (uint8_t b : value) {
        out.push_back(b);
        if (b == IAC) out.push_back(IAC);
    }
    out.insert(out.end(), {IAC, SE});
}

} // namespace

bool TelnetCodec::WeWant(uint8_t option) {
    return option == OPT_BINARY || option == OPT_SGA || option == OPT_COM_PORT;
}

bool TelnetCodec::WeWantTheirs(uint8_t option) {
    return option == OPT_BINARY || option == OPT_SGA || option == OPT_COM_PORT;
}

void TelnetCodec::ask(uint8_t verb, uint8_t option, std::vector<uint8_t>& out) {
    out.insert(out.end(), {IAC, verb, option});
    (verb == WILL ? options_[option].ours : options_[option].theirs).asked = true;
}

std::vector<uint8_t> TelnetCodec::opening() {
    std::vector<uint8_t> out;
    ask(WILL, OPT_BINARY, out);
    ask(DO, OPT_BINARY, out);
    ask(WILL, OPT_SGA, out);
    ask(DO, OPT_SGA, out);
    ask(WILL, OPT_COM_PORT, out);
    return out;
}

std::vector<uint8_t> TelnetCodec::lineSettings(uint32_t baudRate) {
    std::vector<uint8_t> out;
    Subnegotiation(out, SET_BAUDRATE,
                   {uint8_t(baudRate >> 24), uint8_t(baudRate >> 16), uint8_t(baudRate >> 8),
                    uint8_t(baudRate)});
    Subnegotiation(out, SET_DATASIZE, {8});
    Subnegotiation(out, SET_PARITY, {PARITY_NONE});
    Subnegotiation(out, SET_STOPSIZE, {STOPSIZE_1});
    Subnegotiation(out, SET_CONTROL, {CONTROL_NO_FLOW});
    return out;
}

std::vector<uint8_t> TelnetCodec::requestLine(uint32_t baudRate) {
    ++baudRateAnswersDue_;
    return lineSettings(baudRate);
}

std::vector<uint8_t> TelnetCodec::purge(uint8_t which) {
    std::vector<uint8_t> out;
    Subnegotiation(out, PURGE_DATA, {which});
    return out;
}

void TelnetCodec::escape(const uint8_t* data, int n, std::vector<uint8_t>& out) {
    for (int i = 0; i < n; ++i) {
        out.push_back(data[i]);
        if (data[i] == IAC) out.push_back(IAC);
    }
}

// One side of an option at a time, as RFC 854 asks: a request that changes
// nothing is not answered, so two parties never answer each other forever;
// the answer to our own request is not answered either.
void TelnetCodec::negotiate(uint8_t verb, uint8_t option, std::vector<uint8_t>& replies) {
    const bool ours = verb == DO || verb == DONT; // the server asks about our side
    const bool enable = verb == DO || verb == WILL;
    Side& side = ours ? options_[option].ours : options_[option].theirs;
    const bool wanted = ours ? WeWant(option) : WeWantTheirs(option);
    const uint8_t yes = ours ? WILL : DO, no = ours ? WONT : DONT;
    const bool asked = side.asked;
    side.asked = false;
    if (enable && wanted) {
        if (!side.on && !asked) answer(yes, option, replies);
        side.on = true;
    } else if (enable) {
        answer(no, option, replies);
    } else {
        if (side.on) answer(no, option, replies);
        side.on = false;
    }
    if (ours && option == OPT_COM_PORT)
        comPort_ = enable && wanted ? ComPort::Accepted : ComPort::Refused;
}

// The state follows the server's word even when the answer is left out:
// a flooding server still cannot make us send more.
void TelnetCodec::answer(uint8_t verb, uint8_t option, std::vector<uint8_t>& replies) {
    if (answers_ >= kMostAnswers) {
        flooded_ = true;
        return;
    }
    ++answers_;
    replies.insert(replies.end(), {IAC, verb, option});
}

void TelnetCodec::subnegotiation() {
    if (subOverflow_ || sub_.size() < 2 || sub_[0] != OPT_COM_PORT) return;
    if (sub_[1] == kServerOffset + SET_BAUDRATE && sub_.size() >= 6) {
        serverBaudRate_ = uint32_t(sub_[2]) << 24 | uint32_t(sub_[3]) << 16 |
                          uint32_t(sub_[4]) << 8 | uint32_t(sub_[5]);
        if (baudRateAnswersDue_ > 0) --baudRateAnswersDue_;
    }
    // The other answers (data size, parity, stop size, control, purge) and
    // the line and modem state notifications change nothing here.
}

void TelnetCodec::receive(const uint8_t* in, int n, std::vector<uint8_t>& data,
                          std::vector<uint8_t>& replies) {
    for (int i = 0; i < n; ++i) {
        const uint8_t b = in[i];
        switch (state_) {
        case State::Data:
            if (b == IAC)
                state_ = State::Iac;
            else
                data.push_back(b);
            break;
        case State::Iac:
            if (b == IAC) {
                data.push_back(IAC);
                state_ = State::Data;
            } else if (b == WILL || b == WONT || b == DO || b == DONT) {
                verb_ = b;
                state_ = State::Verb;
            } else if (b == SB) {
                sub_.clear();
                subOverflow_ = false;
                state_ = State::Sub;
            } else {
                state_ = State::Data; // NOP, data mark, go-ahead, a stray SE, ...
            }
            break;
        case State::Verb:
            negotiate(verb_, b, replies);
            state_ = State::Data;
            break;
        case State::Sub:
            if (b == IAC) {
                state_ = State::SubIac;
            } else if (sub_.size() < kLongestSubnegotiation) {
                sub_.push_back(b);
            } else {
                subOverflow_ = true;
            }
            break;
        case State::SubIac:
            if (b == IAC) { // a doubled 0xFF inside the subnegotiation
                if (sub_.size() < kLongestSubnegotiation)
                    sub_.push_back(IAC);
                else
                    subOverflow_ = true;
                state_ = State::Sub;
            } else if (b == SE) {
                subnegotiation();
                state_ = State::Data;
            } else {
                // A command inside an unfinished subnegotiation: the server
                // broke it off. Drop it and take the command as it is.
                state_ = State::Iac;
                --i;
            }
            break;
        }
    }
}

} // namespace kvor::link
