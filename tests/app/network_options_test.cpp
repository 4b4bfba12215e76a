// SPDX-License-Identifier: GPL-3.0-or-later
// --port N=DEVICE with a serial device server's port: taken when it names
// one, refused with the reason when not. A headless baud-rate change over a
// raw server, which keeps its own rate, only when forced.
#include "app/command_line.h"
#include "cli/invocation.h"

#include <gtest/gtest.h>

namespace {

using namespace kvor;

// Feeds argument lists to the program's two parsers, app::ParseCommandLine and
// cli::ParseInvocation, and checks only the object each returns. In both, an empty error means the
// arguments were accepted, and a refusal is recognised by a fragment of its text, so the rest of
// the wording may change without breaking the tests.
TEST(CommandLine, PortTakesNetworkDevices) {
    const app::CommandLine cl = app::ParseCommandLine(
        {"p", "--port", "1=tcp://192.168.3.100:4001", "--port=2=rfc2217://[::1]:2217"});
    EXPECT_EQ(cl.error, "");
    ASSERT_EQ(cl.ports.size(), 2u);
    EXPECT_EQ(cl.ports[0].second, "tcp://192.168.3.100:4001");
    EXPECT_EQ(cl.ports[1].second, "rfc2217://[::1]:2217");
    const struct {
        const char* arg;
        const char* reason;
    } bad[] = {
        {"1=tcp://192.168.3.100", "no port"},
        {"1=rfc2217://:4001", "no host"},
        {"1=tcp://host:0", "1 to 65535"},
        {"1=tcp://host:65536", "1 to 65535"},
    };
    for (const auto& b : bad) {
        const app::CommandLine r = app::ParseCommandLine({"p", "--port", b.arg});
        EXPECT_NE(r.error.find(b.reason), std::string::npos) << b.arg << ": " << r.error;
        // A refused entry must not reach ports, or a caller could go on with half an address.
        EXPECT_TRUE(r.ports.empty()) << b.arg;
    }
}

TEST(HeadlessCommandLine, BaudOverARawServerOnlyWhenForced) {
    const struct {
        std::vector<std::string> args;
        bool refused;
    } cases[] = {
        {{"p", "baud", "115200", "--device", "tcp://host:4001"}, true},
        {{"p", "baud", "115200", "--port", "1=tcp://host:4001"}, true},
        {{"p", "baud", "115200", "--device", "tcp://host:4001", "--force"}, false},
        {{"p", "baud", "115200", "--device", "rfc2217://host:2217"}, false},
        {{"p", "baud", "115200", "--device", "/dev/ttyUSB0"}, false},
        {{"p", "identify", "--device", "tcp://host:4001"}, false},
    };
    for (const auto& c : cases) {
        const cli::Invocation inv = cli::ParseInvocation(c.args);
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        if (c.refused)
            EXPECT_NE(inv.error.find("use rfc2217://, or --force"), std::string::npos) << inv.error;
        else
            EXPECT_EQ(inv.error, "");
    }
    // The option belongs to baud: identify rejects --force as unknown, even with a local device.
    EXPECT_NE(cli::ParseInvocation({"p", "identify", "--force", "--device", "/dev/ttyS0"})
                  .error.find("unknown option"),
              std::string::npos);
}

} // namespace
