// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/lamp_widget.h"

#include <QPainter>

namespace kvor::ui {

Lamp::Lamp(QWidget* parent) : QWidget(parent) {}

void Lamp::setOn(bool on) {
    // Setting the state the lamp already has returns early, so repeated calls cost no repaint.
    if (on_ == on) return;
    on_ = on;
    update();
}

void Lamp::setOnColor(QColor c) {
    onColor_ = c;
    update();
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The two pixels keep the outline inside the widget: at 22 by 22 the circle is 20 wide and
    // starts at 1, 1.
    const int d = qMin(width(), height()) - 2;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    // Disabled grey goes before on or off.
    const QColor fill = !isEnabled() ? QColor(0xC8, 0xC8, 0xC8)
                        : on_        ? onColor_
                                     : QColor(0x40, 0x40, 0x40);
    QRadialGradient g(r.center() - QPointF(d / 5.0, d / 5.0), d * 0.7);
    g.setColorAt(0, fill.lighter(160));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.drawEllipse(r);
}

} // namespace kvor::ui
