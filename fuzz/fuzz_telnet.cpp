// SPDX-License-Identifier: GPL-3.0-or-later
// The Telnet side of the RFC 2217 link under any bytes from a server, cut
// into any pieces: the data and the answers are the same whatever the cuts,
// the answers are whole three-byte negotiations, and data escaped by the
// program comes back unchanged.
#include "fuzz/fuzz_input.h"

#include "link/telnet_codec.h"

#include <cstdlib>
#include <vector>

using kvor::fuzz::FuzzInput;
using kvor::link::TelnetCodec;
namespace telnet = kvor::link::telnet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const bool opened = in.flag();
    const uint8_t piece = uint8_t(in.byte() % 16 + 1);
    const std::vector<uint8_t> server = in.rest();

    TelnetCodec whole, cut;
    if (opened) {
        whole.opening();
        cut.opening();
    }
    std::vector<uint8_t> data1, replies1, data2, replies2;
    whole.receive(server.data(), int(server.size()), data1, replies1);
    for (size_t at = 0; at < server.size(); at += piece)
        cut.receive(server.data() + at, int(std::min<size_t>(piece, server.size() - at)), data2,
                    replies2);
    if (data1 != data2 || replies1 != replies2 || whole.comPort() != cut.comPort() ||
        whole.serverBaudRate() != cut.serverBaudRate())
        std::abort();
    if (data1.size() > server.size() || replies1.size() % 3 != 0) std::abort();
    for (size_t i = 0; i < replies1.size(); i += 3)
        if (replies1[i] != telnet::IAC || replies1[i + 1] < telnet::WILL) std::abort();

    // The server's bytes taken as data: escaped and read back, they are the same.
    std::vector<uint8_t> escaped, back, none;
    TelnetCodec::escape(server.data(), int(server.size()), escaped);
    TelnetCodec reader;
    reader.receive(escaped.data(), int(escaped.size()), back, none);
    if (back != server || !none.empty()) std::abort();
    return 0;
}
