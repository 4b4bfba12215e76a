#include "app/close_signals.h"

#include "ui/ui.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kvor::app {

namespace {

int pipeFds[2] = {-1, -1};
// How often a close that came before the panels looks for them again.
constexpr int kPanelsAwaitedMs = 10;

// Only async-signal-safe work here: one byte into the pipe. The pipe's
// signal end never blocks: with a byte already waiting, a full pipe loses
// nothing.
void OnSignal(int) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(pipeFds[0], &b, 1);
}

} // namespace

void RequestClose() {
    if (!ui::PanelWidget(ui::PANEL)) {
        QTimer::singleShot(kPanelsAwaitedMs, qApp, RequestClose);
        return;
    }
    ui::CallCtrlCallback(ui::PANEL, 0, ui::EVENT_CLOSE);
}

void InstallCloseSignals() {
    if (pipeFds[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pipeFds) != 0) return;
    auto* notifier = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buf[16];
        [[maybe_unused]] ssize_t n = ::read(pipeFds[1], buf, sizeof buf);
        RequestClose();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

} // namespace kvor::app
