// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/connection.h"
#include "core/tr_noop.h"

namespace kvor::protocol {

using namespace core;

int OpenSerialPort(Session& s, int port, int baudIndex) {
    const int result = s.link.open(port, baudIndex);
    ShowPortOpened(s, port, result);
    return result;
}

void ShowPortOpened(Session& s, int port, int result) {
    s.screen().showComPort(port);
    // Any result from 0 up counts as open; a negative one selects the error text and is also
    // passed to the screen with the device name.
    s.setStatusText(result >= 0 ? KVOR_TR_NOOP("Status", "RS232-Init successful!")
                                : link::PortErrorText(result));
    s.showStatusBoth();
    if (result < 0) s.screen().portOpenFailed(s.link.deviceOfComPort(port), result);
}

bool ChangeBaudRate(Session& s) {
    const link::LinkSettings& to = s.link.settings;
    // The frame takes its data words from the payload record, so clearing it sends fifteen zeros.
    s.channel.payload = PayloadRecord{};
    const Outcome out = s.channel.exchange({CMD_BAUDRATE, to.baudIndex}, [&](bool) {
        s.setStatusText(KVOR_TR_NOOP("Status", "Try to change baudrate..."));
        s.showStatusBoth();
    });
    if (!out.replied) {
        s.setStatusText(
            s.lineFailure(KVOR_TR_NOOP("Status", "Timeout: changing RS-232-baudrate...")));
        s.showStatusBoth();
        return false;
    }
    s.setStatusText(KVOR_TR_NOOP("Status", "Baudrate-change OK!"));
    // Whatever is still queued belongs to the old rate and is dropped before the switch.
    s.channel.flushBoth();
    // The port changes only after the acknowledgement, which still arrives at the old rate; after
    // a time-out it stays there.
    const int result = s.link.changeBaudRate(to.comPort, to.baudIndex);
    if (result < 0)
        s.setStatusText(link::PortErrorText(result));
    else
        s.screen().baudRateChanged();
    s.showStatusBoth();
    return result >= 0;
}

} // namespace kvor::protocol
