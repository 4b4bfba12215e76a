// SPDX-License-Identifier: GPL-3.0-or-later
// Every fault of the simulated sensor against every operation, through the
// panels, on the in-memory line and the virtual clock. Whatever the sensor
// does, the operation ends with one of its own texts, nothing of a failed
// exchange reaches the pages or a file, no loop is left running, and every
// button works afterwards.
#include "support/memory_sensor.h"

#include "core/frames.h"
#include "core/live_values.h"
#include "protocol/identification.h"

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::ui;

struct Fault {
    const char* name;
    // Switched on once the sensor is connected; `frames` is how many frames
    // it has taken so far (the "after N" faults count from power-on).
    std::function<void(sim::SimFaults&, uint32_t frames)> set;
};

const Fault kFaults[] = {
    {"none", [](sim::SimFaults&, uint32_t) {}},
    {"silent", [](sim::SimFaults& f, uint32_t) { f.silent = true; }},
    {"silent-after-2", [](sim::SimFaults& f, uint32_t n) { f.silentAfter = n + 2; }},
    {"drop-every-2", [](sim::SimFaults& f, uint32_t) { f.dropEvery = 2; }},
    {"late-500ms", [](sim::SimFaults& f, uint32_t) { f.lateMs = 500; }},
    {"late-2000ms", [](sim::SimFaults& f, uint32_t) { f.lateMs = 2000; }},
    {"short-20", [](sim::SimFaults& f, uint32_t) { f.shortReply = 20; }},
    {"surplus-10", [](sim::SimFaults& f, uint32_t) { f.surplus = 10; }},
    {"garbage-8", [](sim::SimFaults& f, uint32_t) { f.garbage = 8; }},
    {"hardware-code-11", [](sim::SimFaults& f, uint32_t) { f.hardwareReplyCode = 11; }},
    {"video-missing", [](sim::SimFaults& f, uint32_t) { f.video = sim::VideoFault::Missing; }},
    {"video-long", [](sim::SimFaults& f, uint32_t) { f.video = sim::VideoFault::Long; }},
    {"vanish-after-2", [](sim::SimFaults& f, uint32_t n) { f.vanishAfter = n + 2; }},
};

class FaultMatrix : public MemorySensorTest,
                    public ::testing::WithParamInterface<std::tuple<const char*, int>> {
  protected:
    const Fault& fault() const {
        for (const Fault& f : kFaults)
            if (std::string(f.name) == std::get<0>(GetParam())) return f;
        return kFaults[0];
    }
    std::string status() { return Text("StatusLine"); }
    // A press of STOP a while from now, while a loop runs.
    void StopAfter(double seconds) {
        clock.after(seconds, [this] { Click("BTNStop"); });
    }
    int SampleLines() {
        std::ifstream in(views().paths.recorderFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        int lines = 0;
        for (char c : text.str()) lines += c == '\n';
        return lines - 7; // the header
    }
    bool AllButtonsUsable() {
        for (const char* button : {"BTNRun", "BTNVideo", "BTNGet", "BTNSend", "ButtonTeach",
                                   "CBTNStartRecord", "CBTNTryToConnect"})
            if (Dimmed(button)) return false;
        return true;
    }
};

enum Op { CONNECT, GET, SEND, RUN, VIDEO, TEACH, RESET, RECORD, TABLE, BAUD, OPS };
constexpr const char* kOpNames[] = {"connect", "get",   "send",   "run",   "video",
                                    "teach",   "reset", "record", "table", "baud"};

// What each operation may say at its end, its success text first.
std::set<std::string> TextsOf(Op op) {
    switch (op) {
    case CONNECT: return {}; // the firmware text or a failure: checked apart
    case GET: return {"Parameter-frame received! - Line Ok!", "Timeout-RS-232..."};
    case SEND: return {"Transmission successful - Line Ok!", "Timeout-RS-232..."};
    case RUN: return {"Line Ok!", "Timeout RS232-Line!"};
    case VIDEO:
        return {"Data[64] block received!", "Timeout-RS-232 while reading 64 data-words!",
                "More than 64 data-words !", "Timeout RS232-Line!"};
    case TEACH:
        return {"Parameter-frame received! - Line Ok!", "Timeout RS232-Line!", "Timeout-RS-232..."};
    case RESET: return {"Reset of analog-output Max/Min OK!", "Timeout-RS-232..."};
    case RECORD:
        return {"Data-Recorder completed successfully!", "Data-Recorder error - rs232 timeout!"};
    case TABLE: {
        std::set<std::string> texts{"X-FLASH Data successfully written!", "Timeout-RS-232..."};
        for (int page = 2; page <= 9; ++page)
            texts.insert("X-FLASH-write OK: PAGE" + std::to_string(page) + " ...");
        return texts;
    }
    case BAUD: return {"Baudrate-change OK!", "Timeout: changing RS-232-baudrate..."};
    default: return {};
    }
}

const char* SuccessOf(Op op) {
    switch (op) {
    case GET:
    case TEACH: return "Parameter-frame received! - Line Ok!";
    case SEND: return "Transmission successful - Line Ok!";
    case RUN: return "Line Ok!";
    case VIDEO: return "Data[64] block received!";
    case RESET: return "Reset of analog-output Max/Min OK!";
    case RECORD: return "Data-Recorder completed successfully!";
    case TABLE: return "X-FLASH Data successfully written!";
    case BAUD: return "Baudrate-change OK!";
    default: return "";
    }
}

TEST_P(FaultMatrix, OperationEndsWithItsOwnTextAndLeavesTheProgramUsable) {
    const Op op = Op(std::get<1>(GetParam()));
    const std::string faultName = fault().name;
    sim::SimConfig config = ModelConfig(80);
    config.lineSpeed = true; // every exchange takes line time, as at the bench
    StartSensor(config);
    protocol::ConnectSequence(session());
    ASSERT_EQ(session().identity.evaluationFamily, 1);
    ShowPanel("MainPanel");

    // What the operation needs besides the sensor.
    {
        std::ofstream table(path("table.dat"));
        for (int i = 0; i < 2048; ++i) table << i << "\r\n";
    }
    popups.files.push_back({FILE_EXISTING, path("table.dat")});
    Put("DROPrs232mode", 0);
    Put("NUMsample", 3);
    Put("NUMinctime", 0.2);
    if (op == BAUD) Put("DROPBaudRate", 4);

    line->withModel([&](sim::SensorModel& m) { fault().set(m.faults(), m.framesReceived()); });
    const ParameterStore before = session().params;
    const double start = clock.timer();

    switch (op) {
    case CONNECT: Click("CBTNTryToConnect"); break;
    case GET: Click("BTNGet"); break;
    case SEND: Click("BTNSend"); break;
    case RUN:
        StopAfter(2.0);
        Click("BTNRun");
        break;
    case VIDEO:
        StopAfter(3.0);
        Click("BTNVideo");
        break;
    case TEACH: Click("ButtonTeach"); break;
    case RESET: Click("ButtonReset"); break;
    case RECORD: Click("CBTNStartRecord"); break;
    case TABLE: // the calibration lock opened first
        RightDoubleClick("TEXTcalibrate");
        Click("WriteXFLASH");
        break;
    case BAUD: Click("CBTNChangeBaudRate"); break;
    default: break;
    }
    // Every operation ends, however the sensor behaves: the longest is the
    // table write, 257 frames that may each wait 1.5 s.
    EXPECT_LT(clock.timer() - start, 400.0);
    EXPECT_NE(session().runState(), RUN_RUNNING) << "no loop is left running";

    const std::string text = status();
    const bool vanished = line->vanished();
    if (op == CONNECT) {
        const std::string firmware = protocol::FirmwareTextForDisplay(session().identity);
        const std::set<std::string> texts{"Timeout-RS-232...", "Error reading firmware-info!",
                                          "Error reading HARDWARE-info!",
                                          "read error - not sync byte 0xAA!", firmware};
        EXPECT_TRUE(texts.count(text) || (vanished && text == "RS232-Port lost - device removed!"))
            << text;
        if (faultName == "none") {
            EXPECT_EQ(text, firmware);
        }
        // Dimmed exactly when the connect did not get to the blocks.
        EXPECT_EQ(Dimmed("BTNGet"),
                  text == "Timeout-RS-232..." || text == "read error - not sync byte 0xAA!" ||
                      (text == firmware && firmware.compare(0, 8, "K-VOR-MX") != 0));
    } else {
        const std::set<std::string> texts = TextsOf(op);
        EXPECT_TRUE(texts.count(text) || (vanished && text == "RS232-Port lost - device removed!"))
            << text;
        if (faultName == "none") {
            EXPECT_EQ(text, SuccessOf(op));
        }
        if (faultName == "silent") {
            EXPECT_NE(text, SuccessOf(op));
        }
        EXPECT_TRUE(AllButtonsUsable());
    }

    // Nothing of a failed exchange reaches the blocks and the pages (TEACH
    // reads the pages into the blocks before its command: the pages still
    // show the blocks).
    if (op == GET && text != SuccessOf(op)) {
        EXPECT_EQ(0, std::memcmp(&before.std1, &session().params.std1, sizeof before.std1));
    }
    if ((op == GET || op == TEACH) && text != SuccessOf(op)) {
        EXPECT_EQ(Value("NEDITTeach"), session().params.std0.word[word::TeachValue]);
    }
    // The file holds exactly the samples the page counted.
    if (op == RECORD) {
        EXPECT_EQ(SampleLines(), Value("NUMcounter"));
    }

    // The buttons work: with the sensor healthy again, GET reads both blocks
    // (replies still on their way arrive first, and a vanishing port goes).
    clock.runUntil(clock.timer() + 2.5);
    if (line->vanished()) return;
    line->withModel([](sim::SensorModel& m) { m.faults() = sim::SimFaults{}; });
    // After a connect that failed, GET is dimmed: the user connects again,
    // and accepts, which closes the connection dialog.
    if (Dimmed("BTNGet")) {
        Click("CBTNTryToConnect");
        Click("CBTNAcceptComSetting");
    }
    Click("BTNGet");
    EXPECT_EQ(status(), "Parameter-frame received! - Line Ok!");
}

std::vector<const char*> FaultNames() {
    std::vector<const char*> names;
    for (const Fault& f : kFaults) names.push_back(f.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryFault, FaultMatrix,
                         ::testing::Combine(::testing::ValuesIn(FaultNames()),
                                            ::testing::Range(0, int(OPS))),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param)) + "_" +
                                                kOpNames[std::get<1>(info.param)];
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace
