// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace kvor::ui {

namespace {

// A title bar's height, for a window whose frame the window manager has not
// drawn yet.
constexpr int kTitleBarGuess = 32;

} // namespace

ScreenFit::ScreenFit(QWidget& window, QSize least)
    : QObject(&window), window_(window), least_(least) {
    window.setMinimumSize(least);
    window.installEventFilter(this);
}

void ScreenFit::fit(QSize available) {
    QSize frame = window_.frameGeometry().size() - window_.size();
    if (frame.isEmpty()) frame = QSize(0, kTitleBarGuess);
    const QSize room = (available - frame).expandedTo(QSize(1, 1));
    window_.setMinimumSize(least_.boundedTo(room));
    if (window_.width() > room.width() || window_.height() > room.height())
        window_.resize(window_.size().boundedTo(room));
}

void ScreenFit::fitToScreen() {
    // The off-screen platform's screen is a made-up size nobody looks at.
    if (QGuiApplication::platformName() == "offscreen") return;
    if (const QScreen* screen = window_.screen()) fit(screen->availableGeometry().size());
}

bool ScreenFit::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Show) {
        fitToScreen();
        // A window moved to another screen fits that one.
        if (!watchingScreen_ && window_.windowHandle()) {
            connect(window_.windowHandle(), &QWindow::screenChanged, this,
                    [this] { fitToScreen(); });
            watchingScreen_ = true;
        }
    }
    return false;
}

} // namespace kvor::ui
