// SPDX-License-Identifier: GPL-3.0-or-later
// The device names of the network link: what opens a serial device server,
// and what is refused with a reason instead.
#include "link/network_url.h"

#include <gtest/gtest.h>

namespace {

using namespace kvor::link;

// The rows cover an upper-case scheme, an underscore in a host name, a bracketed IPv6 address with
// a zone, which comes back without its brackets, and leading zeros: "00080" gives port 80.
TEST(NetworkUrl, ReadsSchemeHostAndPort) {
    const struct {
        const char* device;
        NetworkProtocol protocol;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"tcp://192.168.3.100:4001", NetworkProtocol::Raw, "192.168.3.100", 4001},
        {"rfc2217://127.0.0.1:2217", NetworkProtocol::Rfc2217, "127.0.0.1", 2217},
        {"TCP://device-server.local:1", NetworkProtocol::Raw, "device-server.local", 1},
        {"rfc2217://[fe80::1%eth0]:65535", NetworkProtocol::Rfc2217, "fe80::1%eth0", 65535},
        {"tcp://ds_07:00080", NetworkProtocol::Raw, "ds_07", 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_TRUE(IsNetworkDevice(c.device));
        std::string why;
        const auto a = ParseNetworkDevice(c.device, &why);
        // Ends the test when nothing was parsed, because the checks below dereference the result.
        ASSERT_TRUE(a) << why;
        EXPECT_EQ(*a, (NetworkAddress{c.protocol, c.host, c.port}));
        // The name made of the address reads back as the same address.
        EXPECT_EQ(ParseNetworkDevice(NetworkDeviceName(*a)), a);
    }
}

// Each name here starts with a network scheme, so IsNetworkDevice says yes while
// ParseNetworkDevice gives nothing. The two answers differ on purpose: a malformed server name
// still counts as a network device.
TEST(NetworkUrl, RefusesWhatNamesNoServerWithAReason) {
    const struct {
        const char* device;
        const char* reason; // part of the text
    } cases[] = {
        {"tcp://192.168.3.100", "no port"},
        {"tcp://192.168.3.100:", "no port"},
        {"rfc2217://:4001", "no host"},
        {"tcp://", "no port"},
        {"tcp://host:0", "not a number from 1 to 65535"},
        {"tcp://host:65536", "not a number from 1 to 65535"},
        {"tcp://host:-1", "not a number from 1 to 65535"},
        {"tcp://host:99999999999999999999", "not a number from 1 to 65535"},
        {"tcp://host:40 01", "not a number from 1 to 65535"},
        {"tcp://host:4001/", "not a number from 1 to 65535"},
        {"tcp://ho st:4001", "no host name or address"},
        {"tcp://user@host:4001", "no host name or address"},
        {"tcp://::1:4001", "no host name or address"},
        {"rfc2217://[::1:4001", "no closing ']'"},
        {"rfc2217://[::1]4001", "':PORT' must follow"},
        {"rfc2217://[]:4001", "no host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_TRUE(IsNetworkDevice(c.device));
        std::string why;
        EXPECT_FALSE(ParseNetworkDevice(c.device, &why));
        // The reason is searched for inside the message, so the words around it may change without
        // failing the test.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // The letters are all allowed in a host name, so it is the length of 300 that is refused. The
    // call also leaves out the reason text.
    const std::string longHost = "tcp://" + std::string(300, 'a') + ":1";
    EXPECT_FALSE(ParseNetworkDevice(longHost));
}

// "tcp:/host:1" lacks its second slash and udp is not a known scheme, so both are treated like a
// serial device name.
TEST(NetworkUrl, SerialDevicesAreNoNetworkDevices) {
    for (const char* device : {"/dev/ttyUSB0", "COM3", "ttyS0", "tcp:/host:1", "udp://h:1", ""}) {
        EXPECT_FALSE(IsNetworkDevice(device)) << device;
        EXPECT_FALSE(ParseNetworkDevice(device)) << device;
    }
}

// A port is digits only, with a value from 1 to 65535: a sign, a trailing blank or a hex prefix
// refuses it.
TEST(NetworkUrl, TcpPortField) {
    for (const char* good : {"1", "4001", "65535"}) EXPECT_TRUE(ParseTcpPort(good)) << good;
    for (const char* bad : {"", "0", "65536", "+1", "4001 ", "0x10", "123456"})
        EXPECT_FALSE(ParseTcpPort(bad)) << bad;
    // A leading zero does not make the number octal.
    EXPECT_EQ(ParseTcpPort("04001"), 4001);
}

} // namespace
