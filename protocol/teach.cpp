// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/teach.h"

#include "core/tr_noop.h"
#include "protocol/transfer.h"

namespace kvor::protocol {

using namespace core;

namespace {
constexpr double kBlockPause = 0.1;
}

bool Teach(Session& s) {
    s.screen().readPages(s.layout());
    s.ParaToFrame(0);
    const Outcome out = s.channel.exchange({CMD_TEACH, 0}, [&](bool) {
        s.loop.processSystemEvents();
        s.status(KVOR_TR_NOOP("Status", "New setpoint value teached!"));
    });
    bool readBack = false;
    if (out.replied) {
        // The sensor's new set-point is in its RAM, whatever target the radio
        // buttons name; the second read shows both blocks on the pages.
        const bool first = PushGET(s, TARGET_RAM, 0);
        s.loop.delay(kBlockPause);
        readBack = PushGET(s, TARGET_RAM, 1) && first;
    } else {
        s.status(s.lineFailure(KVOR_TR_NOOP("Status", "Timeout RS232-Line!")));
        s.setRunState(RUN_STOPPED);
    }
    // The set-point of the layout in effect: after the read-back it holds the
    // sensor's new value, after a time-out what the pages hold. (A CL sensor
    // reads back into the CL copy only; the standard copy would be stale.)
    s.screen().moveTeachCursor(s.params.Block(s.layout(), 0).word[word::TeachValue]);
    return readBack;
}

bool ResetMaxMin(Session& s) {
    // The payload record goes out as it is: the words of the last reply.
    const Outcome out = s.channel.exchange({CMD_RESET_MAXMIN, 0}, [&](bool) {
        s.loop.processSystemEvents();
        s.status(KVOR_TR_NOOP("Status", "Reset Max/Min values..."));
    });
    s.status(out.replied ? KVOR_TR_NOOP("Status", "Reset of analog-output Max/Min OK!")
                         : s.lineFailure(KVOR_TR_NOOP("Status", "Timeout-RS-232...")));
    return out.replied;
}

} // namespace kvor::protocol
