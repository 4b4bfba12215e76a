// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/identification.h"

#include "core/catalogue.h"
#include "core/cp1252.h"
#include "core/tr_noop.h"
#include "protocol/transfer.h"

#include <cstring>

namespace kvor::protocol {

using namespace core;

namespace {

// The wait for the firmware text ends once this many bytes are there; ConnectSteps takes fewer as
// a failure.
constexpr int kFirmwareBytes = 72;
constexpr uint16_t kEchoMark = 0x00AA;

struct SiblingFamily {
    const char* name;
    const char* message;
};

// Each name is exactly eight characters, the length ConnectSteps compares; a longer one could
// never match.
constexpr SiblingFamily kSiblings[] = {
    {"K-VOR-PQ",
     KVOR_TR_NOOP("Status",
                  "Incompatible hardware detected!\nPlease use K-VOR-PQ-Reruz software version!")},
    {"K-VOR-ZN",
     KVOR_TR_NOOP("Status",
                  "Incompatible hardware detected!\nPlease use K-VOR-ZN-Reruz software version!")},
};

// Only exactly 1024 gives the large scale; any other word, 0 included, falls back to 256.
uint16_t FullScaleOf(uint16_t videoResolutionWord) {
    return videoResolutionWord == 1024 ? 1024 : 256;
}

// Resets the evaluation range to the whole sensor, so pixelCount must be settled first, including
// its 1024 fallback.
void SetEvaluationLabelsAndLimits(Session& s) {
    s.screen().setEvaluationLabels(
        UsesPeakLabels(s.identity.evaluationFamily, s.identity.modelCode));
    s.identity.evaluationLow = 1;
    s.identity.evaluationHigh = s.identity.pixelCount;
}

// The version counts in hundredths: 316 is 3.16, from which the third trigger item has a function.
void SetTriggerItemThree(Session& s) {
    s.screen().setTriggerItemThree(s.identity.firmwareVersion >= 316
                                       ? KVOR_TR_NOOP("Para2Page", "LASER ON IN0-HIGH")
                                       : KVOR_TR_NOOP("Para2Page", "NOT USED"));
}

} // namespace

std::string FirmwareTextForDisplay(const SensorIdentity& identity) {
    std::string text = identity.firmwareText;
    // Line breaks become blanks too. The cast keeps bytes from 0x80 up from comparing as negative
    // and being blanked with them.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return cp1252ToUtf8(text);
}

std::string SensorName(const SensorIdentity& identity) {
    CatalogueEntry row;
    if (!LookUpModel(identity.hardwareFamily, identity.modelCode, &row) || !row.lines[0]) return "";
    // The catalogue's first line, without its frame of blanks and dashes.
    const std::string line = row.lines[0];
    // Inner dashes stay: "- K-VOR-MX-80 -" has its first kept character at 2 and its last at 12,
    // which leaves 11 characters.
    const size_t first = line.find_first_not_of(" -");
    if (first == std::string::npos) return "";
    return line.substr(first, line.find_last_not_of(" -") - first + 1);
}

int SendDummyFrame(Session& s) {
    s.channel.clearTransmitBuffer();
    s.channel.payload = PayloadRecord{};
    // Set in the callback from whether the whole frame went out; with no reply expected, the write
    // is the entire result.
    bool ok = false;
    s.channel.exchange({CMD_DUMMY, 0, Expect::Nothing}, [&](bool written) {
        // A handler that runs in this event pass (the release of RUN starts
        // a whole measurement loop in it) says something newer than the
        // frame's text: that stays.
        const uint64_t shown = s.statusShown();
        s.loop.processSystemEvents();
        ok = written;
        if (s.statusShown() == shown)
            s.status(ok ? KVOR_TR_NOOP("Status", "Writing RS-232 dummy frame ok!")
                        : s.lineFailure(KVOR_TR_NOOP("Status", "Error transmit dummy frame!")));
    });
    return ok ? 1 : 0;
}

int EchoCheck(Session& s) {
    s.ParaToFrame(0);
    const Outcome out = s.channel.exchange({CMD_ECHO, 0, Expect::AnyFrame});
    // Stays 0 for a reply of another kind, which also leaves the status text as it was.
    int result = 0;
    if (!out.replied) {
        s.setStatusText(s.lineFailure(KVOR_TR_NOOP("Status", "Timeout-RS-232...")));
        result = -1;
    } else if (s.channel.replyKind == REPLY_PARAMETER) {
        // Unpacking leaves the first two words of the frame out of the payload, so they are
        // fetched from the receive buffer. They replace the first two data words of the reply.
        PayloadRecord& p = s.channel.payload;
        p.word[0] = GetWord(s.channel.rxBuffer(), 0);
        p.word[1] = GetWord(s.channel.rxBuffer(), 1);
        // The mark counts in either place: as the frame's first word, or right after the sync
        // word.
        const bool echo = p.word[1] == kEchoMark || p.word[0] == kEchoMark;
        s.setStatusText(echo ? KVOR_TR_NOOP("Status", "Echo Check - Line Ok!")
                             : KVOR_TR_NOOP("Status", "read error - not sync byte 0xAA!"));
        result = echo ? 1 : 0;
    }
    s.showStatusBoth();
    return result;
}

int ReadFirmwareInfo(Session& s) {
    // The text comes as raw bytes without a sync word. With the notification on, the receive
    // handler would search them for a frame start and drop them.
    s.link.SetReceiveNotification(false);
    const Outcome out =
        s.channel.exchange({CMD_FIRMWARE, 0, Expect::RawBytes, kFirmwareBytes}, [&](bool) {
            s.setStatusText(KVOR_TR_NOOP("Status", "Waiting for firmware info ..."));
            s.showStatusBoth();
        });
    // Runs after a time-out as well, so a text that came only in part is still stored and shown.
    const int n = s.channel.readRaw(out.waiting);
    const char* text = reinterpret_cast<const char*>(s.channel.rxBuffer());
    // The text ends at its first zero byte or after 72 bytes, since a terminator need not be
    // there. With 80 bytes read and a zero at index 50, len is 50; with nothing read it is 0.
    const size_t len = n > 0 ? strnlen(text, size_t(n < kFirmwareBytes ? n : kFirmwareBytes)) : 0;
    s.identity.firmwareText.assign(text, len);
    s.setStatusText(FirmwareTextForDisplay(s.identity));
    // Framed replies count again from here. The flush and the cleared replyKind keep leftover text
    // from being taken for the next reply.
    s.link.SetReceiveNotification(true);
    s.channel.flushBoth();
    s.channel.replyKind = REPLY_NONE;
    // This is the number of bytes that waited, not the length of the text, so a short text padded
    // with zeros still reaches 72.
    return out.waiting;
}

int ReadHardwareInfo(Session& s) {
    const Outcome out = s.channel.exchange({CMD_HARDWARE, 0, Expect::AnyFrame});
    // There is no return here: send cleared replyKind, so after a plain time-out the next test
    // returns 0.
    if (!out.replied) s.setStatusText(s.lineFailure(KVOR_TR_NOOP("Status", "Timeout-RS-232...")));
    if (s.channel.replyKind != REPLY_PARAMETER) return 0;

    SensorIdentity& id = s.identity;
    const uint8_t* rx = s.channel.rxBuffer();
    id.hardwareFamily = GetWord(rx, 2);
    const int reservedWords[] = {3, 4, 5, 8, 9};
    for (int i = 0; i < 5; ++i) id.reserved[i] = GetWord(rx, reservedWords[i]);
    id.pixelCount = GetWord(rx, 6);
    id.tableSpan = GetWord(rx, 7);
    id.firmwareVersion = GetWord(rx, 10);
    id.modelCode = GetWord(rx, 11);
    const uint16_t videoResolution = GetWord(rx, 12);
    // The reply must repeat the command in word 1; any other frame ends here, before the screen
    // and the limits are touched.
    if (GetWord(rx, 1) != CMD_HARDWARE) return 0;

    s.screen().setProfileAxes(id.pixelCount);
    // A pixel count without a video step is replaced by 1024 pixels at step 4, so that the limits
    // set below match the step.
    int step = VideoStepOf(id.pixelCount);
    if (step == 0) {
        step = 4;
        id.pixelCount = 1024;
    }
    s.videoXStep = step;

    CatalogueEntry row;
    const bool known = LookUpModel(id.hardwareFamily, id.modelCode, &row);
    switch (id.hardwareFamily) {
    case 1:
    case 4:
        if (known) {
            id.evaluationFamily = row.evaluationFamily;
            s.screen().applyCatalogueRow(row);
        }
        // Hardware family 4 allows evaluation families 1 to 3, family 1 only 1 and 2. With any
        // other value the labels and limits stay unchanged.
        if (id.evaluationFamily >= 1 && id.evaluationFamily <= (id.hardwareFamily == 4 ? 3 : 2))
            SetEvaluationLabelsAndLimits(s);
        SetTriggerItemThree(s);
        id.videoFullScale = FullScaleOf(videoResolution);
        s.screen().setSendDimmed(false);
        break;
    // An unknown family gets fixed limits, and SEND is dimmed so that the button cannot send it
    // parameters. The function still returns 1, because the reply itself was valid.
    default:
        s.screen().showNoModelInformation();
        id.evaluationLow = 1;
        id.evaluationHigh = 1024;
        id.videoFullScale = 1024;
        s.screen().setSendDimmed(true);
        break;
    }
    return 1;
}

namespace {

// From the echo check on, each stage needs the one before it to succeed, and the first failure
// fixes the result. The dummy frame's own result is not looked at, as the echo check shows whether
// the line works. A pause comes before every request after the first.
Connected ConnectSteps(Session& s) {
    Connected result = Connected::Identified;
    SendDummyFrame(s);
    s.loop.delay(link::kIdentPause);
    if (EchoCheck(s) != 1) {
        result = Connected::NoEcho;
        s.screen().echoFailed();
        s.screen().dimmButtons(true);
    } else {
        s.loop.delay(link::kIdentPause);
        // A reference to the session's text, so the comparisons below see what ReadFirmwareInfo
        // has just stored.
        const std::string& firmware = s.identity.firmwareText;
        if (ReadFirmwareInfo(s) < kFirmwareBytes) {
            result = Connected::NoFirmwareText;
            s.setStatusText(KVOR_TR_NOOP("Status", "Error reading firmware-info!"));
        } else if (firmware.compare(0, 8, "K-VOR-MX") != 0) {
            result = Connected::ForeignFamily;
            s.screen().dimmButtons(true);
            // A family without an entry here gets no message; its buttons are dimmed and its
            // firmware text stays on the status line.
            for (const SiblingFamily& sibling : kSiblings)
                if (firmware.compare(0, 8, sibling.name) == 0)
                    s.screen().message(KVOR_TR_NOOP("Status", "Attention !!!"), sibling.message);
        } else {
            s.screen().dimmButtons(false);
            s.loop.delay(link::kIdentPause);
            if (ReadHardwareInfo(s) == 0) {
                result = Connected::NoHardwareInfo;
                s.setStatusText(KVOR_TR_NOOP("Status", "Error reading HARDWARE-info!"));
            } else if (s.identity.firmwareVersion < 310) {
                result = Connected::FirmwareTooOld;
                s.screen().message(KVOR_TR_NOOP("Status", "Attention !!!"),
                                   KVOR_TR_NOOP("Status",
                                                "Incompatible firmware-version detected!\nPlease "
                                                "use K-VOR-MX-Reruz software version 3.0x !"));
                s.setStatusText(KVOR_TR_NOOP("Status", "Please use K-VOR-MX-Reruz Version 3.0x !"));
                s.screen().dimmButtons(true);
            } else {
                s.loop.delay(link::kIdentPause);
                // The first result is kept aside so that block 1 is read even when block 0 failed;
                // joining both calls with && would skip the second.
                const bool first = PushGET(s, TARGET_RAM, 0);
                s.loop.delay(link::kIdentPause);
                if (!PushGET(s, TARGET_RAM, 1) || !first) result = Connected::BlocksNotRead;
                // Replaces what the block reads left as status text, also when one of them failed.
                s.setStatusText(FirmwareTextForDisplay(s.identity));
            }
        }
    }
    s.showStatusBoth();
    return result;
}

} // namespace

Connected ConnectSequence(Session& s) {
    s.screen().connectSequenceStarted();
    const Connected result = ConnectSteps(s);
    // A failed block read still counts as connected, because the sensor itself was identified.
    s.screen().connectSequenceEnded(result == Connected::Identified ||
                                    result == Connected::BlocksNotRead);
    return result;
}

} // namespace kvor::protocol
