// SPDX-License-Identifier: GPL-3.0-or-later
// A serial device server's port as a device name: tcp://HOST:PORT serves the
// sensor's line as a raw TCP socket, rfc2217://HOST:PORT by Telnet with COM
// port control (RFC 2217). Wherever a device can be named (--port N=DEVICE,
// --device, the connection dialog's TCP kind), such a name opens the network
// link instead of a serial device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kvor::link {

enum class NetworkProtocol { Raw, Rfc2217 };

struct NetworkAddress {
    NetworkProtocol protocol = NetworkProtocol::Raw;
    std::string host; // a name, an IPv4 address, or an IPv6 address without brackets
    uint16_t port = 0;
    bool operator==(const NetworkAddress&) const = default;
};

// True when the device names the network link (tcp:// or rfc2217://,
// whether or not the rest is right).
bool IsNetworkDevice(const std::string& device);

// The address of a tcp:// or rfc2217:// device; otherwise nothing, and
// `error` (when given) says what is wrong in one line.
std::optional<NetworkAddress> ParseNetworkDevice(const std::string& device,
                                                 std::string* error = nullptr);

// The device name of an address: "rfc2217://192.168.3.100:4001",
// "tcp://[fe80::1]:4001".
std::string NetworkDeviceName(const NetworkAddress& address);

// The port of a text (the connection dialog's TCP port field): 1 to 65535,
// decimal digits only.
std::optional<uint16_t> ParseTcpPort(const std::string& text);

} // namespace kvor::link
