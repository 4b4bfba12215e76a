// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/network_url.h"

#include <algorithm>
#include <cctype>

namespace kvor::link {

namespace {

// Both schemes match in any letter case on input, while NetworkDeviceName writes them back as they
// stand here, in lower case.
constexpr const char* kRawScheme = "tcp://";
constexpr const char* kRfc2217Scheme = "rfc2217://";
constexpr size_t kMaxHostLength = 253; // the longest DNS name

// The size test must come first: std::equal walks the whole prefix and would read past the end of
// a shorter s.
bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               // tolower is undefined for negative values other than EOF, which a plain char can
               // yield for bytes above 127.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Letters, digits, '.', '-' and '_' for a name or an IPv4 address; hex
// digits, ':', '.' and a zone after '%' for an IPv6 address in brackets.
bool HostCharactersOk(const std::string& host, bool ipv6) {
    // Checks characters only, not the structure of an address. An empty host would pass, so
    // ParseNetworkDevice refuses that case beforehand.
    return std::all_of(host.begin(), host.end(), [ipv6](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        // isalnum instead of a hex test also lets through zone names such as the eth0 in
        // fe80::1%eth0.
        if (ipv6) return std::isalnum(u) || c == ':' || c == '.' || c == '%';
        return std::isalnum(u) || c == '.' || c == '-' || c == '_';
    });
}

bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

} // namespace

bool IsNetworkDevice(const std::string& device) {
    return StartsWithNoCase(device, kRawScheme) || StartsWithNoCase(device, kRfc2217Scheme);
}

std::optional<uint16_t> ParseTcpPort(const std::string& text) {
    // Five digits at most keep the value at 99999 or below, so the sum cannot overflow. Leading
    // zeros count: "00080" gives 80, "000080" is refused.
    if (text.empty() || text.size() > 5) return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // Refuses 0 and 65536 to 99999, which makes the cast below lossless.
    if (value < 1 || value > 65535) return std::nullopt;
    return uint16_t(value);
}

std::optional<NetworkAddress> ParseNetworkDevice(const std::string& device, std::string* error) {
    NetworkAddress a;
    std::string rest;
    if (StartsWithNoCase(device, kRawScheme)) {
        a.protocol = NetworkProtocol::Raw;
        rest = device.substr(std::char_traits<char>::length(kRawScheme));
    } else if (StartsWithNoCase(device, kRfc2217Scheme)) {
        a.protocol = NetworkProtocol::Rfc2217;
        rest = device.substr(std::char_traits<char>::length(kRfc2217Scheme));
    } else {
        Fail(error, device + ": not a network device (tcp://HOST:PORT or rfc2217://HOST:PORT)");
        return std::nullopt;
    }
    const std::string form = device.substr(0, device.size() - rest.size()) + "HOST:PORT";
    std::string host, port;
    bool ipv6 = false;
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos) {
            Fail(error, device + ": the IPv6 address has no closing ']' (" + form + ")");
            return std::nullopt;
        }
        ipv6 = true;
        // In "[fe80::1]:4001" the bracket closes at index 8, so the host is the 7 characters
        // "fe80::1" and the port "4001".
        host = rest.substr(1, close - 1);
        const std::string after = rest.substr(close + 1);
        // Nothing at all after the bracket passes here with an empty port, which the later check
        // reports as missing.
        if (!after.empty() && after[0] != ':') {
            Fail(error, device + ": ':PORT' must follow the address (" + form + ")");
            return std::nullopt;
        }
        if (!after.empty()) port = after.substr(1);
    } else {
        // Splits at the last colon. An IPv6 address without brackets, such as "fe80::1:4001",
        // leaves "fe80::1" as host, and the character check refuses its colons.
        const size_t colon = rest.rfind(':');
        if (colon == std::string::npos) {
            Fail(error, device + ": no port (" + form + ")");
            return std::nullopt;
        }
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    if (host.empty()) {
        Fail(error, device + ": no host (" + form + ")");
        return std::nullopt;
    }
    if (host.size() > kMaxHostLength || !HostCharactersOk(host, ipv6)) {
        Fail(error, device + ": '" + host + "' is no host name or address");
        return std::nullopt;
    }
    if (port.empty()) {
        Fail(error, device + ": no port (" + form + ")");
        return std::nullopt;
    }
    const std::optional<uint16_t> number = ParseTcpPort(port);
    if (!number) {
        Fail(error, device + ": port '" + port + "' is not a number from 1 to 65535");
        return std::nullopt;
    }
    a.host = host;
    a.port = *number;
    return a;
}

std::string NetworkDeviceName(const NetworkAddress& address) {
    // A host that passed the parser holds a colon only if it is IPv6; the brackets let
    // ParseNetworkDevice read the name again.
    const bool ipv6 = address.host.find(':') != std::string::npos;
    return std::string(address.protocol == NetworkProtocol::Raw ? kRawScheme : kRfc2217Scheme) +
           (ipv6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

} // namespace kvor::link
