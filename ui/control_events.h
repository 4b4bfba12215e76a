// SPDX-License-Identifier: GPL-3.0-or-later
// What a user does to a control, told apart as the program needs it.
//
// Qt reports a button's click the same whatever made it; the program tells
// the left mouse button going down on it (RUN sends its dummy frame then,
// STOP stops at once) from the click that follows, and from a click by the
// Space key or by assistive technology, which have no such press. It also
// answers a right click (help), a right double click (the calibration lock)
// and any key while the control has the focus (STOP's panic key). A right
// click never opens a context menu.
//
// ControlEvents watches one control (its inner widgets too: a spin box's
// field) and emits these as signals. A checkable button's commit is its
// click, or a toggle outside a click: the toggle action of assistive
// technology.
#pragma once

#include <QObject>

class QWidget;

namespace kvor::ui {

class ControlEvents : public QObject {
    Q_OBJECT
  public:
    // The events of `control`: made on first use, owned by the control.
    static ControlEvents* of(QWidget* control);

  signals:
    // The left mouse button went down on the control (not a key, not
    // assistive technology).
    void leftPressed();
    // A button clicked by mouse, key or assistive technology, or toggled by
    // assistive technology.
    void committed();
    void rightClicked();
    void rightDoubleClicked();
    // A key went down while the control had the focus.
    void keyPressed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit ControlEvents(QWidget* control);
    bool mousePress_ = false; // a left mouse press on the button, reported by pressed()
    bool clicking_ = false;   // between the button's pressed() and released()
};

} // namespace kvor::ui
