// SPDX-License-Identifier: GPL-3.0-or-later
// The headless commands as a script runs them: the real program as a process
// with no display at all, against the simulated sensor on a pseudo-terminal.
// Standard output, the files, the trace and the exit status.
#include "support/headless_run.h"
#include "support/pty_pair.h"
#include "support/sim_sensor.h"

#include "core/frames.h"
#include "core/live_values.h"
#include "core/recorder_file.h"
#include "protocol/identification.h"
#include "sim/pty_server.h"
#include "sim/sensor_model.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/resource.h>

namespace {

using namespace kvor;

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> Split(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    size_t start = 0, at;
    while ((at = text.find(end, start)) != std::string::npos) {
        lines.push_back(text.substr(start, at - start));
        start = at + end.size();
    }
    return lines;
}

using Result = test::HeadlessResult;

class Headless : public ::testing::Test {
  protected:
    void StartSensor(const sim::SimConfig& config = {}) {
        sensor = std::make_unique<sim::PtyServer>(config);
        std::string error;
        ASSERT_TRUE(sensor->start(&error)) << error;
    }
    void TearDown() override {
        if (sensor) sensor->stop();
    }
    // The program with the command and the sensor's device, in a folder of
    // its own, with no display in its environment.
    Result Run(QStringList args, bool withDevice = true) {
        if (withDevice) args << "--device" << QString::fromStdString(sensor->slavePath());
        return test::RunHeadless(dir.path(), args);
    }
    std::string File(const char* name) const { return dir.filePath(name).toStdString(); }
    sim::ParaBlock Block(sim::Memory memory, int index) {
        sim::ParaBlock b{};
        sensor->withModel([&](sim::SensorModel& m) { b = m.block(memory, index); });
        return b;
    }

    QTemporaryDir dir;
    std::unique_ptr<sim::PtyServer> sensor;
};

TEST_F(Headless, IdentifyPrintsOneJsonObject) {
    struct Case {
        uint16_t model;
        const char* fields;
    } const cases[] = {
        {80,
         R"("hardwareFamily":1,"evaluationFamily":1,"modelCode":80,"sensor":"K-VOR-MX-80","pixelCount":1024,"firmwareVersion":316,"videoResolution":1024})"},
        {30070,
         R"("hardwareFamily":4,"evaluationFamily":3,"modelCode":30070,"sensor":"K-VOR-MX-70-RA-CL","pixelCount":512,"firmwareVersion":316,"videoResolution":1024})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        StartSensor(ModelConfig(c.model));
        const Result r = Run({"identify"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("{\"firmware\":\"K-VOR-MX", 0), 0u) << r.out;
        EXPECT_NE(r.out.find(c.fields), std::string::npos) << r.out;
        EXPECT_EQ(r.out.back(), '\n');
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
        EXPECT_EQ(r.err, "");
        sensor->stop();
    }
}

// get, then send of that file, brings both blocks back into the sensor, for
// the standard and the CL layout, RAM and EEPROM.
TEST_F(Headless, GetThenSendRoundTripsBothBlocks) {
    for (const uint16_t model : {80, 20165}) {
        for (const bool eeprom : {false, true}) {
            SCOPED_TRACE(std::to_string(model) + (eeprom ? " EEPROM" : " RAM"));
            sim::SimConfig config = ModelConfig(model);
            config.identity.pixelCount = 2048; // the default blocks fit the line
            StartSensor(config);
            const sim::Memory memory = eeprom ? sim::Memory::Eeprom : sim::Memory::Ram;
            const sim::ParaBlock para0 = Block(memory, 0), para1 = Block(memory, 1);
            const QString where = eeprom ? "eeprom" : "ram";
            const Result got = Run({"get", "--from", where, "-o", "sensor.ini"});
            ASSERT_EQ(got.status, 0) << got.err;
            EXPECT_EQ(got.out, "");
            const std::string ini = Slurp(File("sensor.ini"));
            EXPECT_NE(ini.find(model > 20000 ? "[PARA0-CL]" : "[PARA0]"), std::string::npos);
            // The same file on standard output.
            EXPECT_EQ(Run({"get", "--from", where}).out, ini);

            sensor->withModel([&](sim::SensorModel& m) {
                m.setBlock(memory, 0, sim::ParaBlock{});
                m.setBlock(memory, 1, sim::ParaBlock{});
            });
            const Result sent = Run({"send", "sensor.ini", "--to", where});
            EXPECT_EQ(sent.status, 0) << sent.err;
            EXPECT_EQ(sent.err, "") << "nothing was corrected";
            EXPECT_EQ(Block(memory, 0), para0);
            EXPECT_EQ(Block(memory, 1), para1);
            sensor->stop();
        }
    }
}

// The limits apply to a file's values before they go out, and standard
// error says what changed.
TEST_F(Headless, SendCorrectsOutOfRangeValuesAndSaysSo) {
    StartSensor(ModelConfig(80));
    ASSERT_EQ(Run({"get", "-o", "sensor.ini"}).status, 0);
    std::string ini = Slurp(File("sensor.ini"));
    const std::regex evalEnd("Eval-End = [0-9]+");
    ini = std::regex_replace(ini, evalEnd, "Eval-End = 0");
    std::ofstream(File("sensor.ini"), std::ios::binary) << ini;

    const Result r = Run({"send", "sensor.ini"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "kvor-mx-reruz send: PARA0 Eval-End 0 corrected to 256\n");
    EXPECT_EQ(Block(sim::Memory::Ram, 0)[sim::para0::EvalEnd], 256);
}

// The report names each number as the file holds it: the low bits an item
// keeps of a number too large for it, and the limits after that. --strict
// sends nothing when anything would change.
TEST_F(Headless, SendNamesTheFilesNumbersAndStrictSendsNothing) {
    StartSensor(ModelConfig(80));
    ASSERT_EQ(Run({"get", "-o", "sensor.ini"}).status, 0);
    std::string ini = Slurp(File("sensor.ini"));
    ini = std::regex_replace(ini, std::regex("Power = [0-9]+"), "Power = 99999");
    ini = std::regex_replace(ini, std::regex("Eval-End = [0-9]+"), "Eval-End = 0");
    ini = std::regex_replace(ini, std::regex("um-Offset = -?[0-9]+"), "um-Offset = 5000000000");
    std::ofstream(File("sensor.ini"), std::ios::binary) << ini;
    const std::string changes =
        "kvor-mx-reruz send: PARA0 Power 99999 read as 34463, corrected to 500\n"
        "kvor-mx-reruz send: PARA0 Eval-End 0 corrected to 256\n"
        "kvor-mx-reruz send: PARA1 um-Offset 5000000000 read as 705032704\n";
    const sim::ParaBlock before = Block(sim::Memory::Ram, 0);

    const Result strict = Run({"send", "sensor.ini", "--strict"});
    EXPECT_EQ(strict.status, 5);
    EXPECT_EQ(strict.err, changes + "kvor-mx-reruz send: sensor.ini: 3 values not as written in "
                                    "the file; nothing sent (--strict)\n");
    EXPECT_EQ(Block(sim::Memory::Ram, 0), before) << "nothing sent";

    const Result r = Run({"send", "sensor.ini"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, changes);
    EXPECT_EQ(Block(sim::Memory::Ram, 0)[sim::para0::Power], 500);
    EXPECT_EQ(Run({"send", "sensor.ini", "-q"}).err, "");
}

// A flash file with more values than the model takes says how many it
// leaves out.
TEST_F(Headless, FlashSaysHowManyValuesItIgnores) {
    StartSensor(ModelConfig(80));
    std::ofstream table(File("long.txt"));
    for (int i = 0; i < 2076; ++i) table << i << "\n";
    table << "\n";
    table.close();
    const Result r = Run({"flash", "long.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "kvor-mx-reruz flash: long.txt: this sensor takes 2048 values; the 28 lines "
                     "after them are ignored\n");
}

// A sensor whose device vanishes while it is measured: the command says so
// at once (not as a time-out) and ends as the sensor's failure.
TEST_F(Headless, ALostPortIsReportedAsLost) {
    StartSensor();
    auto p = test::StartHeadless(dir.path(), {"measure", "--count", "1000000", "--device",
                                              QString::fromStdString(sensor->slavePath())});
    ASSERT_TRUE(p->waitForReadyRead(20000));
    sensor->stop(); // unplugged
    const Result r = test::FinishHeadless(*p);
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find(": RS232-Port lost - device removed!\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Timeout"), std::string::npos) << r.err;
}

// A trace the command cannot write (here: beyond the largest file the
// process may write) fails the command, however well the rest went.
TEST_F(Headless, ATraceThatCannotBeWrittenIsAFailure) {
    StartSensor();
    const Result r = test::RunHeadless(dir.path(),
                                       {"identify", "--trace", "trace.txt", "--device",
                                        QString::fromStdString(sensor->slavePath())},
                                       [] {
                                           ::signal(SIGXFSZ, SIG_IGN); // the write fails instead
                                           const rlimit limit{100, 100};
                                           ::setrlimit(RLIMIT_FSIZE, &limit);
                                       });
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_EQ(r.err,
              "kvor-mx-reruz identify: cannot write the trace file trace.txt: File too large\n");
}

// One device, one user, whatever its name: while one command measures on
// the device, another is refused by the device's own name and by a link to
// it (as /dev/serial/by-id has), also for root; the first goes on unharmed.
TEST_F(Headless, ADeviceInUseIsRefusedByEveryName) {
    StartSensor();
    const QString device = QString::fromStdString(sensor->slavePath());
    const QString alias = dir.filePath("by-id-sensor");
    ASSERT_TRUE(QFile::link(device, alias));
    auto first =
        test::StartHeadless(dir.path(), {"measure", "--count", "1000000", "--device", device});
    ASSERT_TRUE(first->waitForReadyRead(20000));
    for (const QString& name : {alias, device}) {
        SCOPED_TRACE(name.toStdString());
        const Result second = Run({"get", "--device", name}, false);
        EXPECT_EQ(second.status, 3) << second.err;
        EXPECT_NE(second.err.find("in use by another program"), std::string::npos) << second.err;
    }
    ASSERT_EQ(first->state(), QProcess::Running);
    ::kill(pid_t(first->processId()), SIGINT);
    const Result r = test::FinishHeadless(*first);
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_TRUE(std::regex_match(
        r.err,
        std::regex("kvor-mx-reruz measure: interrupted by SIGINT after [0-9]+ measurements\n")))
        << "no measurement failed: " << r.err;
}

// SIGINT, SIGTERM and SIGHUP end a command cleanly: the exchange in flight is
// abandoned, nothing further goes to the sensor, the temporaries go, and one
// line says what was interrupted; the exit status is 128 + the signal.
TEST_F(Headless, SignalsEndCommandsCleanly) {
    struct Case {
        const char* name;
        QStringList args;
        int signal;
        const char* says;
    };
    const Case cases[] = {
        {"record",
         {"record", "--samples", "32000", "--increment", "0.01", "-o", "r.dat"},
         SIGINT,
         R"(kvor-mx-reruz record: interrupted by SIGINT after [1-9][0-9]* samples; r\.dat not written)"},
        {"flash",
         {"flash", "table.txt"},
         SIGTERM,
         R"(kvor-mx-reruz flash: interrupted by SIGTERM: the sensor's linearisation table is incomplete \(([1-9][0-9]*) of 256 frames written\); write it again)"},
        {"measure",
         {"measure", "--count", "1000000"},
         SIGHUP,
         R"(kvor-mx-reruz measure: interrupted by SIGHUP after [1-9][0-9]* measurements)"},
    };
    std::ofstream table(File("table.txt"));
    for (int i = 0; i < 2048; ++i) table << (i * 7) % 65536 << "\n";
    table.close();
    // What a recording killed before left behind; its process is gone.
    const std::string stale = File(".r.dat.tmp4194303-0");
    std::ofstream(stale) << "Date:\t...\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimConfig config = ModelConfig(80);
        config.lineSpeed = true; // a flash of 256 frames takes seconds
        StartSensor(config);
        auto p = test::StartHeadless(
            dir.path(), QStringList(c.args)
                            << "--device" << QString::fromStdString(sensor->slavePath()));
        QTest::qWait(1500);
        ASSERT_EQ(p->state(), QProcess::Running) << p->readAllStandardError().toStdString();
        ::kill(pid_t(p->processId()), c.signal);
        const Result r = test::FinishHeadless(*p);
        EXPECT_EQ(r.status, 128 + c.signal) << r.err;
        std::smatch m;
        const std::string err = r.err.substr(0, r.err.find('\n'));
        EXPECT_TRUE(std::regex_match(err, m, std::regex(c.says))) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Nothing goes to the sensor after the end (a frame written before
        // it may still be on the paced line for a few milliseconds).
        QTest::qWait(100);
        int frames = 0, later = 0;
        sensor->withModel([&](sim::SensorModel& model) { frames = int(model.framesReceived()); });
        QTest::qWait(300);
        sensor->withModel([&](sim::SensorModel& model) { later = int(model.framesReceived()); });
        EXPECT_EQ(later, frames);
        if (std::string(c.name) == "flash") {
            // The frames said to be written are in the sensor's table, and
            // at most the one in flight besides.
            const int written = std::stoi(m[1]);
            std::array<uint16_t, sim::kFlashWords> flash{};
            sensor->withModel([&](sim::SensorModel& model) { flash = model.flashTable(); });
            int same = 0;
            while (same < 2048 && flash[size_t(same)] == uint16_t(same * 7 + 32767)) ++same;
            EXPECT_GE(same, 8 * written);
            EXPECT_LE(same, 8 * (written + 1));
        }
        sensor->stop();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("r.dat")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(stale)));
    EXPECT_TRUE(QDir(dir.path()).entryList({".r.dat*"}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST_F(Headless, MeasureAndVideoPrintOneLineEach) {
    StartSensor();
    const Result csv = Run({"measure", "--count", "5"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto lines = Split(csv.out, "\n");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].rfind("seconds,leftEdge,rightEdge,measValue,measValueUm,", 0), 0u);
    const std::regex row(R"(\d+\.\d{6}(,\d+){14},\d+\.\d{3})");
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], row)) << lines[i];

    const Result jsonl = Run({"measure", "--count", "2", "--format", "jsonl"});
    ASSERT_EQ(jsonl.status, 0) << jsonl.err;
    for (const std::string& line : Split(jsonl.out, "\n"))
        EXPECT_TRUE(std::regex_match(
            line, std::regex(R"(\{"seconds":[0-9.]+,"leftEdge":\d+,.*,"millimetres":[0-9.]+\})")))
            << line;
    EXPECT_EQ(Split(jsonl.out, "\n").size(), 2u);

    const Result video = Run({"video", "--count", "3"});
    ASSERT_EQ(video.status, 0) << video.err;
    const auto profiles = Split(video.out, "\n");
    ASSERT_EQ(profiles.size(), 3u);
    for (const std::string& p : profiles) EXPECT_EQ(std::count(p.begin(), p.end(), ','), 255);
}

// What record and measure wrote, stats reads: the same samples, counted and
// summed up, as text and as one JSON object; the band of the options counts.
TEST_F(Headless, StatsOfWhatRecordAndMeasureWrote) {
    StartSensor();
    ASSERT_EQ(Run({"record", "--samples", "20", "--increment", "0.01", "-o", "r.dat"}).status, 0);
    const Result measured = Run({"measure", "--count", "12"});
    ASSERT_EQ(measured.status, 0) << measured.err;
    std::ofstream(File("m.csv")) << measured.out;
    sensor->stop();

    // The recorded values, as the file has them.
    std::vector<double> values;
    const auto lines = Split(Slurp(File("r.dat")), "\r\n");
    for (size_t i = 7; i < lines.size(); ++i) values.push_back(std::stod(lines[i]));
    ASSERT_EQ(values.size(), 20u);
    double sum = 0, lo = values[0], hi = values[0];
    for (const double v : values) {
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    char mean[32];
    std::snprintf(mean, sizeof mean, "%.6g", sum / 20);

    const Result text = Run({"stats", "r.dat", "--lower", std::to_string(int(lo)).c_str(),
                             "--upper", std::to_string(int(hi)).c_str()},
                            false);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, "");
    for (const std::string& line :
         {std::string("file:               r.dat\n"),
          std::string(
              "kind:               recorder file (RS-232 mode 0 or 1), 0.01 s per sample\n"),
          std::string("count:              20\n"),
          "mean:               " + std::string(mean) + " pixel\n",
          "band:               " + std::to_string(int(lo)) + " to " + std::to_string(int(hi)) +
              " pixel\n",
          std::string("in band:            100 %\n")})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << text.out;

    const Result json = Run({"stats", "m.csv", "--format", "json", "--from", "0"}, false);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(std::regex_match(
        json.out,
        std::regex(
            R"(\{"file":"m\.csv","kind":"measure CSV","samples":12,"notes":\[\],)"
            R"("label":"whole series","unit":"pixel","time":"seconds","from":0,"to":null,)"
            R"(.*"count":12,"mean":[0-9.]+,.*"driftPerHour":[-0-9.e]+,"histogram":\{.*\}\}\n)")))
        << json.out;
}

// A file stats cannot read, and a wrong command line: the program's own
// text on standard error, nothing on standard output, exit 5 or 2.
TEST_F(Headless, StatsRefusesWhatItCannotRead) {
    std::ofstream(File("garbage.dat"), std::ios::binary) << std::string("\x7f"
                                                                        "ELF\x02\x01\0\0",
                                                                        8);
    std::ofstream(File("cut.dat"), std::ios::binary)
        << "Date:\t1\r\nTime:\t2\r\nTime-Increment[s]:\t0.5\r\nNumber";
    std::ofstream(File("empty.dat"));
    QDir(dir.path()).mkdir("folder.dat");
    const struct {
        QStringList args;
        int status;
        const char* err;
    } cases[] = {
        {{"stats", "garbage.dat"},
         5,
         "kvor-mx-reruz stats: garbage.dat: not a text file (binary bytes)\n"},
        {{"stats", "cut.dat"}, 5, "kvor-mx-reruz stats: cut.dat: header line 4 cannot be read\n"},
        {{"stats", "empty.dat"}, 5, "kvor-mx-reruz stats: empty.dat: empty\n"},
        {{"stats", "folder.dat"},
         5,
         "kvor-mx-reruz stats: folder.dat: not a regular file (a folder, a named pipe or a "
         "device)\n"},
        {{"stats", "none.dat"},
         5,
         "kvor-mx-reruz stats: none.dat: no such file, or no permission\n"},
        {{"stats", "x.dat", "--lower", "5", "--upper", "1"},
         2,
         "kvor-mx-reruz stats: --lower is above --upper\n"
         "kvor-mx-reruz stats --help lists the options.\n"},
        {{"stats", "x.dat", "--device", "ttyS0"},
         2,
         "kvor-mx-reruz stats: --device: stats reads a file and opens no port\n"
         "kvor-mx-reruz stats --help lists the options.\n"},
        {{"stats"},
         2,
         "kvor-mx-reruz stats: stats needs FILE\n"
         "kvor-mx-reruz stats --help lists the options.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = Run(c.args, false);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Headless, TeachPrintsTheNewSetPointResetAnswers) {
    StartSensor();
    const Result teach = Run({"teach"});
    ASSERT_EQ(teach.status, 0) << teach.err;
    EXPECT_EQ(teach.out, std::to_string(Block(sim::Memory::Ram, 0)[sim::para0::TeachValue]) + "\n");
    const Result reset = Run({"reset"});
    EXPECT_EQ(reset.status, 0) << reset.err;
    EXPECT_EQ(reset.out, "");
}

TEST_F(Headless, FlashWritesTheTableIntoTheSensor) {
    StartSensor(ModelConfig(80));
    std::ofstream table(File("table.txt"));
    for (int i = 0; i < 2048; ++i) table << (i * 7) % 65536 << "\n";
    table.close();
    const Result r = Run({"flash", "table.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::array<uint16_t, sim::kFlashWords> flash{};
    sensor->withModel([&](sim::SensorModel& m) { flash = m.flashTable(); });
    for (int i = 0; i < 2048; ++i) ASSERT_EQ(flash[size_t(i)], uint16_t(i * 7 + 32767)) << i;
}

TEST_F(Headless, BaudSwitchesTheSensorAndTheLine) {
    StartSensor();
    const Result r = Run({"baud", "57600"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sensor->baudIndex(), 3);
    EXPECT_EQ(Run({"identify", "--baud", "57600"}).status, 0);
}

// Each line of the trace: seconds, direction, the bytes in hex, what it is.
TEST_F(Headless, TraceHasOneLinePerFrameAndRawBlock) {
    StartSensor();
    ASSERT_EQ(Run({"identify", "--trace", "trace.txt"}).status, 0);
    const auto lines = Split(Slurp(File("trace.txt")), "\n");
    ASSERT_EQ(lines.size(), 11u) << Slurp(File("trace.txt"));
    const std::regex frame(R"(\d+\.\d{6} (TX|RX)( [0-9A-F]{2}){36}  # .+)");
    const char* const what[] = {"dummy frame",
                                "echo check",
                                "reply to echo check",
                                "firmware request",
                                "firmware text \"K-VOR-MX",
                                "hardware request",
                                "reply to hardware request",
                                "read PARA0 from RAM",
                                "reply to read PARA0 from RAM",
                                "read PARA1 from RAM",
                                "reply to read PARA1 from RAM"};
    EXPECT_EQ(lines[0].rfind("0.0", 0), 0u);
    for (size_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_NE(lines[i].find("  # " + std::string(what[i])), std::string::npos);
        if (i != 4) {
            EXPECT_TRUE(std::regex_match(lines[i], frame));
        }
    }
    EXPECT_NE(lines[4].find(" RX 4B 2D 56 4F 52 2D 4D 58 "), std::string::npos) << "72 raw bytes";
}

// Every failure ends with its exit status and one line on standard error,
// within the time-outs, and leaves no output file behind.
TEST_F(Headless, FailuresEndWithTheirStatusAndOneLine) {
    struct Case {
        const char* name;
        QStringList args;
        sim::SimConfig config;
        int status;
        const char* says;
        bool withDevice = true;
    };
    sim::SimConfig silent, foreign, healthy;
    silent.faults.silent = true;
    foreign.identity.familyText = "K-VOR-LX";
    const std::vector<Case> cases = {
        {"silent sensor", {"identify", "--timeout", "0.3"}, silent, 4, "identify: echo check: "},
        {"another family", {"get"}, foreign, 4, "not a K-VOR-MX sensor"},
        {"no such device",
         {"identify", "--device", "/dev/no-such-tty"},
         healthy,
         3,
         "cannot open /dev/no-such-tty: ",
         false},
        {"not a serial port",
         {"identify", "--device", "./table.txt"},
         healthy,
         3,
         "not a serial port",
         false},
        {"binary parameter file", {"send", "binary.ini"}, healthy, 5, "no complete parameter file"},
        {"truncated parameter file", {"send", "short.ini"}, healthy, 5, "the first PARA0/"},
        {"missing parameter file",
         {"send", "none.ini"},
         healthy,
         5,
         "cannot read the parameter file"},
        {"table too short", {"flash", "table.txt"}, healthy, 5, "fewer than the 2048 values"},
        {"unwritable output", {"get", "-o", "no-folder/sensor.ini"}, healthy, 5, "cannot write"},
        {"unwritable recording",
         {"record", "--samples", "3", "--increment", "0", "-o", "no-folder/r.dat"},
         healthy,
         5,
         "cannot write"},
        {"count 0", {"measure", "--count", "0"}, healthy, 2, "--count takes a number from 1"},
        {"negative increment",
         {"record", "--samples", "3", "--increment", "-1", "-o", "r.dat"},
         healthy,
         2,
         "--increment takes seconds"},
        {"no device", {"identify"}, healthy, 2, "no device", false},
        {"unknown option",
         {"video", "--from", "ram"},
         healthy,
         2,
         "unknown option for video: --from"},
    };
    std::ofstream(File("binary.ini"), std::ios::binary) << std::string("\x7f"
                                                                       "ELF\0\1\2\3\xff\xfe",
                                                                       10);
    std::ofstream(File("short.ini")) << "[PARA0]\nPower = 500\n";
    std::ofstream(File("table.txt")) << "1\n2\n3\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartSensor(c.config);
        const Result r = Run(c.args, c.withDevice);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("kvor-mx-reruz ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
        if (c.status != 2) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        sensor->stop();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("r.dat")));
}

TEST_F(Headless, HelpListsTheCommandsAndEachCommandsOptions) {
    Result all = Run({"identify", "--help"}, false);
    EXPECT_EQ(all.status, 0);
    EXPECT_NE(all.out.find("Usage: kvor-mx-reruz identify"), std::string::npos);
    const Result record = Run({"record", "--help"}, false);
    EXPECT_NE(record.out.find("--increment SECONDS"), std::string::npos) << record.out;
    EXPECT_NE(record.out.find("e.g. kvor-mx-reruz record --samples"), std::string::npos);
}

// help lists the commands, help COMMAND prints what COMMAND --help prints,
// and -V and --version print the version, for every command and with no
// device; help of a command that is not there is a usage error naming it.
TEST_F(Headless, HelpCommandAndVersionOfEveryCommand) {
    const Result list = Run({"help"}, false);
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.err, "");
    EXPECT_NE(list.out.find("Commands:\n"), std::string::npos) << list.out;
    for (const char* command : {"identify", "get", "send", "measure", "video", "teach", "reset",
                                "flash", "record", "baud", "stats"}) {
        SCOPED_TRACE(command);
        EXPECT_NE(list.out.find(std::string("\n  ") + command), std::string::npos);
        EXPECT_NE(list.out.find(std::string("e.g. kvor-mx-reruz ") + command), std::string::npos);
        const Result help = Run({"help", command}, false);
        const Result own = Run({command, "--help"}, false);
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out, own.out);
        EXPECT_EQ(help.out.rfind(std::string("Usage: kvor-mx-reruz ") + command, 0), 0u);
        for (const char* version : {"-V", "--version"}) {
            const Result r = Run({command, version}, false);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, "K-VOR-MX-Reruz Version 3.16\n");
            EXPECT_EQ(r.err, "");
        }
    }
    const Result unknown = Run({"help", "idenitfy"}, false);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "kvor-mx-reruz help: unknown command: idenitfy\n"
                           "kvor-mx-reruz help lists the commands.\n");
}

// -v shows every status text on standard error, each a line of its own;
// standard output is the same with and without it, and without it standard
// error stays empty. Qt's own options change nothing for a command.
TEST_F(Headless, VerboseShowsTheStatusTextsQtOptionsChangeNothing) {
    StartSensor();
    for (const char* command : {"identify", "reset"}) {
        SCOPED_TRACE(command);
        const Result plain = Run({command});
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(plain.err, "");
        for (const QStringList& more :
             {QStringList{"-v"}, QStringList{"--verbose", "-style", "Fusion", "-reverse"}}) {
            const Result verbose = Run(QStringList{command} << more);
            EXPECT_EQ(verbose.status, 0) << verbose.err;
            EXPECT_EQ(verbose.out, plain.out);
            const auto lines = Split(verbose.err, "\n");
            EXPECT_FALSE(lines.empty());
            EXPECT_EQ(verbose.err.back(), '\n');
            for (const std::string& line : lines)
                EXPECT_TRUE(std::regex_match(line, std::regex("kvor-mx-reruz: [^\r]+"))) << line;
        }
        const Result quiet = Run({"-platform", "offscreen", command, "-style=Fusion"});
        EXPECT_EQ(quiet.status, 0) << quiet.err;
        EXPECT_EQ(quiet.out, plain.out);
        EXPECT_EQ(quiet.err, "");
    }
}

// While standard error is a terminal, flash and record draw a progress bar
// on it, redrawn in place, that ends full at 100 % with the line ended;
// with -q, or through a pipe as a script reads it, nothing.
TEST_F(Headless, FlashAndRecordShowTheirProgressOnATerminal) {
    std::ofstream table(File("table.txt"));
    for (int i = 0; i < 2048; ++i) table << i << "\n";
    table.close();
    const QStringList commands[] = {
        {"flash", "table.txt"},
        {"record", "--samples", "40", "--increment", "0", "-o", "r.dat"},
    };
    // The command with standard error on a terminal: what the terminal showed.
    const auto onTerminal = [&](const QStringList& args) {
        PtyPair tty;
        EXPECT_TRUE(tty.ok());
        const std::string path = tty.path();
        auto p = test::StartHeadless(
            dir.path(),
            QStringList(args) << "--device" << QString::fromStdString(sensor->slavePath()), [path] {
                const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
                if (fd >= 0) ::dup2(fd, 2);
            });
        // Read as it goes: a full terminal would hold the command up.
        std::string shown;
        QElapsedTimer waited;
        waited.start();
        bool ended = false;
        while (!(ended = p->waitForFinished(20)) && waited.elapsed() < 60000) {
            const auto bytes = tty.receive();
            shown.append(bytes.begin(), bytes.end());
        }
        if (!ended) p->kill();
        EXPECT_TRUE(ended && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0)
            << p->readAllStandardError().toStdString() << shown;
        const auto rest = tty.receive(100);
        return shown.append(rest.begin(), rest.end());
    };
    const std::string full = "\r[" + std::string(40, '#') + "] 100 %\n";
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        StartSensor(ModelConfig(80));
        const std::string shown = onTerminal(command);
        ASSERT_GE(shown.size(), full.size()) << shown;
        EXPECT_EQ(shown.substr(shown.size() - full.size()), full) << shown;
        EXPECT_EQ(shown.rfind("\r[", 0), 0u) << shown;
        EXPECT_GT(std::count(shown.begin(), shown.end(), '\r'), 1) << "redrawn as it goes";
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
        EXPECT_EQ(onTerminal(QStringList(command) << "-q"), "");
        const Result piped = Run(command);
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.err, "");
        sensor->stop();
    }
}

// get writes the file the window saves after its GET (File target, SEND):
// the blocks as the pages show them, with the limits applied, and says on
// standard error which of the sensor's values the limits changed.
class HeadlessGet : public SimSensorTest {};

TEST_F(HeadlessGet, WritesWhatTheWindowSaves) {
    using namespace kvor::ui;
    QTemporaryDir dir;
    sim::SimConfig config = ModelConfig(80);
    StartSensor(config);
    server->withModel([](sim::SensorModel& m) {
        sim::ParaBlock p0 = m.block(sim::Memory::Ram, 0);
        p0[sim::para0::Power] = 3000;
        p0[sim::para0::EvalEnd] = 0;
        m.setBlock(sim::Memory::Ram, 0, p0);
    });
    // The window: its connect sequence reads both blocks onto the pages.
    protocol::ConnectSequence(session());
    Click("RBTFile");
    ASSERT_EQ(session().memoryTarget, core::TARGET_FILE);
    const std::string window = dir.filePath("window.ini").toStdString();
    popups.files.push_back({FILE_NEW, window});
    Activate("BTNSend");
    ASSERT_EQ(Text("StatusLine"), "Parameter saved to file!");
    link().CloseCom(); // the device is the command's now

    const test::HeadlessResult r =
        test::RunHeadless(dir.path(), {"get", "-o", "cli.ini", "--device",
                                       QString::fromStdString(server->slavePath())});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "kvor-mx-reruz get: PARA0 Power 3000 in the sensor, corrected to 500\n"
                     "kvor-mx-reruz get: PARA0 Eval-End 0 in the sensor, corrected to 256\n");
    EXPECT_EQ(Slurp(dir.filePath("cli.ini").toStdString()), Slurp(window));
}

// The recorder file of the command is the Recorder page's: the same header
// (apart from date and time) for the same sensor, and one line per recorder
// frame that came, as the page writes it.
class HeadlessRecord : public SimSensorTest {};

TEST_F(HeadlessRecord, WritesWhatTheRecorderPageWrites) {
    using namespace kvor::ui;
    QTemporaryDir dir;
    // The page, in this process.
    StartSensor();
    protocol::ConnectSequence(session());
    views().paths.recorderFile = dir.filePath("page.dat").toStdString();
    Put("DROPrs232mode", 0);
    Put("NUMinctime", 0.02);
    Put("NUMsample", 10);
    Activate("CBTNStartRecord");
    const auto page = Split(Slurp(views().paths.recorderFile), "\r\n");

    // The command, against a sensor of its own.
    sim::PtyServer other;
    ASSERT_TRUE(other.start());
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(KVOR_PROGRAM,
            {"record", "--samples", "10", "--increment", "0.02", "-o", "cli.dat", "--trace",
             "trace.txt", "--device", QString::fromStdString(other.slavePath())});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::string bytes = Slurp(dir.filePath("cli.dat").toStdString());
    const auto cli = Split(bytes, "\r\n");
    EXPECT_EQ(bytes.size(), [&] {
        size_t n = 0;
        for (const auto& l : cli) n += l.size() + 2;
        return n;
    }()) << "every line ends in CR LF";

    ASSERT_EQ(page.size(), 17u);
    ASSERT_EQ(cli.size(), 17u);
    for (size_t i = 2; i < 7; ++i) EXPECT_EQ(cli[i], page[i]) << "header line " << i;
    // Each sample line is the recorder frame of the trace, unpacked.
    std::vector<std::string> expected;
    for (const std::string& line : Split(Slurp(dir.filePath("trace.txt").toStdString()), "\n")) {
        if (line.find("# recorder frame") == std::string::npos) continue;
        std::istringstream hex(line.substr(line.find(" RX ") + 4));
        uint8_t frame[core::kFrameSize];
        for (uint8_t& b : frame) {
            unsigned v;
            hex >> std::hex >> v;
            b = uint8_t(v);
        }
        core::PayloadRecord payload{};
        core::ParseResponseFrame(frame, payload);
        core::LiveValues live;
        core::UnpackRecorderFrame(payload, live);
        std::string sample = core::RecorderSampleLine(live);
        expected.push_back(sample.substr(0, sample.size() - 2));
    }
    ASSERT_EQ(expected.size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(cli[7 + i], expected[i]);
    other.stop();
}

} // namespace
