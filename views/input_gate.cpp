// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/input_gate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace kvor::views {

namespace {

bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: return true;
    default: return false;
    }
}

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

InputGate::InputGate(QWidget& window, QWidget& dialog, QAbstractButton& discard,
                     std::function<QAbstractButton*()> defaultButton)
    : window_(&window), dialog_(&dialog), discard_(discard),
      defaultButton_(std::move(defaultButton)) {
    qApp->installEventFilter(this);
}

InputGate::~InputGate() { setBusy(false); }

void InputGate::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool InputGate::dialogHolds() const { return dialog_ && dialog_->isVisibleTo(window_); }

bool InputGate::inWindow(const QWidget* w) const {
    return w && window_ && (w == window_ || window_->isAncestorOf(w));
}

bool InputGate::inDialog(const QWidget* w) const {
    return w && dialog_ && (w == dialog_ || dialog_->isAncestorOf(w));
}

bool InputGate::eventFilter(QObject* watched, QEvent* event) {
    if (!window_ || !dialog_) return false;
    if (watched == dialog_ && event->type() == QEvent::Show) {
        // The dialog takes the focus: its first control.
        QTimer::singleShot(0, dialog_, [this] {
            if (dialogHolds() && !inDialog(QApplication::focusWidget())) moveFocusInDialog(true);
        });
        return false;
    }
    if (event->type() == QEvent::FocusIn && dialogHolds())
        if (auto* w = qobject_cast<QWidget*>(watched); w && inDialog(w)) lastDialogFocus_ = w;
    if (!IsInput(event->type())) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || !inWindow(target)) return false;

    const bool blocked = busy_ || (dialogHolds() && !inDialog(target));
    if (event->type() == QEvent::ShortcutOverride) {
        // While the window is busy or the dialog is open, no shortcut of the
        // window runs: the key goes to the focused control as a key press.
        if (busy_ || dialogHolds()) {
            event->accept();
            return true;
        }
        return false;
    }
    if (blocked) {
        // A click beside the open dialog leaves the focus in it.
        if (event->type() == QEvent::MouseButtonPress && !busy_ && lastDialogFocus_)
            lastDialogFocus_->setFocus(Qt::OtherFocusReason);
        // A button pressed before the gate closed comes up without acting.
        if (event->type() == QEvent::MouseButtonRelease)
            if (auto* button = qobject_cast<QAbstractButton*>(target); button && button->isDown())
                button->setDown(false);
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (dialogHolds() && dialogKey(target, key)) return true;
    if (IsEnter(key) && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        // Enter presses the focused button, after the key's own handling
        // (on STOP, any key stops a running loop first).
        if (auto* button = qobject_cast<QAbstractButton*>(target)) {
            QTimer::singleShot(0, button, [button] {
                if (button->isEnabled() && button->isVisible()) button->click();
            });
        }
    }
    return false;
}

bool InputGate::dialogKey(QWidget* target, int key) {
    switch (key) {
    case Qt::Key_Tab: moveFocusInDialog(true); return true;
    case Qt::Key_Backtab: moveFocusInDialog(false); return true;
    case Qt::Key_Escape:
        if (discard_.isEnabled()) discard_.click();
        return true;
    default: break;
    }
    if (!IsEnter(key) || qobject_cast<QAbstractButton*>(target)) return false;
    if (QAbstractButton* button = defaultButton_(); button && button->isEnabled()) button->click();
    return true;
}

void InputGate::moveFocusInDialog(bool forward) {
    std::vector<QWidget*> stops;
    for (QWidget* w = dialog_->nextInFocusChain(); w && w != dialog_; w = w->nextInFocusChain()) {
        if (inDialog(w) && w->isVisibleTo(dialog_) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy())
            stops.push_back(w);
    }
    if (stops.empty()) return;
    // The stop that holds the focus: the focused widget or its parent
    // (an editable drop-down's line edit).
    int at = -1;
    for (QWidget* w = QApplication::focusWidget(); w && at < 0 && w != dialog_;
         w = w->parentWidget())
        for (size_t i = 0; i < stops.size(); ++i)
            if (stops[i] == w) at = int(i);
    const int n = int(stops.size());
    const int next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    stops[size_t(next)]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

} // namespace kvor::views
