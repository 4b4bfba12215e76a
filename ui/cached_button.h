// SPDX-License-Identifier: GPL-3.0-or-later
// A button that sits on top of a live graph is repainted with every replot of
// the graph beneath it. Drawn by the style sheet, that costs about as much as
// the graph itself; copying its last picture costs almost nothing. The form
// makes such a button a CachedButton, which keeps its picture and draws it
// again for as long as nothing that shows has changed.
#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QStyle>

namespace kvor::ui {

class CachedButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // What the picture depends on.
    struct Look {
        QSize size;
        qreal ratio = 0;
        QString text;
        QStyle::State state;
        int features = 0;
        qint64 palette = 0;
        bool operator==(const Look&) const = default;
    };

    QPixmap picture_;
    Look shown_;
    bool valid_ = false;
};

} // namespace kvor::ui
