// SPDX-License-Identifier: GPL-3.0-or-later
// The Telnet side of an RFC 2217 link (COM port control over Telnet, RFC 854
// and RFC 2217), written for this program: no maintained library for it
// fits a Qt event loop. Bytes only, no sockets: the network port feeds it
// what the device server sends and writes what it returns.
//
// Data bytes travel with every 0xFF (IAC) doubled. Everything else the server
// sends is a Telnet command: option negotiation (WILL/WONT/DO/DONT), a
// subnegotiation (IAC SB ... IAC SE) or a two-byte command; the codec takes
// them out of the data, answers the negotiation, and keeps what the server
// said about the COM port option and the line. A command may be split over
// any number of reads.
//
// Every request of the server gets at most one answer of three bytes, and an
// answer never gets one; a connection's negotiation needs a dozen answers at
// most. A server that wants more (endless requests, options switched on and
// off) floods us: the codec answers no more and says so (flooded()).
#pragma once

#include <cstdint>
#include <vector>

namespace kvor::link {

namespace telnet {
constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr uint8_t OPT_BINARY = 0, OPT_SGA = 3, OPT_COM_PORT = 44;
// COM port commands, client to server (the server answers with the same
// command + 100).
constexpr uint8_t SET_BAUDRATE = 1, SET_DATASIZE = 2, SET_PARITY = 3, SET_STOPSIZE = 4,
                  SET_CONTROL = 5, PURGE_DATA = 12;
constexpr uint8_t kServerOffset = 100;
constexpr uint8_t PARITY_NONE = 1, STOPSIZE_1 = 1, CONTROL_NO_FLOW = 1;
// PURGE-DATA: the server's buffer of bytes from the device (to us), of bytes
// to the device, or both.
constexpr uint8_t PURGE_RECEIVE = 1, PURGE_TRANSMIT = 2;
} // namespace telnet

class TelnetCodec {
  public:
    // What the server said to the COM port option.
    enum class ComPort { Unanswered, Accepted, Refused };

    // The client's opening: binary transmission both ways (so that no byte
    // of a frame is taken for a line end), suppress go-ahead, and the
    // request to control the COM port.
    std::vector<uint8_t> opening();
    // The line set-up at a rate: SET-BAUDRATE, SET-DATASIZE 8, SET-PARITY
    // none, SET-STOPSIZE 1, SET-CONTROL no flow control.
    static std::vector<uint8_t> lineSettings(uint32_t baudRate);
    // lineSettings() to be sent now: from here on the server owes its answer
    // to this SET-BAUDRATE (baudRateAnswerDue()).
    std::vector<uint8_t> requestLine(uint32_t baudRate);
    // PURGE-DATA of the server's buffer (telnet::PURGE_RECEIVE or
    // PURGE_TRANSMIT).
    static std::vector<uint8_t> purge(uint8_t which);
    // Data for the server: every 0xFF doubled.
    static void escape(const uint8_t* data, int n, std::vector<uint8_t>& out);

    // Takes bytes from the server: data bytes go to `data`, the answers to
    // its negotiation to `replies` (to be sent back).
    void receive(const uint8_t* in, int n, std::vector<uint8_t>& data,
                 std::vector<uint8_t>& replies);

    ComPort comPort() const { return comPort_; }
    // The rate the server last reported in its answer to SET-BAUDRATE; 0
    // before any.
    uint32_t serverBaudRate() const { return serverBaudRate_; }
    // A requestLine() still waits for the server's answer. The server answers
    // in order, so once none is due serverBaudRate() answers the last one.
    bool baudRateAnswerDue() const { return baudRateAnswersDue_ > 0; }
    // The server asked for more answers than a negotiation needs; the
    // codec stopped answering.
    bool flooded() const { return flooded_; }

  private:
    // Both sides of one option: whether it is on, and whether we asked for
    // it and wait for the answer (so that an answer is not answered again).
    struct Side {
        bool on = false;
        bool asked = false;
    };
    struct Option {
        Side ours;   // WILL/WONT: we perform it
        Side theirs; // DO/DONT: the server performs it
    };
    enum class State { Data, Iac, Verb, Sub, SubIac };

    static bool WeWant(uint8_t option);
    static bool WeWantTheirs(uint8_t option);
    void negotiate(uint8_t verb, uint8_t option, std::vector<uint8_t>& replies);
    void answer(uint8_t verb, uint8_t option, std::vector<uint8_t>& replies);
    void subnegotiation();
    void ask(uint8_t verb, uint8_t option, std::vector<uint8_t>& out);

    Option options_[256];
    State state_ = State::Data;
    uint8_t verb_ = 0;
    std::vector<uint8_t> sub_; // the subnegotiation being received
    bool subOverflow_ = false;
    ComPort comPort_ = ComPort::Unanswered;
    uint32_t serverBaudRate_ = 0;
    int baudRateAnswersDue_ = 0;
    int answers_ = 0; // negotiation answers given on this connection
    bool flooded_ = false;
};

} // namespace kvor::link
