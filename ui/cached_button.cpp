// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cached_button.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace kvor::ui {

void CachedButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    // Hover, press and focus arrive through the state flags, so each such change gives a new
    // picture.
    const Look look{size(),       devicePixelRatioF(),  option.text,
                    option.state, int(option.features), option.palette.cacheKey()};
    if (!valid_ || !(look == shown_)) {
        // The pixmap is in device pixels: a 100 x 30 button at ratio 2 needs 200 x 60. Setting the
        // ratio lets the style go on drawing in 100 x 30 coordinates.
        picture_ = QPixmap(look.size * look.ratio);
        picture_.setDevicePixelRatio(look.ratio);
        // A new pixmap has undefined contents; what the style leaves unpainted must let the
        // background through.
        picture_.fill(Qt::transparent);
        QPainter painter(&picture_);
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
        shown_ = look;
        valid_ = true;
    }
    QPainter(this).drawPixmap(0, 0, picture_);
}

void CachedButton::changeEvent(QEvent* event) {
    // A new style sheet or font draws differently with the same look.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) valid_ = false;
    QPushButton::changeEvent(event);
}

} // namespace kvor::ui
