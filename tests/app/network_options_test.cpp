// --port N=DEVICE with a serial device server's port: taken when it names
// one, refused with the reason when not.
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

using namespace kvor;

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
        EXPECT_TRUE(r.ports.empty()) << b.arg;
    }
}

} // namespace
