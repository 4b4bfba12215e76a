// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a window within the screen it is on: its minimum size never exceeds
// the screen's available area (less the window's frame), and a window that
// opens larger than that area opens at that area's size. What does not fit
// is the window's to scroll.
#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace kvor::ui {

class ScreenFit : public QObject {
  public:
    // `least`: the smallest size the window's content is usable at.
    ScreenFit(QWidget& window, QSize least);

    // The window fitted to an available area of `available` (frame included).
    void fit(QSize available);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fitToScreen();

    QWidget& window_;
    QSize least_;
    bool watchingScreen_ = false;
};

} // namespace kvor::ui
