// SPDX-License-Identifier: GPL-3.0-or-later
// Recording series on the virtual clock: polled samples at their increment,
// triggered samples as the sensor sends them, the time-out, the file.
#include "support/session_fixture.h"

#include "core/frames.h"
#include "core/recorder_file.h"
#include "protocol/recording.h"
#include "protocol/transfer.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace kvor;
using namespace kvor::core;

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    std::string text = all.str(), line;
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

class Recording : public SessionTest {
  protected:
    protocol::RecordingSetup Setup(int mode, double increment, int samples) {
        return {mode, increment, samples, dir.filePath("RECORD.DAT").toStdString()};
    }
    QTemporaryDir dir;
};

TEST_F(Recording, PolledSeriesTakesItsSamplesAtTheIncrement) {
    StartSensor();
    const protocol::RecordingSetup setup = Setup(0, 0.25, 4);
    protocol::Record(session, setup);

    const std::vector<std::string> lines = Lines(setup.path);
    ASSERT_EQ(lines.size(), 7u + 4u);
    EXPECT_EQ(lines[2], "Time-Increment[s]:\t0.250000");
    EXPECT_EQ(lines[3], "Number of Samples:\t4");
    EXPECT_EQ(lines[6], "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[\xB5m]");
    const std::vector<uint16_t> sent = Commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), CMD_RECORDER), 4);
    // Four increments of 0.25 s, the first one counted from the start.
    EXPECT_NEAR(clock.timer(), 1.0, 0.02);
    EXPECT_EQ(screen.samples, 4);
    EXPECT_EQ(screen.lastStatus(), "Data-Recorder completed successfully!");
    EXPECT_EQ(session.runState(), RUN_COMPLETED);
}

// The increment is the series' period: sample k is asked for at k times the
// increment however long each reply takes, so the lateness of one sample
// never adds up. A sample that comes late is taken at once, and the series
// catches up with its schedule.
TEST_F(Recording, PolledSamplesKeepToTheirScheduleAndCatchUpAfterALateReply) {
    std::vector<double> asked;
    StartScripted([&](const sim::Frame& f) {
        if (Code(f) != CMD_RECORDER) return std::vector<sim::Output>{Reply(Code(f))};
        asked.push_back(clock.timer());
        const double delay = asked.size() == 10 ? 0.025 : 0.004; // the 10th is late
        return std::vector<sim::Output>{Reply(CMD_RECORDER, {}, delay)};
    });
    const double t0 = clock.timer();
    const protocol::RecordingSetup setup = Setup(0, 0.01, 500);
    protocol::Record(session, setup);

    ASSERT_EQ(asked.size(), 500u);
    EXPECT_EQ(Lines(setup.path).size(), 7u + 500u);
    // Each sample at its point of the schedule, or at once when the previous
    // reply came after that point (samples 11 to 13).
    int overdue = 0;
    for (size_t k = 0; k < asked.size(); ++k) {
        SCOPED_TRACE("sample " + std::to_string(k + 1));
        const double due = t0 + double(k + 1) * 0.01;
        const double previousReply = k == 0 ? t0 : asked[k - 1] + (k == 10 ? 0.025 : 0.004);
        EXPECT_NEAR(asked[k], std::max(due, previousReply), 0.0002);
        overdue += previousReply > due;
    }
    EXPECT_EQ(overdue, 3);
    EXPECT_NEAR((asked.back() - asked.front()) / 499.0, 0.01, 0.01 * 0.002);
}

// In mode 1 the sensor sends a frame on each external trigger; the PC only
// listens, and the header says 0 and 32000.
TEST_F(Recording, TriggeredSeriesTakesWhatTheSensorSends) {
    sim::SimConfig config;
    config.triggerHz = 20;
    StartSensor(config);
    line->withModel([](sim::SensorModel& m) {
        sim::ParaBlock p1 = m.block(sim::Memory::Ram, 1);
        p1[sim::para1::Rs232Mode] = 1;
        m.setBlock(sim::Memory::Ram, 1, p1);
    });
    const protocol::RecordingSetup setup = Setup(1, 5.0, 3);
    clock.at(clock.timer() + 1.0, [&] { session.setRunState(RUN_STOPPED); });
    protocol::Record(session, setup);

    const std::vector<std::string> lines = Lines(setup.path);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[2], "Time-Increment[s]:\t0.000000");
    EXPECT_EQ(lines[3], "Number of Samples:\t32000");
    EXPECT_TRUE(Commands().empty()) << "nothing is asked for";
    EXPECT_NEAR(double(lines.size() - 7), 20.0, 2.0);
    EXPECT_EQ(screen.lastStatus(), "Data-Recorder stopped!");
}

// Lines 3 and 4 hold the page's increment and number of samples, except
// for a triggered series; line 7 names the columns by mode.
TEST_F(Recording, HeaderByMode) {
    const struct {
        int mode;
        const char *increment, *samples, *columns;
    } cases[] = {
        {0, "0.250000", "4", "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[\xB5m]"},
        {1, "0.000000", "32000", "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES\tM-VAL[\xB5m]"},
        {2, "0.250000", "4", "M-VALUE\tE-LEFT\tE-RIGHT\tEDGES"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const protocol::RecordingSetup setup = Setup(c.mode, 0.25, 4);
        QFile::remove(QString::fromStdString(setup.path));
        ASSERT_TRUE(protocol::WriteRecorderHeader(session, setup));
        const std::vector<std::string> lines = Lines(setup.path);
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[2], std::string("Time-Increment[s]:\t") + c.increment);
        EXPECT_EQ(lines[3], std::string("Number of Samples:\t") + c.samples);
        EXPECT_EQ(lines[6], c.columns);
    }
}

// A GET pressed while a polled sample is on its way takes the line for its
// own exchange; the series asks for that sample again at once and loses
// none.
TEST_F(Recording, NestedExchangeDuringASampleRequestCostsNoSample) {
    sim::SimConfig config;
    config.lineSpeed = true;
    StartSensor(config);
    double getEnded = -1;
    std::function<void()> pressInTheWait = [&] {
        const std::vector<uint16_t> sent = Commands();
        if (std::count(sent.begin(), sent.end(), CMD_RECORDER) == 3 && session.channel.waiting()) {
            protocol::GetBothBlocks(session, TARGET_RAM);
            getEnded = clock.timer();
            return;
        }
        clock.after(0.001, pressInTheWait);
    };
    clock.after(0.001, pressInTheWait);
    const protocol::RecordingSetup setup = Setup(0, 0.5, 6);
    protocol::Record(session, setup);

    ASSERT_GT(getEnded, 0);
    EXPECT_EQ(Lines(setup.path).size(), 7u + 6u);
    EXPECT_EQ(screen.lastStatus(), "Data-Recorder completed successfully!");
    EXPECT_FALSE(screen.called("status Timeout-RS-232..."));
    // The request the GET interrupted goes again right after it: 7 requests,
    // and the fourth leaves with the end of the GET, not at its step.
    const std::vector<uint16_t> sent = Commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), CMD_RECORDER), 7);
    EXPECT_LT(getEnded, 1.9);
    EXPECT_LT(clock.timer(), 3.0 + 0.1) << "six samples in six steps";
}

TEST_F(Recording, SilentSensorEndsTheSeriesAsTimeOutKeepingItsSamples) {
    sim::SimConfig config;
    config.faults.silentAfter = 2;
    StartSensor(config);
    const protocol::RecordingSetup setup = Setup(0, 0.1, 10);
    protocol::Record(session, setup);
    EXPECT_EQ(Lines(setup.path).size(), 7u + 2u);
    EXPECT_TRUE(screen.called("status Timeout RS232-Line!"));
    EXPECT_EQ(screen.lastStatus(), "Data-Recorder error - rs232 timeout!");
    EXPECT_EQ(session.runState(), RUN_TIMEOUT);
}

TEST_F(Recording, FileThatCannotBeWrittenEndsTheSeriesAtOnce) {
    StartSensor();
    protocol::RecordingSetup setup = Setup(0, 0.1, 10);
    setup.path = dir.filePath("no-such-folder/RECORD.DAT").toStdString();
    protocol::Record(session, setup);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(screen.lastStatus(), protocol::kRecorderFileErrorText);
}

// A sensor that answers with garbage gives no samples: the series ends in
// its time-out instead of waiting forever.
TEST_F(Recording, GarbageRepliesEndTheSeriesAsTimeOut) {
    StartScripted([](const sim::Frame&) {
        sim::Output out;
        out.bytes.assign(36, 0x5A);
        return std::vector<sim::Output>{out};
    });
    const protocol::RecordingSetup setup = Setup(0, 0.1, 5);
    clock.at(60.0, [&] { session.setRunState(RUN_STOPPED); }); // never reached with the mend
    protocol::Record(session, setup);
    EXPECT_EQ(session.runState(), RUN_TIMEOUT);
    EXPECT_EQ(screen.lastStatus(), "Data-Recorder error - rs232 timeout!");
    EXPECT_EQ(Lines(setup.path).size(), 7u);
}

// A file that fails while the series runs (a full disk) ends the series as
// stopped: a SEND afterwards must not ask a loop that is not there for a
// measurement.
TEST_F(Recording, FailingFileEndsTheSeriesStopped) {
    StartSensor();
    protocol::RecordingSetup setup = Setup(0, 0.1, 10);
    setup.path = "/dev/full";
    protocol::Record(session, setup);
    EXPECT_EQ(screen.lastStatus(), protocol::kRecorderFileErrorText);
    EXPECT_EQ(session.runState(), RUN_STOPPED);
    protocol::SendBothBlocks(session, TARGET_RAM);
    EXPECT_NE(session.channel.replyKind, REPLY_MEASUREMENT);
}

} // namespace
