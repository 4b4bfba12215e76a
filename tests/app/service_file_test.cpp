// SPDX-License-Identifier: GPL-3.0-or-later
// The service technician's own setting, the recorder increment that reveals
// the calibration controls, is read from service.conf in the user's
// configuration folder; a named pipe or a folder there is never waited on
// (the program would not start) and counts as no setting.
#include "support/config_home.h"
#include "support/fifo.h"
#include "support/program_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

namespace {

using namespace kvor;
using namespace kvor::ui;

class ServiceFile : public ProgramTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config_.enter());
        ASSERT_TRUE(QDir().mkpath(config_.filePath("K-VOR-MX-Reruz")));
        ProgramTest::SetUp();
    }
    void TearDown() override {
        ProgramTest::TearDown();
        config_.leave();
    }
    std::string serviceFile() const {
        return config_.filePath("K-VOR-MX-Reruz/service.conf").toStdString();
    }
    // Whether the increment 1234 s reveals the calibration controls.
    bool Reveals1234() {
        program->SetDefaults();
        Enter("NUMinctime", 1234.0);
        return Shown("WriteXFLASH");
    }

  private:
    ConfigHome config_;
};

TEST_F(ServiceFile, ARegularFileGivesTheIncrement) {
    QFile file(QString::fromStdString(serviceFile()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nunlock-increment=1234\n");
    file.close();
    Restart();
    EXPECT_TRUE(Reveals1234());
}

TEST_F(ServiceFile, AnythingElseIsNoSettingAndNeverWaitedOn) {
    for (const NotAFile& thing : kNotRegularFiles) {
        SCOPED_TRACE(thing.what);
        const PlacedNotAFile placed(thing, serviceFile());
        ASSERT_TRUE(placed.ok());
        EXPECT_TRUE(ReturnsWithoutWaiting(placed.path(), [&] { Restart(); }));
        EXPECT_FALSE(Reveals1234());
        EXPECT_TRUE(placed.unchanged());
    }
}

} // namespace
