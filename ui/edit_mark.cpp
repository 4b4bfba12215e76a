// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/edit_mark.h"

#include <QAbstractButton>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

namespace kvor::ui {

namespace {

const QColor kMarkColour(0xE8, 0x59, 0x0C);
constexpr const char* kFrameName = "kvorEditFrame";

// Drawn over the control, the size of the control, and deaf to the mouse:
// clicks, right clicks (help) and tooltips reach the control beneath.
class EditFrame : public QWidget {
  public:
    explicit EditFrame(QWidget* control) : QWidget(control) {
        setObjectName(kFrameName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(control->rect());
        // Qt does not resize a child along with its parent, so the frame follows the control's
        // resize events.
        control->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        // False passes each event on, so the control still handles its own resize.
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kMarkColour, 2));
        p.setBrush(Qt::NoBrush);
        // The 2-wide pen straddles its path; on a 100x20 control the path runs from 1 to 99
        // across, so the stroke fills 0 to 100 and is not clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
};

QIcon Dot() {
    QPixmap dot(16, 16);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(kMarkColour);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(dot);
}

} // namespace

void setEditMark(QWidget* control, bool edited) {
    if (hasEditMark(control) == edited) return;
    control->setProperty(kEditedProperty, edited);
    // Direct children only, since a marked control nested deeper has a frame of the same name.
    QWidget* frame = control->findChild<QWidget*>(kFrameName, Qt::FindDirectChildrenOnly);
    if (!edited) {
        // Hidden, not deleted: the next marking finds and reuses it.
        if (frame) frame->hide();
        return;
    }
    if (!frame) frame = new EditFrame(control);
    frame->setGeometry(control->rect());
    // Children added to the control after the frame would otherwise cover it.
    frame->raise();
    frame->show();
}

void setPageMark(QAbstractButton* button, bool edited) {
    if (hasEditMark(button) == edited) return;
    button->setProperty(kEditedProperty, edited);
    button->setIcon(edited ? Dot() : QIcon());
}

// A property never set gives an invalid QVariant, which reads as false: unmarked.
bool hasEditMark(const QWidget* w) { return w->property(kEditedProperty).toBool(); }

} // namespace kvor::ui
