// SPDX-License-Identifier: GPL-3.0-or-later
// The linearisation file reader, and the table transfer into the X-FLASH of
// the simulated sensor and of a scripted far side.
#include "support/program_fixture.h"
#include "support/scripted_sensor.h"
#include "support/sim_sensor.h"

#include "core/frames.h"
#include "core/linearisation_file.h"
#include "core/live_values.h"
#include "core/sensor_identity.h"
#include "protocol/connection.h"
#include "protocol/identification.h"
#include "protocol/table_write.h"
#include "ui/graph_widget.h"

#include <QTemporaryDir>

#include <algorithm>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;
using kvor::sim::SimConfig;
using Frame = ScriptedSensor::Frame;

// Follows linearisation values from a text file to the sensor. Parameterised cases feed the reader
// good and broken files, and the dialog test checks how values enter the session's table, with
// 32767 added in 16 bits. The write tests press the window's write button with the calibration
// lock open, then compare the simulated flash or the recorded frames with what was loaded. A
// choice queued in popups.files answers the file dialog, so it must be pushed before the button is
// activated. Frames are read as 16-bit words, high byte first, with the command in word 1.
uint16_t Word(const Frame& f, int w) { return uint16_t(f[2 * w] << 8 | f[2 * w + 1]); }

// Binary mode keeps CR LF and the byte order mark as given. The temporary stream closes at the end
// of the statement, so the file is complete when a reader opens it.
void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string Lines(const std::vector<uint16_t>& values) {
    std::string s;
    for (uint16_t v : values) s += std::to_string(v) + "\r\n";
    return s;
}

// Values 0 and 65535 first, then a spread of others.
std::vector<uint16_t> FileValues(int count) {
    std::vector<uint16_t> v(static_cast<size_t>(count));
    // The unsigned product may grow beyond 16 bits and the cast keeps the low ones: i = 2 gives
    // 81006 + 12345 = 93351, stored as 27815. The odd factor keeps the generated values distinct,
    // so an entry in the wrong place shows up.
    for (int i = 0; i < count; ++i) v[size_t(i)] = uint16_t(i * 40503u + 12345u);
    // The two ends of the range replace the first entries, so the count must be at least 2.
    v[0] = 0;
    v[1] = 65535;
    return v;
}

// Gives a frame sent by mistake time to reach the sensor; without the wait, a check that nothing
// was sent could pass too early.
void Settle(link::EventLoop& loop) {
    for (int i = 0; i < 10; ++i) loop.processSystemEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// --- The file reader ---------------------------------------------------------

struct FileCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::string content;
    // 0 for success or a LINFILE_ code; with a code, the values are not looked at.
    int result;
    std::vector<uint16_t> values; // of a count of 4
};

class LinearFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(LinearFile, ReadsFourValues) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("XF-LINEAR.DAT").toStdString();
    WriteFile(file, GetParam().content);
    // The preset shows whether the reader touched the output: after a failure all four entries
    // must still hold it, even if good values came before the bad line.
    uint16_t out[4] = {0xBEEF, 0xBEEF, 0xBEEF, 0xBEEF};
    EXPECT_EQ(ReadLinearisationFile(file, 4, out), GetParam().result);
    const std::vector<uint16_t> expected =
        GetParam().result == 0 ? GetParam().values : std::vector<uint16_t>(4, 0xBEEF);
    EXPECT_EQ(std::vector<uint16_t>(out, out + 4), expected);
}

// Blank lines are skipped, so this fills the reader's limit to the byte without adding a value.
const std::string kCap(size_t(kLinFileMaxBytes), '\n');

// With N for the limit, LastValueAtTheLimit has 6 + (N - 12) + 6 = N bytes up to the end of its
// fourth value, which just fits. In LastValueCutAtTheLimit the value starts at offset N - 2, so
// only its digits "12" lie within the limit, and the reader must refuse it instead of returning
// 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinearFile,
    ::testing::Values(
        FileCase{"Plain", "1\n2\n3\n4\n", 0, {1, 2, 3, 4}},
        FileCase{"CrLfBlanksAndBom",
                 "\xEF\xBB\xBF 0\r\n\r\n\t65535 \r\n\n  007\r\n8",
                 0,
                 {0, 65535, 7, 8}},
        FileCase{"ExtraLinesIgnored", "1\n2\n3\n4\n5\nnot a number\n", 0, {1, 2, 3, 4}},
        FileCase{"TooFew", "1\n2\n3\n", LINFILE_TOO_FEW, {}},
        FileCase{"Empty", "", LINFILE_TOO_FEW, {}},
        FileCase{"Text", "1\n2\nabc\n4\n", LINFILE_BAD_VALUE, {}},
        FileCase{"Negative", "1\n-2\n3\n4\n", LINFILE_BAD_VALUE, {}},
        FileCase{"PlusSign", "1\n+2\n3\n4\n", LINFILE_BAD_VALUE, {}},
        FileCase{"Fraction", "1\n2.5\n3\n4\n", LINFILE_BAD_VALUE, {}},
        FileCase{"AboveSixteenBits", "1\n65536\n3\n4\n", LINFILE_BAD_VALUE, {}},
        FileCase{"Overlong", "1\n99999999999999999999\n3\n4\n", LINFILE_BAD_VALUE, {}},
        FileCase{"TwoOnALine", "1 2\n3\n4\n5\n", LINFILE_BAD_VALUE, {}},
        FileCase{"ValuesBeyondTheLimit", kCap + "1\n2\n3\n4\n", LINFILE_TOO_LARGE, {}},
        // The last value ends right at the limit: complete, the rest unread.
        FileCase{"LastValueAtTheLimit",
                 "1\n2\n3\n" + kCap.substr(12) + "12345\n" + kCap,
                 0,
                 {1, 2, 3, 12345}},
        // The last value runs over the limit: it cannot be trusted.
        FileCase{"LastValueCutAtTheLimit",
                 "1\n2\n3\n" + kCap.substr(8) + "12345\n",
                 LINFILE_TOO_LARGE,
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinearFileMissing, CannotBeOpened) {
    uint16_t out[4] = {};
    EXPECT_EQ(ReadLinearisationFile("/nonexistent/XF-LINEAR.DAT", 4, out), LINFILE_CANNOT_OPEN);
}

// --- The dialog and the table ------------------------------------------------

class LinearTable : public ProgramTest {};

TEST_F(LinearTable, DialogAndBias) {
    session().identity = SensorIdentity{};
    LinearisationTable& table = session().linearisationTable;
    // A marker value that tells entries replaced by a load from those left alone.
    table.fill(0x1234);
    // No choice is queued, which the fixture's dialog treats as cancelled; the result is 1 and the
    // table stays as it was.
    EXPECT_EQ(views().buttons.ReadLinDataFromFile(), 1) << "cancelled";
    ASSERT_EQ(popups.fileRequests.size(), 1u);
    const FileSelectRequest& r = popups.fileRequests[0];
    EXPECT_EQ(r.folder, views().paths.programDir);
    EXPECT_EQ(r.defaultName, "XF-LINEAR.DAT");
    EXPECT_EQ(r.filter, "*.dat");
    EXPECT_EQ(r.title, "K-VOR-MX-Series-Linearisation-File");
    EXPECT_EQ(r.button, BUTTON_LOAD);
    EXPECT_TRUE(r.restrictExtension && r.allowCancel && r.allowMakeDir);
    EXPECT_EQ(table[0], 0x1234);

    // Model 400 reads 1024 values and replaces only those entries.
    session().identity.modelCode = 400;
    const std::vector<uint16_t> values = FileValues(1024);
    WriteFile(path("lin.dat"), Lines(values));
    popups.files.push_back({FILE_EXISTING, path("lin.dat")});
    ASSERT_EQ(views().buttons.ReadLinDataFromFile(), 0);
    // 0 + 32767 stays 32767, while 65535 + 32767 = 98302 wraps to 32766 in 16 bits.
    EXPECT_EQ(table[0], 32767);
    EXPECT_EQ(table[1], 32766);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(table[i], uint16_t(values[size_t(i)] + 32767)) << i;
    EXPECT_EQ(table[1024], 0x1234);
    EXPECT_EQ(table[2047], 0x1234);

    // Any other model needs 2048: the same file is short for it.
    session().identity.modelCode = 80;
    popups.files.push_back({FILE_EXISTING, path("lin.dat")});
    EXPECT_EQ(views().buttons.ReadLinDataFromFile(), LINFILE_TOO_FEW);
    // The failed load leaves the earlier table in place, with no partial overwrite.
    EXPECT_EQ(table[0], 32767);
}

// --- Writing the table into the simulated sensor ------------------------------

struct ModelCase {
    uint16_t modelCode;
    // Eight values go into a frame, so frames is values / 8 and lastProgress, the start of the
    // last group, is values - 8: 1024 gives 128 and 1016.
    int values, frames, lastProgress;
};

// The write button, once the calibration lock is open (a right double
// click on the Calib page's caption).
void WriteTableUnlocked(Widgets& window) {
    window.RightDoubleClick("TEXTcalibrate");
    window.Activate("WriteXFLASH");
}

// Plain TEST_F cases use this fixture too; they have no parameter and must not call GetParam().
class XFlashWrite : public SimSensorTest, public ::testing::WithParamInterface<ModelCase> {
  public:
    GraphWidget* Bar() { return GraphOf("GRAPHBar"); }
    void UnlockAndWriteTable() { WriteTableUnlocked(*this); }

  protected:
    uint32_t SensorFrames() {
        uint32_t n = 0;
        server->withModel([&](kvor::sim::SensorModel& m) { n = m.framesReceived(); });
        return n;
    }
    // Copies the table out of the model, so the comparison can run after withModel has returned.
    std::array<uint16_t, kvor::sim::kFlashWords> Flash() {
        std::array<uint16_t, kvor::sim::kFlashWords> f{};
        server->withModel([&](kvor::sim::SensorModel& m) { f = m.flashTable(); });
        return f;
    }
};

TEST_P(XFlashWrite, WholeTableReachesTheFlash) {
    const ModelCase c = GetParam();
    SimConfig config;
    config.identity.modelCode = c.modelCode;
    config.identity.pixelCount = 2048;
    // Differs from both value counts and from the pixel count, so the bar graph checks can tell
    // which number a coordinate came from.
    config.identity.tableSpan = 1800;
    StartSensor(config);
    protocol::ConnectSequence(session());
    ASSERT_EQ(session().identity.modelCode, c.modelCode);
    // For model 400 the upper half keeps this marker, so a write frame too many would put 0x1234
    // where erased flash is expected.
    session().linearisationTable.fill(0x1234);
    const std::vector<uint16_t> values = FileValues(c.values);
    WriteFile(path("XF-LINEAR.DAT"), Lines(values));
    popups.files.push_back({FILE_EXISTING, path("XF-LINEAR.DAT")});
    // Taken after connecting, so that only the frames of the table write are counted.
    const uint32_t before = SensorFrames();

    UnlockAndWriteTable();

    // The 1 is the erase frame, which gives 129 frames for model 400 and 257 for model 80.
    EXPECT_EQ(SensorFrames() - before, uint32_t(1 + c.frames));
    const auto flash = Flash();
    EXPECT_EQ(flash[0], 32767);
    EXPECT_EQ(flash[1], 32766);
    for (int i = 0; i < c.values; ++i)
        ASSERT_EQ(flash[size_t(i)], uint16_t(values[size_t(i)] + 32767)) << "entry " << i;
    for (size_t i = size_t(c.values); i < flash.size(); ++i)
        ASSERT_EQ(flash[i], 0xFFFF) << "erased, not written: " << i;

    EXPECT_EQ(Text("StatusLine"), "X-FLASH Data successfully written!");
    EXPECT_EQ(Value("NUMMax"), c.lastProgress);
    double lo = 0, hi = 0;
    Bar()->axisRange(GraphWidget::XAxis, &lo, &hi);
    EXPECT_EQ(hi, 2048);
    const auto rects = Bar()->rectangles();
    // One rectangle per write frame. The last is grey and covers the span 1 to 1800; the one
    // before is green and ends at 1016 - 8 = 1008 for model 400. The check is fatal because the
    // list is indexed from its end below.
    ASSERT_EQ(rects.size(), c.frames);
    const QColor grey(160, 160, 160), green(0, 255, 0);
    EXPECT_EQ(rects.back().fill, grey);
    EXPECT_EQ(rects.back().frame, grey);
    EXPECT_EQ(QRectF(QPointF(rects.back().x1, rects.back().y1),
                     QPointF(rects.back().x2, rects.back().y2)),
              QRectF(QPointF(1, 0), QPointF(1800, 1)));
    const auto& beforeLast = rects[rects.size() - 2];
    EXPECT_EQ(beforeLast.fill, green);
    EXPECT_EQ(beforeLast.x2, c.lastProgress - 8);
}

INSTANTIATE_TEST_SUITE_P(Models, XFlashWrite,
                         ::testing::Values(ModelCase{400, 1024, 128, 1016},
                                           ModelCase{80, 2048, 256, 2040}),
                         [](const auto& info) {
                             return "Model" + std::to_string(info.param.modelCode);
                         });

TEST_F(XFlashWrite, ReadButtonOnlyPreparesTheBarGraph) {
    SimConfig config;
    config.identity.tableSpan = 1500;
    StartSensor(config);
    protocol::ConnectSequence(session());
    session().linearisationTable.fill(0x4321);
    // Something has to be on the graph first, or the plot count of 0 below would not prove that
    // the button clears it.
    Bar()->plotRectangle(1, 0, 100, 1, Qt::green, Qt::green);
    const uint32_t before = SensorFrames();

    Activate("ReadXFLASH");
    Settle(loop());

    EXPECT_EQ(SensorFrames(), before);
    EXPECT_EQ(Bar()->plotCount(), 0);
    double lo = 0, hi = 0;
    Bar()->axisRange(GraphWidget::XAxis, &lo, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 1500);
    EXPECT_TRUE(std::all_of(session().linearisationTable.begin(),
                            session().linearisationTable.end(),
                            [](uint16_t v) { return v == 0x4321; }));
}

// No file, or no usable file: nothing is sent, shown or changed.
TEST_F(XFlashWrite, NothingHappensWithoutAReadableFile) {
    StartSensor();
    protocol::ConnectSequence(session());
    // One value short of the 2048 that models other than 400 need.
    WriteFile(path("short.dat"), Lines(FileValues(2047)));
    // Has 2100 good values in all, so only the line with the x can be the reason for refusing it.
    WriteFile(path("bad.dat"), Lines(FileValues(100)) + "x\n" + Lines(FileValues(2000)));
    session().linearisationTable.fill(0x4321);
    const uint32_t before = SensorFrames();
    // Any status text written by the button would replace this marker.
    session().status("marker");

    const std::vector<std::pair<int, std::string>> choices = {{FILE_CANCELLED, ""},
                                                              {FILE_EXISTING, path("short.dat")},
                                                              {FILE_EXISTING, path("bad.dat")},
                                                              {FILE_EXISTING, path("missing.dat")}};
    // With the lock closed, the lock and not the file could be what stops the write.
    RightDoubleClick("TEXTcalibrate"); // the calibration lock opened
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.second);
        popups.files.push_back(choice);
        Activate("WriteXFLASH");
        Settle(loop());
        EXPECT_EQ(SensorFrames(), before);
        EXPECT_EQ(Text("StatusLine"), "marker");
        EXPECT_TRUE(std::all_of(session().linearisationTable.begin(),
                                session().linearisationTable.end(),
                                [](uint16_t v) { return v == 0x4321; }));
    }
    // Each press got as far as the file dialog, so the unchanged state comes from the choice made
    // there.
    EXPECT_EQ(popups.fileRequests.size(), choices.size());
}

// --- The frames on the line -----------------------------------------------------

// Acknowledges like the sensor: reply data word 0 the offset, word 1 the page.
std::vector<uint8_t> Acknowledge(const Frame& f) {
    // The command word comes back as the reply's code, so erase and write frames are both
    // acknowledged by this one function.
    return ScriptedSensor::Reply(Word(f, 1), {0, Word(f, 2), Word(f, 3)});
}

class XFlashFrames : public ProgramTest {
  protected:
    void Open(const ScriptedSensor& sensor) { ASSERT_NO_FATAL_FAILURE(OpenPortOn(sensor.path())); }
    void UnlockAndWriteTable() { WriteTableUnlocked(*this); }
};

TEST_F(XFlashFrames, EraseThenEightWordsPerFrame) {
    ScriptedSensor sensor(Acknowledge);
    ASSERT_NO_FATAL_FAILURE(Open(sensor));
    // No connect sequence runs here, so the span that the sensor would report is set by hand.
    session().identity.tableSpan = 2048;
    WriteFile(path("XF-LINEAR.DAT"), Lines(FileValues(2048)));
    popups.files.push_back({FILE_EXISTING, path("XF-LINEAR.DAT")});

    UnlockAndWriteTable();

    const std::vector<Frame> frames = sensor.frames();
    // One erase frame and 2048 / 8 = 256 write frames.
    ASSERT_EQ(frames.size(), 257u);
    // Word 0 is 85 in every frame; the command in word 1 is 101 for the erase and 102 for a write.
    EXPECT_EQ(Word(frames[0], 0), 85);
    EXPECT_EQ(Word(frames[0], 1), 101);
    EXPECT_EQ(Word(frames[0], 2), 0);
    for (int w = 3; w < 18; ++w) EXPECT_EQ(Word(frames[0], w), 0xAA) << "erase word " << w;

    // Frame j writes page 2 + j / 32 at offset 8 * (j % 32); data words 9..14
    // still hold the erase frame's 0xAA.
    int wrong = 0;
    for (int j = 0; j < 256; ++j) {
        const Frame& f = frames[size_t(1 + j)];
        // For j = 37 this gives page 3, offset 40 and first table entry 256 + 40 = 296.
        const int page = 2 + j / 32, offset = 8 * (j % 32), first = (page - 2) * 256 + offset;
        bool ok =
            Word(f, 0) == 85 && Word(f, 1) == 102 && Word(f, 2) == offset && Word(f, 3) == page;
        for (int k = 0; k < 8; ++k)
            ok = ok && Word(f, 4 + k) == session().linearisationTable[first + k];
        for (int w = 12; w < 18; ++w) ok = ok && Word(f, w) == 0xAA;
        // Reports the first four wrong frames only, while the count goes on, so one systematic
        // error does not flood the output.
        if (!ok && ++wrong < 5) ADD_FAILURE() << "write frame " << j;
    }
    EXPECT_EQ(wrong, 0);

    // Write frame 32 is the first on the second page; index 0 is the erase, hence the 1. Its words
    // come from table entry 256 on.
    const Frame& page3 = frames[1 + 32];
    EXPECT_EQ(Word(page3, 2), 0);
    EXPECT_EQ(Word(page3, 3), 3);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(Word(page3, 4 + k), session().linearisationTable[256 + k]);
    EXPECT_EQ(Text("StatusLine"), "X-FLASH Data successfully written!");
}

// Each acknowledged frame names its page on the status line.
TEST_F(XFlashFrames, PageTextFollowsTheAcknowledgedPage) {
    ScriptedSensor sensor(Acknowledge);
    ASSERT_NO_FATAL_FAILURE(Open(sensor));
    for (int page = 2; page <= 9; ++page) {
        // Calls the single write directly, without file or erase. Offset 8 makes the progress
        // differ from the page start: page 9 gives 7 * 256 + 8 = 1800.
        protocol::WriteXFLASH(session(), 8, page);
        EXPECT_EQ(Text("StatusLine"), "X-FLASH-write OK: PAGE" + std::to_string(page) + " ...");
        EXPECT_EQ(Value("NUMMax"), (page - 2) * 256 + 8);
    }
}

} // namespace
