// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_fixture.h"
#include "support/sim_sensor.h"

#include "core/live_values.h"
#include "core/parameter_sets.h"
#include "protocol/identification.h"
#include "protocol/recording.h"
#include "views/recorder_page.h"

#include <QTest>
#include <QTimer>

#include <fstream>
#include <sstream>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;

// Reads the file in binary so that the CRLF pairs arrive unchanged, then cuts the text at each
// pair. Text after the last CRLF is dropped, so a count of lines is a count of finished lines. A
// file that cannot be opened gives an empty vector.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::vector<std::string> lines;
    std::string text = s.str(), line;
    size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class Recorder : public SimSensorTest {
  protected:
    // The sensor is identified before the recorder controls are filled, and both panels are shown
    // before a test clicks on them.
    void Start(int mode, double increment, int samples) {
        StartSensor();
        protocol::ConnectSequence(session());
        Put("DROPrs232mode", mode);
        Put("NUMinctime", increment);
        Put("NUMsample", samples);
        ShowPanel("MainPanel");
        ShowPanel("RecorderPage");
    }
    // The click runs its handler before it returns, so a test can read the file on the next line.
    // Whatever has to happen during the recording must be queued beforehand.
    void ClickStart() { QTest::mouseClick(Find("CBTNStartRecord"), Qt::LeftButton); }
};

TEST_F(Recorder, PolledSeriesWritesHeaderAndSamples) {
    Start(0, 0.01, 5);
    ClickStart();
    const auto lines = Lines(views().paths.recorderFile);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0].rfind("Date:\t", 0), 0u);
    EXPECT_EQ(lines[1].rfind("Time:\t", 0), 0u);
    EXPECT_EQ(lines[2], "Time-Increment[s]:\t0.010000");
    EXPECT_EQ(lines[3], "Number of Samples:\t5");
    // The micro sign is expected as the single byte 0xB5, not as a UTF-8 pair. The m after it is
    // no hex digit and so ends the escape.
    EXPECT_EQ(lines[4], "Offset-Value [\xB5m]:\t32767");
    EXPECT_EQ(lines[5], "Slope-Value [\xB5m/pixel]:\t1.000000");
    EXPECT_EQ(lines[6], "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[\xB5m]");
    int meas, left, right, edges, um;
    // Fatal on purpose: with fewer than five conversions some of the integers would be read
    // uninitialised below.
    ASSERT_EQ(
        std::sscanf(lines[11].c_str(), "%d\t%d\t%d\t%d\t%d", &meas, &left, &right, &edges, &um), 5);
    // The last line written must hold the same measurement that the session still shows as live.
    EXPECT_EQ(meas, session().live.measValue);
    EXPECT_EQ(Value("NUMcounter"), 5);
    EXPECT_EQ(Text("TEXTrecstatus"), "DATA-RECORDER COMPLETED!");
    EXPECT_EQ(Text("StatusLine"), "Data-Recorder completed successfully!");
    EXPECT_FALSE(Dimmed("BTNRun"));
    EXPECT_FALSE(Dimmed("CBTNStartRecord"));
}

TEST_F(Recorder, ZeroSamplesComplete) {
    Start(0, 1.0, 0);
    ClickStart();
    EXPECT_EQ(Lines(views().paths.recorderFile).size(), 7u) << "the header only";
    Put("NUMinctime", 0.0);
    ClickStart(); // overwrite: yes
    // Seven header lines plus one sample. The old file is replaced: appending would have given 7 +
    // 8 = 15 lines.
    EXPECT_EQ(Lines(views().paths.recorderFile).size(), 8u)
        << "one sample before the count is checked";
}

TEST_F(Recorder, RefusedOverwriteChangesNothing) {
    Start(0, 0.01, 1);
    { std::ofstream(views().paths.recorderFile) << "keep me"; }
    // The refusal is queued first, because the question comes up and is answered inside the click.
    popups.answers.push_back(false);
    ClickStart();
    ASSERT_EQ(popups.questions.size(), 1u);
    EXPECT_EQ(popups.questions[0].title, "ATTENTION !");
    EXPECT_EQ(popups.questions[0].text, "File already exist - overwrite ?");
    std::ifstream f(views().paths.recorderFile);
    std::string content;
    std::getline(f, content);
    EXPECT_EQ(content, "keep me");
}

TEST_F(Recorder, TriggeredSeriesStopsOnRequest) {
    Start(1, 5.0, 7);
    // Armed before the click, which returns only once the series has been stopped.
    QTimer::singleShot(300, [this] { Click("PICBTNStopRecord"); });
    ClickStart();
    const auto lines = Lines(views().paths.recorderFile);
    // How many triggered samples arrive in 300 ms is not fixed, so only the seven header lines are
    // required.
    ASSERT_GE(lines.size(), 7u);
    // Mode 1 does not use the entered increment of 5.0 and count of 7: the header carries 0 and
    // 32000 instead.
    EXPECT_EQ(lines[2], "Time-Increment[s]:\t0.000000");
    EXPECT_EQ(lines[3], "Number of Samples:\t32000");
    EXPECT_EQ(Text("TEXTrecstatus"), "DATA-RECORDER STOPPED!");
    EXPECT_EQ(Background("TEXTrecstatus"), 0xFF0000u);
    EXPECT_EQ(Text("StatusLine"), "Data-Recorder stopped!");
}

TEST_F(Recorder, UnwritableFileIsReportedNotRecorded) {
    Start(0, 0.01, 3);
    // The folder does not exist, so the file cannot be created.
    views().paths.recorderFile = path("missing-folder/RECORD.DAT");
    ClickStart();
    EXPECT_EQ(Text("StatusLine"), protocol::kRecorderFileErrorText);
    EXPECT_FALSE(Dimmed("BTNRun"));
}

TEST_F(ProgramTest, RecordDurationSplitsSeconds) {
    program->SetDefaults();
    // 90061 = 86400 + 3600 + 60 + 1, which puts a one in each of the four fields.
    views().recordDuration(90061);
    EXPECT_EQ(Value("NUMdays"), 1);
    EXPECT_EQ(Value("NUMhours"), 1);
    EXPECT_EQ(Value("NUMminutes"), 1);
    EXPECT_EQ(Value("NUMseconds"), 1);
}

TEST_F(ProgramTest, ModeDropDownDimsThePage) {
    program->SetDefaults();
    session().params.std0.word[word::TriggerMode] = 2;
    session().identity.evaluationFamily = 1;
    // Mode 0 comes last, after both controls were dimmed, so it also shows that the dimming is
    // taken back. Outside mode 1 the trigger drop-down is expected at 2, the value stored above.
    for (auto [mode, inputsDimmed, startDimmed, trigger] :
         {std::tuple{1, true, false, 1}, {2, true, true, 2}, {0, false, false, 2}}) {
        Enter("DROPrs232mode", mode);
        EXPECT_EQ(Dimmed("NUMsample"), inputsDimmed) << mode;
        EXPECT_EQ(Dimmed("CBTNStartRecord"), startDimmed) << mode;
        EXPECT_EQ(Value("DROPtrigmode"), trigger) << mode;
    }
}

TEST_F(ProgramTest, ExpectedDurationAndTheServiceIncrement) {
    program->SetDefaults();
    views().recorder.setServiceIncrement(4711);
    Put("NUMinctime", 60.0);
    Enter("NUMsample", 100);
    // 100 samples at 60 s are 6000 s, that is 1 h 40 min.
    EXPECT_EQ(Value("NUMhours"), 1);
    EXPECT_EQ(Value("NUMminutes"), 40);
    EXPECT_FALSE(Shown("WriteXFLASH"));
    // Entering the number set as service increment brings up the button that stayed hidden at 60.
    Enter("NUMinctime", 4711.0);
    EXPECT_TRUE(Shown("WriteXFLASH"));
    EXPECT_FALSE(Dimmed("NUMslope"));
}

} // namespace
