// SPDX-License-Identifier: GPL-3.0-or-later
// A round indicator lamp: lit (its colour) or dark.
#pragma once

#include <QColor>
#include <QWidget>

namespace kvor::ui {

class Lamp : public QWidget {
    Q_OBJECT
  public:
    explicit Lamp(QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    void setOnColor(QColor c);
    QSize sizeHint() const override { return {22, 22}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    bool on_ = false;
    QColor onColor_{0x00, 0xC0, 0x00};
};

} // namespace kvor::ui
