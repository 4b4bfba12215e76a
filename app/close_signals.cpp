#include "app/close_signals.h"

#include "cli/signal_events.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>

namespace kvor::app {

namespace {
// How often a close that came before the panels looks for them again.
constexpr int kPanelsAwaitedMs = 10;
} // namespace

void RequestClose() {
    if (!ui::PanelWidget(ui::PANEL)) {
        QTimer::singleShot(kPanelsAwaitedMs, qApp, RequestClose);
        return;
    }
    ui::CallCtrlCallback(ui::PANEL, 0, ui::EVENT_CLOSE);
}

void InstallCloseSignals() {
    cli::CatchSignals({SIGINT, SIGTERM}, [](int) { RequestClose(); });
}

} // namespace kvor::app
