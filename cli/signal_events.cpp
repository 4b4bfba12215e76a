// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/signal_events.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kvor::cli {

namespace {

// A signal handler reaches nothing but what lives at namespace scope.
int signalFds[2] = {-1, -1};
std::function<void(int)>* signalHandler = nullptr;

// Only async-signal-safe work: one byte into the socket. Its signal end
// never blocks; a full socket loses a repeated signal, never the first.
void OnSignal(int signal) {
    const unsigned char b = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t n = ::write(signalFds[0], &b, 1);
}

} // namespace

void CatchSignals(std::initializer_list<int> which, std::function<void(int)> handler) {
    if (!signalHandler) signalHandler = new std::function<void(int)>;
    *signalHandler = std::move(handler);
    if (signalFds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalFds) != 0)
            return;
        auto* notifier = new QSocketNotifier(signalFds[1], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            unsigned char caught[16];
            const ssize_t n = ::read(signalFds[1], caught, sizeof caught);
            for (ssize_t i = 0; i < n; ++i)
                if (*signalHandler) (*signalHandler)(caught[i]);
        });
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int signal : which) sigaction(signal, &sa, nullptr);
}

} // namespace kvor::cli
