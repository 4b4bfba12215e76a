// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_fixture.h"
#include "support/scripted_sensor.h"
#include "support/sim_sensor.h"

#include "core/live_values.h"
#include "core/sensor_identity.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "ui/graph_widget.h"

namespace {

using namespace kvor;
using namespace kvor::ui;
using kvor::sim::SimConfig;

// Runs the program's connect steps against a sensor with a chosen identity, then checks the
// session's identity record, the panel texts, the dimmed controls, the popups and the number of
// frames sent. A Model passes through ConfigOf into the simulator's configuration, and Connect
// starts that sensor before it runs the sequence, so a test looks at the state left once the
// sequence has returned. The later tests swap the simulator for a scripted sensor. Its lambda
// picks a reply by byte 3 of the request, the low byte of the command word, and an empty vector
// means no reply.
struct Model {
    uint16_t family, code, pixels, firmware, video;
    const char* text = "K-VOR-MX";
};

// Identity fields not set here, such as tableSpan, keep the defaults of SimConfig.
SimConfig ConfigOf(const Model& m) {
    SimConfig c;
    c.identity.family = m.family;
    c.identity.modelCode = m.code;
    c.identity.pixelCount = m.pixels;
    c.identity.firmwareVersion = m.firmware;
    c.identity.videoResolution = m.video;
    c.identity.familyText = m.text;
    return c;
}

class Identification : public SimSensorTest {
  protected:
    // A second call within one test needs the port closed and the server stopped first, as
    // UnusualPixelCounts does.
    void Connect(const Model& m) {
        StartSensor(ConfigOf(m));
        protocol::ConnectSequence(session());
    }
    std::string InfoLine(int i) { return Line("TEXTsensorinfo", i); }
    std::string EvalLabel(int i) { return ItemText("DROPevalmode", i); }
    // Counts every frame the simulated sensor has received, dummy and echo included. It is a total
    // and not a difference, so the expected numbers hold only after a single Connect.
    int ReadCommands() {
        int n = 0;
        server->withModel([&](kvor::sim::SensorModel& model) { n = int(model.framesReceived()); });
        return n;
    }
};

TEST_F(Identification, PeakModelWithNewFirmware) {
    // The order is family, model code, pixel count, firmware, video resolution; the text left out
    // falls back to K-VOR-MX.
    Connect({1, 10080, 4096, 316, 1024});
    EXPECT_EQ(session().identity.evaluationFamily, 2);
    EXPECT_EQ(InfoLine(0), "K-VOR-MX-80-RA");
    EXPECT_EQ(InfoLine(1), "1024-pixel; 7.8µm pixel-pitch");
    EXPECT_EQ(InfoLine(2), "4096-subpixel; resolution=5µm");
    EXPECT_EQ(InfoLine(3), "working-range = 80mm +/- 10mm");
    EXPECT_EQ(Decimals("NUMValueMm"), 3);
    EXPECT_EQ(Decimals("NUMTolUpMm"), 2);
    EXPECT_EQ(Decimals("NUMTolLoMm"), 2);
    EXPECT_EQ(EvalLabel(0), "LEFT-PEAK");
    EXPECT_EQ(EvalLabel(1), "RIGHT-PEAK");
    EXPECT_EQ(EvalLabel(2), "PEAK-TO-PEAK");
    EXPECT_EQ(ItemText("DROPtrigmode", 3), "LASER ON IN0-HIGH");
    EXPECT_EQ(session().identity.videoFullScale, 1024);
    // The profile has 256 points, so 4096 pixels give a step of 16, and the last point, index 255,
    // lies at 255 * 16 = 4080.
    EXPECT_EQ(core::VideoXScale(session().videoXStep, 255), 4080);
    EXPECT_EQ(session().identity.evaluationLow, 1);
    EXPECT_EQ(session().identity.evaluationHigh, 4096);
    EXPECT_EQ(Text("StatusLine"), protocol::FirmwareTextForDisplay(session().identity));
    // A search from position 0 backwards can only match at the start, so this tests for a prefix.
    EXPECT_EQ(Text("StatusLine").rfind("K-VOR-MX", 0), 0u);
    EXPECT_FALSE(Dimmed("BTNRun"));
    EXPECT_TRUE(popups.messages.empty());
    EXPECT_EQ(ReadCommands(), 6) << "dummy, echo, firmware, hardware and both blocks";
}

// Pins the boundary from below: 315 still gives NOT USED where 316 in the test above gives the
// laser text.
TEST_F(Identification, FirmwareBelow316OffersNoLaserItem) {
    Connect({1, 10080, 4096, 315, 256});
    EXPECT_EQ(ItemText("DROPtrigmode", 3), "NOT USED");
    EXPECT_EQ(session().identity.videoFullScale, 256);
}

TEST_F(Identification, FirmwareBelow310IsRefusedBeforeAnyParameterRead) {
    Connect({1, 80, 4096, 309, 1024});
    // Fatal on purpose, since messages[0] below must not be read from an empty list.
    ASSERT_EQ(popups.messages.size(), 1u);
    EXPECT_EQ(popups.messages[0].title, "Attention !!!");
    EXPECT_EQ(popups.messages[0].text, "Incompatible firmware-version detected!\n"
                                       "Please use K-VOR-MX-Reruz software version 3.0x !");
    EXPECT_EQ(Text("StatusLine"), "Please use K-VOR-MX-Reruz Version 3.0x !");
    EXPECT_TRUE(Dimmed("BTNSend"));
    EXPECT_TRUE(Dimmed("ButtonTeach"));
    // An accepted sensor gets 6 frames, so the two missing ones are the block reads.
    EXPECT_EQ(ReadCommands(), 4) << "dummy, echo, firmware, hardware; no block read";
}

// The family here is the evaluation family expected after connecting, not the hardware family,
// which is 4 for all rows.
struct HsCase {
    uint16_t code;
    uint16_t family;
    const char* line1;
};

// The base is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test.
class CatalogueOfFamilyFour : public Identification,
                              public ::testing::WithParamInterface<HsCase> {};

TEST_P(CatalogueOfFamilyFour, RowsAndDimming) {
    // Connect() is not used because the decimals must be preset between the start of the sensor
    // and the connect sequence.
    StartSensor(ConfigOf({4, GetParam().code, 512, 316, 256}));
    Find<QDoubleSpinBox>("NUMValueMm")->setDecimals(5); // a row without decimals keeps this
    protocol::ConnectSequence(session());
    EXPECT_EQ(session().identity.evaluationFamily, GetParam().family);
    EXPECT_EQ(InfoLine(0), GetParam().line1);
    EXPECT_EQ(InfoLine(1), "512-pixel;  12.5µm pixel-pitch");
    // Family 3 dims these two controls and family 2 leaves them usable, while BINSWopmode is
    // dimmed for both.
    const bool cl = GetParam().family == 3;
    EXPECT_EQ(Dimmed("DROPhardware"), cl);
    EXPECT_EQ(Dimmed("NUMTriggThreshold"), cl);
    EXPECT_TRUE(Dimmed("BINSWopmode"));
    EXPECT_EQ(Decimals("NUMValueMm"), GetParam().code == 10037 ? 5 : 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, CatalogueOfFamilyFour,
                         ::testing::Values(HsCase{10275, 2, "-------- K-VOR-MX-275-HS-RA --------"},
                                           HsCase{10037, 2, "-------- K-VOR-MX-37-HS-RA --------"},
                                           HsCase{30095, 3,
                                                  "-------- K-VOR-MX-85-RA-CL --------"}));

// Code 30095 has evaluation family 3, so the peak labels are not tied to family 2.
TEST_F(Identification, ClPeakModelGetsPeakLabelsAndTheClLayout) {
    Connect({4, 30095, 512, 316, 256});
    EXPECT_EQ(EvalLabel(0), "LEFT-PEAK");
    EXPECT_TRUE(session().identity.ClLayoutInEffect());
}

TEST_F(Identification, UnusualPixelCounts) {
    Connect({1, 80, 2360, 316, 256});
    // 2360 / 256 is about 9.2 and 1000 / 256 about 3.9; the steps expected here and below are the
    // next whole numbers, 10 and 4.
    EXPECT_EQ(core::VideoXScale(session().videoXStep, 1), 10);
    EXPECT_EQ(session().identity.pixelCount, 2360);

    // The port is closed before its far end goes away, so the stop is not taken for a lost device.
    link().CloseCom();
    server->stop();
    Connect({1, 80, 1000, 316, 256});
    EXPECT_EQ(core::VideoXScale(session().videoXStep, 1), 4);
    // The count 1000 is replaced, whereas 2360 above was kept although it is no power of two
    // either.
    EXPECT_EQ(session().identity.pixelCount, 1024);
    double lo, hi;
    GraphOf("GRAPHVideo")->axisRange(GraphWidget::XAxis, &lo, &hi);
    EXPECT_EQ(hi, 1000) << "the video axis was set before the count was replaced";
}

TEST_F(Identification, OtherHardwareFamilyGivesNoModelInformation) {
    Connect({2, 80, 4096, 316, 256});
    EXPECT_EQ(InfoLine(0), "No information avialable!");
    // The second line is overwritten with exactly 25 blanks, not emptied.
    EXPECT_EQ(InfoLine(1), std::string(25, ' '));
    EXPECT_EQ(session().identity.videoFullScale, 1024);
    EXPECT_TRUE(Dimmed("BTNSend"));
    // The range ends at 1024 although the sensor reports 4096 pixels; an identified model with
    // that count gets 4096.
    EXPECT_EQ(session().identity.evaluationHigh, 1024);
}

TEST_F(Identification, SiblingFamilyIsShownAndNotIdentified) {
    Connect({1, 80, 4096, 316, 1024, "K-VOR-PQ"});
    ASSERT_EQ(popups.messages.size(), 1u);
    EXPECT_EQ(popups.messages[0].text,
              "Incompatible hardware detected!\nPlease use K-VOR-PQ-Reruz software version!");
    EXPECT_TRUE(Dimmed("BTNRun"));
    // The simulated sensor would have reported family 1, so 0 shows that the sequence stopped
    // after the firmware text.
    EXPECT_EQ(session().identity.hardwareFamily, 0) << "no hardware read";
    EXPECT_EQ(Text("StatusLine").rfind("K-VOR-PQ", 0), 0u);
}

// Only the text differs from the sibling case: K-VOR-PQ brings a popup naming the software to use,
// this one dims the buttons silently.
TEST_F(Identification, ForeignFamilyDimsWithoutMessage) {
    Connect({1, 80, 4096, 316, 1024, "ACME-XYZ"});
    EXPECT_TRUE(popups.messages.empty());
    EXPECT_TRUE(Dimmed("BTNGet"));
}

// Replies the simulated sensor never gives.
class OddReplies : public ProgramTest {
  protected:
    // Only opens the port; each test then runs the protocol step it needs. A fatal failure in here
    // returns from this helper, not from the test that called it.
    void Connect(ScriptedSensor::Script script) {
        sensor = std::make_unique<ScriptedSensor>(std::move(script));
        ASSERT_NO_FATAL_FAILURE(OpenPortOn(sensor->path()));
    }
    // The port is closed while the scripted side still exists; the other order would pull the
    // device away from an open port.
    void TearDown() override {
        link().CloseCom();
        sensor.reset();
        ProgramTest::TearDown();
    }
    std::unique_ptr<ScriptedSensor> sensor;
};

// The mark may stand in either place: here it is Reply's third argument, word 0, and in the later
// scripts its first argument.
TEST_F(OddReplies, EchoMarkInWordZeroIsAccepted) {
    Connect([](const ScriptedSensor::Frame& f) {
        return f[3] == 5 ? ScriptedSensor::Reply(0x1234, {}, 0x00AA) : std::vector<uint8_t>{};
    });
    EXPECT_EQ(protocol::EchoCheck(session()), 1);
    EXPECT_EQ(Text("StatusLine"), "Echo Check - Line Ok!");
}

TEST_F(OddReplies, EchoWithoutMarkIsALineError) {
    Connect([](const ScriptedSensor::Frame& f) {
        // A reply does arrive, so this takes the path for wrong content and not the one for a
        // missing answer.
        return f[3] == 5 ? ScriptedSensor::Reply(0x1234) : std::vector<uint8_t>{};
    });
    EXPECT_EQ(protocol::EchoCheck(session()), 0);
    EXPECT_EQ(Text("StatusLine"), "read error - not sync byte 0xAA!");
}

TEST_F(OddReplies, MeasurementFrameInsteadOfEchoOpensTheDialog) {
    Connect([](const ScriptedSensor::Frame& f) {
        return f[3] == 5 ? ScriptedSensor::Reply(8, {1, 2, 3}) : std::vector<uint8_t>{};
    });
    protocol::ConnectSequence(session());
    // The text of the preceding dummy frame is still there, so the wrong reply leaves no echo
    // error on the status line.
    EXPECT_EQ(Text("StatusLine"), "Writing RS-232 dummy frame ok!");
    EXPECT_TRUE(Shown("ConnectionDialog"));
    EXPECT_EQ(Value("TOGGBTNConnect"), 1);
    EXPECT_TRUE(Dimmed("CBTNAcceptComSetting"));
    EXPECT_TRUE(Dimmed("BTNSend"));
}

TEST_F(OddReplies, OverlongFirmwareTextWithoutZeroByte) {
    Connect([](const ScriptedSensor::Frame& f) -> std::vector<uint8_t> {
        if (f[3] == 5) return ScriptedSensor::Reply(0xAA);
        if (f[3] == 7) {
            std::vector<uint8_t> text(3000, 0x07); // no zero byte, nothing printable
            // The first 8 bytes still name the family, so the sequence goes on to the hardware
            // read despite the rest of the text.
            std::copy_n("K-VOR-MX", 8, text.begin());
            return text;
        }
        // Data word 0 is the family, word 4 the pixel count (0), word 8 the firmware (316) and
        // word 9 the model code (55555).
        if (f[3] == 10) return ScriptedSensor::Reply(10, {1, 0, 0, 0, 0, 0, 0, 0, 316, 55555, 0});
        // Other commands get their own code back without data, so the block reads are answered
        // too.
        return ScriptedSensor::Reply(f[3]);
    });
    protocol::ConnectSequence(session());
    EXPECT_EQ(session().identity.firmwareText.size(), 72u);
    EXPECT_EQ(session().identity.pixelCount, 1024) << "pixel count 0 is taken as 1024";
    EXPECT_EQ(session().identity.evaluationFamily, 0) << "unknown model code: no row";
    EXPECT_EQ(Text("StatusLine").size(), 72u);
}

TEST_F(OddReplies, HardwareReplyWithAnotherCode) {
    Connect([](const ScriptedSensor::Frame& f) -> std::vector<uint8_t> {
        if (f[3] == 5) return ScriptedSensor::Reply(0xAA);
        if (f[3] == 7) return std::vector<uint8_t>(72, 'K');
        // Command 10 is answered with code 11. Data word 4 carries the pixel count 2048, which
        // shows below whether the fields were taken.
        if (f[3] == 10) return ScriptedSensor::Reply(11, {4, 0, 0, 0, 2048});
        return {};
    });
    EXPECT_EQ(protocol::EchoCheck(session()), 1);
    EXPECT_EQ(protocol::ReadHardwareInfo(session()), 0);
    EXPECT_EQ(session().identity.pixelCount, 2048) << "fields are taken before the code is checked";
    EXPECT_EQ(session().identity.evaluationFamily, 0);
}

} // namespace
