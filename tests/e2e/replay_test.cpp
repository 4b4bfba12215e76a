// SPDX-License-Identifier: GPL-3.0-or-later
// A sensor replayed from its trace: identify, get and measure run headless
// with --trace against kvor-sim, then against kvor-sim --replay of that
// trace, both as processes over a real pseudo-terminal; the replayed run
// prints what the traced run printed and puts the same bytes on the line.
#include "support/headless_run.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace {

using namespace kvor;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0, at;
    while ((at = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return lines;
}

// A CSV line without its first column (the seconds, which no two runs share).
std::string WithoutTime(const std::string& line) { return line.substr(line.find(',') + 1); }

// A trace line without its seconds: the bytes and what they are.
std::string WithoutSeconds(const std::string& line) { return line.substr(line.find(' ') + 1); }

std::string Slurp(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// kvor-sim as a process: started with its options, the port it prints.
class Simulator {
  public:
    explicit Simulator(const QStringList& args) {
        process_.start(KVOR_SIM, args);
        if (process_.waitForStarted(5000) && process_.waitForReadyRead(5000))
            port_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    ~Simulator() { stop(); }
    const QString& port() const { return port_; }
    // Ends it as SIGTERM does; what it said on standard error.
    std::string stop() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGTERM);
            process_.waitForFinished(5000);
        }
        err_ += process_.readAllStandardError().toStdString();
        return err_;
    }

  private:
    QProcess process_;
    QString port_;
    std::string err_;
};

struct Outputs {
    test::HeadlessResult identify, get, measure;
};

class Replay : public ::testing::Test {
  protected:
    Outputs RunAll(const QString& port, const QString& trace) {
        const QStringList common = {"--device", port, "--trace", trace};
        Outputs r;
        r.identify = test::RunHeadless(dir.path(), QStringList{"identify"} + common);
        r.get = test::RunHeadless(dir.path(), QStringList{"get"} + common);
        r.measure = test::RunHeadless(dir.path(), QStringList{"measure", "--count", "20"} + common);
        return r;
    }
    QTemporaryDir dir;
};

TEST_F(Replay, TheReplayedSensorPrintsWhatTheTracedOneDid) {
    const QString traced = dir.filePath("traced.txt"), replayed = dir.filePath("replayed.txt");
    Outputs first;
    {
        Simulator sensor({"--model", "10080", "--pixels", "2048"});
        ASSERT_FALSE(sensor.port().isEmpty());
        first = RunAll(sensor.port(), traced);
    }
    for (const auto* r : {&first.identify, &first.get, &first.measure})
        ASSERT_EQ(r->status, 0) << r->err;
    ASSERT_NE(first.identify.out.find("\"modelCode\":10080"), std::string::npos);

    // A sensor of another model on the bench: every reply comes from the trace.
    Simulator sensor({"--model", "80", "--replay", traced});
    ASSERT_FALSE(sensor.port().isEmpty());
    const Outputs second = RunAll(sensor.port(), replayed);
    EXPECT_EQ(second.identify.status, 0) << second.identify.err;
    EXPECT_EQ(second.identify.out, first.identify.out);
    EXPECT_EQ(second.get.status, 0) << second.get.err;
    EXPECT_EQ(second.get.out, first.get.out);
    EXPECT_EQ(second.get.err, first.get.err);
    EXPECT_EQ(second.measure.status, 0) << second.measure.err;
    const auto a = Lines(first.measure.out), b = Lines(second.measure.out);
    ASSERT_EQ(a.size(), 21u) << "a header and 20 measurements";
    ASSERT_EQ(b.size(), a.size()) << second.measure.out;
    EXPECT_EQ(b[0], a[0]);
    for (size_t i = 1; i < a.size(); ++i) EXPECT_EQ(WithoutTime(b[i]), WithoutTime(a[i])) << i;

    // The line carried the same bytes both times, request for request.
    const auto t1 = Lines(Slurp(traced)), t2 = Lines(Slurp(replayed));
    ASSERT_EQ(t2.size(), t1.size());
    for (size_t i = 0; i < t1.size(); ++i)
        EXPECT_EQ(WithoutSeconds(t2[i]), WithoutSeconds(t1[i])) << i;

    // Once the trace is used up, the simulated sensor answers, and says so.
    const test::HeadlessResult again =
        test::RunHeadless(dir.path(), {"identify", "--device", sensor.port()});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("\"modelCode\":80,"), std::string::npos) << again.out;
    const std::string err = sensor.stop();
    const auto requests = std::count_if(t1.begin(), t1.end(), [](const std::string& line) {
        return line.find(" TX ") != std::string::npos;
    });
    EXPECT_EQ(Lines(err).at(0), "kvor-sim: replaying " + std::to_string(requests) +
                                    " requests of " + traced.toStdString());
    EXPECT_NE(err.find("kvor-sim: the trace holds no reply to echo check (command 5, argument 0)"),
              std::string::npos)
        << err;
    EXPECT_EQ(Lines(err).size(), 1u + 6u) << "one line for each of the six requests: " << err;
}

} // namespace
