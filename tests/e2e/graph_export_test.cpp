// SPDX-License-Identifier: GPL-3.0-or-later
// SAVE GRAPH while RUN draws the simulated sensor's measurements: the roll
// graph as it stands goes into the file, and RUN carries on.
#include "support/sim_sensor.h"

#include "protocol/identification.h"
#include "views/graph_export.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <QTimer>

namespace {

using namespace kvor;
using namespace kvor::ui;

class SaveGraphLive : public SimSensorTest {
  protected:
    int Frames() {
        int n = 0;
        server->withModel([&](sim::SensorModel& m) { n = int(m.framesReceived()); });
        return n;
    }
};

TEST_F(SaveGraphLive, PictureOfTheRollGraphDuringRun) {
    StartSensor();
    protocol::ConnectSequence(session());
    ShowPanel("MainPanel");
    const std::string file = path("run.png");
    popups.files.push_back({FILE_NEW, file});
    int framesAtSave = -1;
    std::string statusAtSave;
    QTimer::singleShot(400, [&] {
        QTest::mouseClick(Find("BTNSaveGraph"), Qt::LeftButton);
        framesAtSave = Frames();
        statusAtSave = Text("StatusLine");
    });
    QTimer::singleShot(1000, [this] { Click("BTNStop"); });
    QTest::mouseClick(Find("BTNRun"), Qt::LeftButton); // returns after STOP

    EXPECT_EQ(statusAtSave, views::kGraphSavedText);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(file), "PNG"));
    EXPECT_EQ(image.size(), Find("GRAPHRaw")->size());
    int red = 0; // the measured value's trace
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) red += image.pixel(x, y) == qRgb(0xFF, 0, 0);
    EXPECT_GT(red, 50);
    EXPECT_GT(Frames(), framesAtSave + 10) << "RUN went on after the save";
    EXPECT_NE(Text("StatusLine"), "Timeout RS232-Line!");
}

} // namespace
