// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/reconnector.h"

#include "protocol/connection.h"
#include "protocol/identification.h"

#include <sys/stat.h>

namespace kvor::views {

namespace {

bool DevicePresent(const std::string& device) {
    struct stat st {};
    return ::stat(device.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

Reconnector::Reconnector(protocol::Session& session) : s_(session) {
    watch_.setInterval(kIntervalMs);
    QObject::connect(&watch_, &QTimer::timeout, &watch_, [this] { look(); });
}

void Reconnector::portLost() {
    if (!enabled) return;
    comPort_ = s_.link.settings.comPort;
    baudIndex_ = s_.link.settings.baudIndex;
    device_ = s_.link.deviceOfComPort(comPort_);
    seenGone_ = false;
    watch_.start();
}

void Reconnector::stop() { watch_.stop(); }

void Reconnector::look() {
    if (s_.link.isOpen()) return stop(); // opened meanwhile, by the dialog
    if (!DevicePresent(device_)) {
        seenGone_ = true;
        return;
    }
    // Back, but not in the middle of an exchange or a loop: next time then.
    if (!seenGone_ || s_.channel.waiting() || s_.runState() == core::RUN_RUNNING) return;
    stop();
    s_.setStatusText(QT_TRANSLATE_NOOP("Status", "RS232-Port back - connecting again ..."));
    s_.showStatusBoth();
    if (protocol::OpenSerialPort(s_, comPort_, baudIndex_) >= 0) {
        protocol::ConnectSequence(s_);
    } else {
        seenGone_ = false; // wait for the next replug
        watch_.start();
    }
}

} // namespace kvor::views
