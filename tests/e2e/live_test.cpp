// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_fixture.h"
#include "support/scripted_sensor.h"
#include "support/sim_sensor.h"

#include "core/frames.h"
#include "core/live_values.h"
#include "core/parameter_sets.h"
#include "protocol/acquisition.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "ui/graph_widget.h"

#include <QMouseEvent>
#include <QTest>
#include <QTimer>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;
using kvor::sim::SimConfig;

class Live : public SimSensorTest {
  protected:
    // Presses (and releases) a button a little later, while a loop runs.
    void ClickLater(const char* button, int ms, bool releaseToo = true) {
        QTimer::singleShot(ms, [=, this] {
            if (releaseToo)
                Click(button);
            else
                Press(button);
        });
    }
    void Start(SimConfig config = {}) {
        StartSensor(config);
        protocol::ConnectSequence(session());
        ShowPanel("MainPanel");
        ASSERT_FALSE(Dimmed("BTNRun"));
    }
    int Frames() {
        int n = 0;
        server->withModel([&](kvor::sim::SensorModel& m) { n = int(m.framesReceived()); });
        return n;
    }
};

TEST_F(Live, RunDrawsEveryFrameUntilStop) {
    Start();
    Put("RBTEeprom", 1);
    session().memoryTarget = TARGET_EEPROM;
    ClickLater("BTNStop", 600);
    const int before = Frames();
    QTest::mouseClick(Find("BTNRun"), Qt::LeftButton); // returns after STOP
    EXPECT_EQ(session().memoryTarget, TARGET_RAM);
    EXPECT_EQ(Value("RBTRam"), 1);
    EXPECT_GT(Frames() - before, 10) << "one request after another";
    EXPECT_GT(session().live.rightEdge, session().live.leftEdge);
    EXPECT_EQ(Value("NUMValue"), session().live.measValue);
    EXPECT_NE(views().roll.RollHistory()[6 * 99 + 3], 0) << "the roll graph got the frames";
    EXPECT_FALSE(Dimmed("BTNRun"));
    EXPECT_EQ(session().runState(), RUN_STOPPED);
    EXPECT_TRUE(Shown("GRAPHRaw"));
    EXPECT_TRUE(Shown("TOGGButtonZoom"));
    EXPECT_NE(Text("StatusLine"), "Timeout RS232-Line!");
}

TEST_F(Live, StopEndsRunAlreadyOnMouseDown) {
    Start();
    ClickLater("BTNStop", 300, false);
    QTest::mouseClick(Find("BTNRun"), Qt::LeftButton);
    EXPECT_EQ(session().runState(), RUN_STOPPED);
    QTest::mouseRelease(Find("BTNStop"), Qt::LeftButton);
}

TEST_F(Live, SendDuringRunReArmsTheLoop) {
    Start();
    ClickLater("BTNSend", 200);
    ClickLater("BTNStop", 900);
    QTest::mouseClick(Find("BTNRun"), Qt::LeftButton);
    EXPECT_NE(Text("StatusLine"), "Timeout RS232-Line!");
}

TEST_F(Live, VideoFetchesTheProfileInFourBlocks) {
    Start();
    ClickLater("BTNStop", 700);
    QTest::mouseClick(Find("BTNVideo"), Qt::LeftButton);
    EXPECT_TRUE(Shown("GRAPHVideo"));
    EXPECT_FALSE(Shown("GRAPHRaw"));
    GraphWidget* video = GraphOf("GRAPHVideo");
    ASSERT_EQ(video->curveCount(), 2);
    const auto profile = video->curveData(0);
    ASSERT_EQ(profile.size(), 256);
    // The profile lies above the threshold somewhere, as the edges say.
    const double threshold = video->curveData(1)[0].y();
    int above = 0;
    for (const QPointF& p : profile) above += p.y() > threshold;
    EXPECT_GT(above, 0);
    double lo, hi;
    video->axisRange(GraphWidget::LeftYAxis, &lo, &hi);
    EXPECT_EQ(hi, session().identity.videoFullScale);
    EXPECT_FALSE(Dimmed("ButtonTeach"));
}

// The sensor's port vanishes during RUN: the loss ends RUN at once and its
// text stays, neither replaced by the time-out nor by the dummy frame's text
// of the click that started RUN (a quick click: its release is taken in the
// event pass that follows the dummy frame, and RUN runs inside it).
TEST_F(Live, TheLossOfThePortStaysOnTheStatusLine) {
    Start();
    // No device comes back here; a test running beside this one may get the
    // same pseudo-terminal name, which a watching program would open.
    views().reconnector.enabled = false;
    QWidget* run = Find("BTNRun");
    const QPointF centre = QRectF(run->rect()).center();
    QCoreApplication::postEvent(run, new QMouseEvent(QEvent::MouseButtonRelease, centre,
                                                     run->mapToGlobal(centre), Qt::LeftButton,
                                                     Qt::NoButton, Qt::NoModifier));
    double lostAt = 0;
    QTimer::singleShot(400, [&] {
        server->stop(); // unplugged
        lostAt = loop().timer();
    });
    QTest::mousePress(run, Qt::LeftButton, {}, centre.toPoint()); // returns when RUN has ended
    const std::string lost = "RS232-Port lost - device removed!";
    ASSERT_GT(lostAt, 0);
    EXPECT_LT(loop().timer() - lostAt, 0.5) << "RUN ends with the loss, not 1.5 s later";
    EXPECT_EQ(session().runState(), RUN_STOPPED);
    EXPECT_EQ(Text("StatusLine"), lost);
    QTest::qWait(2000);
    EXPECT_EQ(Text("StatusLine"), lost);
    // GET finds no port: it says so with the same text, at once.
    QTest::mouseClick(Find("BTNGet"), Qt::LeftButton);
    EXPECT_EQ(Text("StatusLine"), lost);
}

TEST_F(Live, OverlongVideoBlockIsRefused) {
    SimConfig config;
    config.faults.video = kvor::sim::VideoFault::Long;
    Start(config);
    session().videoProfile[5] = 4242;
    link().SetReceiveNotification(false);
    EXPECT_EQ(protocol::ReadVideoBlock(session(), 0), 0);
    link().SetReceiveNotification(true);
    EXPECT_EQ(Text("StatusLine"), "More than 64 data-words !");
    EXPECT_EQ(session().videoProfile[5], 4242);
}

TEST_F(ProgramTest, StopSendsTheDummyFrameInRs232ModeTwo) {
    ScriptedSensor sensor([](const ScriptedSensor::Frame&) { return std::vector<uint8_t>{}; });
    ASSERT_NO_FATAL_FAILURE(OpenPortOn(sensor.path()));
    ShowPanel("MainPanel");
    QTest::mousePress(Find("BTNStop"), Qt::LeftButton);
    QTest::mouseRelease(Find("BTNStop"), Qt::LeftButton);
    session().params.cl1.word[word::Rs232Mode] = 2;
    QTest::mousePress(Find("BTNStop"), Qt::LeftButton);
    QTest::mouseRelease(Find("BTNStop"), Qt::LeftButton);
    const double t0 = loop().timer();
    while (sensor.commands().empty() && loop().timer() - t0 < 1) loop().processSystemEvents();
    EXPECT_EQ(sensor.commands(), std::vector<uint16_t>{0});
}

TEST_F(ProgramTest, MeasurementFrameUnpacksEveryWord) {
    program->SetDefaults();
    PayloadRecord& payload = session().channel.payload;
    const LiveValues& live = session().live;
    for (int k = 0; k < 16; ++k) payload.word[k] = uint16_t(100 + k);
    payload.word[3] = 0x0001;
    payload.word[4] = 0x8000; // above 2^31: shown as a large positive number
    UnpackMeasurementFrame(payload, session().live, session().params);
    EXPECT_EQ(live.leftEdge, 100);
    EXPECT_EQ(live.measValueUm, 0x80000001u);
    EXPECT_EQ(session().params.std0.word[word::TeachValue], 105);
    EXPECT_EQ(session().params.cl0.word[word::TeachValue], 105);
    EXPECT_EQ(live.outputState, 113);
    EXPECT_EQ(live.aux15, 115);
    UnpackRecorderFrame(payload, session().live);
    EXPECT_EQ(live.measValue, 100);
    EXPECT_EQ(live.leftEdge, 101);
    EXPECT_EQ(live.edgeCount, 105);
    EXPECT_EQ(live.aux15, 106);
}

} // namespace
