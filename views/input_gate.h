// SPDX-License-Identifier: GPL-3.0-or-later
// Who may take the user's input in the main window. While the connect
// sequence runs the window takes none (a busy cursor shows it), so the
// sequence's order and pauses stay its own. While the connection dialog is
// open it is the only part that takes input: Tab moves among its controls
// only, Esc is its discard button and Enter its default button.
//
// Everywhere in the window, Enter presses the focused button.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace kvor::views {

class InputGate : public QObject {
  public:
    // `defaultButton` names the dialog's default button at the moment Enter
    // is pressed.
    InputGate(QWidget& window, QWidget& dialog, QAbstractButton& discard,
              std::function<QAbstractButton*()> defaultButton);
    ~InputGate() override;
    InputGate(const InputGate&) = delete;
    InputGate& operator=(const InputGate&) = delete;

    void setBusy(bool busy);
    bool busy() const { return busy_; }
    // The dialog is open and holds the input.
    bool dialogHolds() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool inWindow(const QWidget* w) const;
    bool inDialog(const QWidget* w) const;
    // Tab and Backtab among the dialog's controls.
    void moveFocusInDialog(bool forward);
    bool dialogKey(QWidget* target, int key);

    // Watched until the window goes, which may be before the gate.
    QPointer<QWidget> window_, dialog_;
    QAbstractButton& discard_;
    QPointer<QWidget> lastDialogFocus_;
    std::function<QAbstractButton*()> defaultButton_;
    bool busy_ = false;
};

} // namespace kvor::views
