// SPDX-License-Identifier: GPL-3.0-or-later
// Reconnection after an unplug: the simulated sensor's port vanishes and a
// sensor comes back under the same name (a link, as /dev/serial/by-id has);
// the program opens it again and identifies the sensor by itself.
#include "support/program_fixture.h"

#include "protocol/identification.h"
#include "sim/pty_server.h"
#include "sim/sensor_model.h"

#include <QTest>

#include <filesystem>

namespace {

using namespace kvor;
namespace fs = std::filesystem;

class Reconnect : public ProgramTest {
  protected:
    // A sensor behind the link name.
    std::unique_ptr<sim::PtyServer> Plug(uint16_t model) {
        sim::SimConfig config;
        config.identity.modelCode = model;
        auto server = std::make_unique<sim::PtyServer>(config);
        EXPECT_TRUE(server->start());
        std::error_code ec;
        fs::remove(name, ec);
        fs::create_symlink(server->slavePath(), name);
        return server;
    }
    bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }
    std::string name = path("ttyKVOR");
};

TEST_F(Reconnect, TheSameNameComesBackAndIsConnectedAgain) {
    auto first = Plug(80);
    OpenPortOn(name);
    protocol::ConnectSequence(session());
    ASSERT_EQ(session().identity.modelCode, 80);

    first->stop(); // unplugged
    fs::remove(name);
    ASSERT_TRUE(
        WaitFor([&] { return session().statusText == "RS232-Port lost - device removed!"; }));
    EXPECT_TRUE(views().reconnector.watching());
    QTest::qWait(3 * views::Reconnector::kIntervalMs); // gone a while: nothing to open

    auto second = Plug(40); // plugged in again, another sensor behind it
    ASSERT_TRUE(WaitFor([&] { return session().identity.modelCode == 40; }))
        << session().statusText;
    EXPECT_TRUE(link().isOpen());
    EXPECT_FALSE(views().reconnector.watching());
    EXPECT_EQ(Text("StatusLine").rfind("K-VOR-MX", 0), 0u);
    second->stop();
}

TEST_F(Reconnect, OffInTheServiceSettingsMeansNoWatching) {
    auto first = Plug(80);
    OpenPortOn(name);
    views().reconnector.enabled = false;
    first->stop();
    fs::remove(name);
    ASSERT_TRUE(
        WaitFor([&] { return session().statusText == "RS232-Port lost - device removed!"; }));
    EXPECT_FALSE(views().reconnector.watching());
}

} // namespace
