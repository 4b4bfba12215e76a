// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/control_events.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace kvor::ui {

namespace {
constexpr const char* kName = "kvorControlEvents";
}

ControlEvents* ControlEvents::of(QWidget* control) {
    if (auto* events = control->findChild<ControlEvents*>(kName, Qt::FindDirectChildrenOnly))
        return events;
    return new ControlEvents(control);
}

// A button's click runs from pressed() to released(): the toggle of a
// checkable button inside it belongs to the click. A left mouse press is
// seen by the filter before the button takes it; the button's pressed()
// signal, within the same event, reports it.
ControlEvents::ControlEvents(QWidget* control) : QObject(control) {
    setObjectName(kName);
    control->installEventFilter(this);
    for (QWidget* child : control->findChildren<QWidget*>()) child->installEventFilter(this);
    auto* b = qobject_cast<QAbstractButton*>(control);
    if (!b) return;
    connect(b, &QAbstractButton::pressed, this, [this] {
        clicking_ = true;
        if (std::exchange(mousePress_, false)) emit leftPressed();
    });
    connect(b, &QAbstractButton::released, this, [this] { clicking_ = false; });
    connect(b, &QAbstractButton::clicked, this, [this] { emit committed(); });
    connect(b, &QAbstractButton::toggled, this, [this](bool) {
        if (!clicking_) emit committed();
    });
}

bool ControlEvents::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        const auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::RightButton) {
            emit rightClicked();
            return true;
        }
        if (me->button() == Qt::LeftButton) {
            if (qobject_cast<QAbstractButton*>(watched))
                mousePress_ = true;
            else
                emit leftPressed();
        }
        break;
    }
    // A left press beside the button (no pressed() followed) is forgotten at
    // its release, or at a key that presses the button meanwhile.
    case QEvent::MouseButtonRelease: mousePress_ = false; break;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            emit rightDoubleClicked();
            return true;
        }
        break;
    case QEvent::ContextMenu: return true; // right clicks are help, not menus
    case QEvent::KeyPress:
        mousePress_ = false;
        emit keyPressed();
        break;
    default: break;
    }
    return false;
}

} // namespace kvor::ui
