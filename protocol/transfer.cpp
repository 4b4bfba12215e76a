// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/transfer.h"
#include "core/tr_noop.h"

namespace kvor::protocol {

using namespace core;

namespace {

constexpr double kBlockPause = 0.1;

// Takes no text: callers set it with setStatusText first.
void ShowResult(Session& s, bool replied) {
    if (replied)
        s.showStatus();
    else
        s.showStatusBoth();
}

} // namespace

void SetMemoryTarget(Session& s, int target) {
    s.memoryTarget = target;
    s.screen().showMemoryTarget(target);
}

bool PushGET(Session& s, int target, int index) {
    bool replied = true;
    // The File target skips the exchange and counts as replied.
    if (target != TARGET_FILE) {
        const int command = target == TARGET_RAM ? CMD_READ_RAM : CMD_READ_EEPROM;
        s.ParaToFrame(index);
        const Outcome out = s.channel.exchange({command, index}, [&](bool written) {
            if (written) s.status(KVOR_TR_NOOP("Status", "Waiting for parameter-frame ..."));
        });
        if (out.replied) {
            // The block is overwritten only when a reply came; after a time-out this step is left
            // out and the earlier values stand.
            s.FrameToPara(index);
            s.setStatusText(KVOR_TR_NOOP("Status", "Parameter-frame received! - Line Ok!"));
        } else {
            s.setStatusText(s.lineFailure(KVOR_TR_NOOP("Status", "Timeout-RS-232...")));
        }
        ShowResult(s, out.replied);
        replied = out.replied;
    }
    // Block 1 comes last in a full read, so the pages are filled once, when both blocks have had
    // their turn.
    if (index == 1) s.screen().fillPages(s.layout());
    return replied;
}

bool PushSEND(Session& s, int target, int index) {
    // Any target other than EEPROM, the File target included, writes to RAM.
    const int command = target == TARGET_EEPROM ? CMD_WRITE_EEPROM : CMD_WRITE_RAM;
    s.ParaToFrame(index);
    Request request{command, index};
    request.flush = Flush::InputOnly;
    const Outcome out = s.channel.exchange(request, [&](bool written) {
        if (written)
            s.status(index == 0 ? KVOR_TR_NOOP("Status", "Transmit para0 ...")
                                : KVOR_TR_NOOP("Status", "Transmit para1 ..."));
    });
    s.setStatusText(out.replied ? KVOR_TR_NOOP("Status", "Transmission successful - Line Ok!")
                                : s.lineFailure(KVOR_TR_NOOP("Status", "Timeout-RS-232...")));
    ShowResult(s, out.replied);
    return out.replied;
}

bool GetBothBlocks(Session& s, int target) {
    const bool first = PushGET(s, target, 0);
    s.loop.delay(kBlockPause);
    // Called whatever the first read gave, not behind a short-circuit: this call is the one that
    // refreshes the pages.
    const bool second = PushGET(s, target, 1);
    s.loop.delay(kBlockPause);
    return first && second;
}

bool SendBothBlocks(Session& s, int target) {
    const bool first = PushSEND(s, target, 0);
    s.loop.delay(kBlockPause);
    const bool second = PushSEND(s, target, 1);
    // False does not mean that nothing was written: block 1 is sent even when block 0 timed out,
    // so the sensor may have acknowledged one of the two.
    return first && second;
}

} // namespace kvor::protocol
