// SPDX-License-Identifier: GPL-3.0-or-later
// The network link: the sensor's line served by a serial device server
// (RS-232 to Ethernet), as a raw TCP socket (tcp://HOST:PORT) or by Telnet
// with COM port control (rfc2217://HOST:PORT, RFC 2217). Qt Network's
// QTcpSocket on the one thread's event loop.
//
// open() connects and waits for the connection (and for an RFC 2217 server's
// answer to the COM port option) with the event loop running, so the window
// stays alive, at most kConnectTimeoutMs each. Over RFC 2217 the port sets
// the line (8N1, no flow control, the rate) at open and at every rate change
// and waits as long for the server to confirm the rate: a rate the server
// does not confirm is a failed open or rate change. Flushes purge the
// server's buffers too; a raw socket leaves the line to the server.
//
// A connection that drops is reported like an unplugged adapter, and so is a
// server that does not take what is sent (more than a few KB waiting, or
// nothing taken for the reply time-out) or floods the Telnet negotiation:
// what the port holds for a server stays small whatever the server does.
// Closing sends what still waits first, for at most the reply time-out.
#pragma once

#include "link/port.h"

#include <memory>

namespace kvor::link {

// The longest wait for the connection, and for each RFC 2217 answer.
constexpr int kConnectTimeoutMs = 3000;

// A port for tcp:// and rfc2217:// devices (link/network_url.h).
std::unique_ptr<Port> MakeNetworkPort(int connectTimeoutMs = kConnectTimeoutMs);

} // namespace kvor::link
