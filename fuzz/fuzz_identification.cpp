// SPDX-License-Identifier: GPL-3.0-or-later
// Identification and live data under any replies: the connect sequence
// (dummy frame, echo check, firmware text, hardware information, both
// parameter blocks), then firmware, hardware and video block reads, RUN and
// VIDEO, each answered by the far end with the bytes, pieces and delays the
// input holds (fuzz/fuzz_line.h).
//
// Properties:
// - nothing crashes, leaks or hangs;
// - the sequence writes a prefix of dummy, echo, firmware, hardware, GET,
//   GET, and stops where the replies say: a failed echo opens the
//   connection dialog and nothing follows; the hardware request only after
//   a firmware text of this family, with the buttons enabled; the blocks
//   only after a firmware version of at least 310;
// - a sibling family's message only for that family's firmware text;
// - the firmware text is at most 72 bytes without a NUL; what the status
//   line shows of it is UTF-8 without control characters;
// - an accepted hardware reply leaves a pixel count with a video step;
// - firmware reads and VIDEO end with the receive notification on (while
//   the port is open), and RUN and VIDEO end stopped.
#include "core/catalogue.h"
#include "core/live_values.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_line.h"
#include "protocol/acquisition.h"
#include "protocol/identification.h"
#include "protocol/screen.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace kvor;
using namespace kvor::core;
using namespace kvor::protocol;
using kvor::fuzz::FuzzInput;
using kvor::fuzz::FuzzLine;
using kvor::fuzz::Require;

constexpr int kMaxSteps = 8;

class WatchingScreen : public Screen {
  public:
    bool echoFailedSeen = false;
    int dimmed = -1; // last dimmButtons: -1 never, 0 enabled, 1 dimmed
    bool enabledOnce = false;
    std::vector<std::string> messages;

    void echoFailed() override { echoFailedSeen = true; }
    void dimmButtons(bool d) override {
        dimmed = d;
        enabledOnce = enabledOnce || !d;
    }
    void message(const std::string&, const std::string& text) override { messages.push_back(text); }
};

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool Has(const std::vector<uint16_t>& codes, uint16_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void CheckIdentity(const Session& s) {
    const std::string& text = s.identity.firmwareText;
    Require(text.size() <= 72 && text.find('\0') == std::string::npos,
            "firmware text: at most 72 bytes, no NUL");
    const std::string shown = FirmwareTextForDisplay(s.identity);
    Require(fuzz::ValidUtf8(shown, 72), "shown firmware text: UTF-8 of at most 72 characters");
    for (const char c : shown)
        Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                "shown firmware text: no control characters");
    Require(fuzz::ValidUtf8(s.statusText, 72), "status text: UTF-8, at most 72 characters");
}

void Connect(FuzzLine& f, const WatchingScreen& screen) {
    ConnectSequence(f.session);
    const std::vector<uint16_t> codes = f.commands();
    const std::vector<uint16_t> sequence{CMD_DUMMY,    CMD_ECHO,     CMD_FIRMWARE,
                                         CMD_HARDWARE, CMD_READ_RAM, CMD_READ_RAM};
    Require(codes.size() <= sequence.size() &&
                std::equal(codes.begin(), codes.end(), sequence.begin()),
            "the connect sequence writes a prefix of its requests");
    if (screen.echoFailedSeen)
        Require(codes.size() <= 2 && screen.dimmed == 1, "a failed echo ends the sequence");
    const SensorIdentity& id = f.session.identity;
    if (Has(codes, CMD_HARDWARE))
        Require(StartsWith(id.firmwareText, "K-VOR-MX") && screen.enabledOnce,
                "hardware request only after this family's firmware text, buttons enabled");
    if (Has(codes, CMD_READ_RAM))
        Require(id.firmwareVersion >= 310 && screen.dimmed == 0 &&
                    VideoStepOf(id.pixelCount) == f.session.videoXStep,
                "blocks read only after an accepted hardware reply of version 3.10 or later");
    for (const std::string& m : screen.messages)
        if (m.find("K-VOR-PQ") != std::string::npos || m.find("K-VOR-ZN") != std::string::npos)
            Require(StartsWith(id.firmwareText,
                               m.find("PQ") != std::string::npos ? "K-VOR-PQ" : "K-VOR-ZN"),
                    "a sibling's message only for its firmware text");
}

void Step(FuzzInput& in, FuzzLine& f) {
    Session& s = f.session;
    switch (in.byte() % 5) {
    case 0:
        ReadFirmwareInfo(s);
        Require(!f.link.isOpen() || f.link.receiveNotificationOn(),
                "the firmware read ends with notification on");
        break;
    case 1:
        if (ReadHardwareInfo(s))
            Require(VideoStepOf(s.identity.pixelCount) == s.videoXStep && s.videoXStep != 0,
                    "an accepted hardware reply leaves a pixel count with a video step");
        break;
    case 2: ReadVideoBlock(s, 64 * (in.byte() % 4)); break;
    case 3:
        PushVIDEO(s);
        Require(s.runState() == RUN_STOPPED && (!f.link.isOpen() || f.link.receiveNotificationOn()),
                "VIDEO ends stopped with notification on");
        break;
    case 4:
        PushRUN(s);
        Require(s.runState() == RUN_STOPPED, "RUN ends stopped");
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    WatchingScreen screen;
    FuzzLine f(in, &screen);
    Require(f.open(), "the in-memory port opens");
    Connect(f, screen);
    CheckIdentity(f.session);
    for (int step = 0; step < kMaxSteps && !in.empty(); ++step) {
        Step(in, f);
        CheckIdentity(f.session);
    }
    return 0;
}
