// SPDX-License-Identifier: GPL-3.0-or-later
// Every command of the window as a QAction with its shortcut: RUN, STOP,
// VIDEO, GET, SEND, TEACH, RESET, CONNECT, SAVE GRAPH, LINE MONITOR, Open
// series (the review window, Ctrl+O; it has no button on the panel), the four
// pages, help on the focused control, About (also a click on the logo) and
// Quit. A command's action presses its button, as Space does, so the
// button's slot, its dimming and its help stay one thing; the action is
// enabled exactly when its button is.
//
// The menu button in the logo strip lists them all, with their keys.
#pragma once

#include "views/forms.h"
#include "views/help.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>
#include <vector>

class QAbstractButton;
class QMenu;
class QToolButton;

namespace kvor::views {

class CommandActions : public QObject {
  public:
    // `about` opens the About box, `openSeries` the review window's file dialog.
    CommandActions(Forms& forms, Help& help, std::function<void()> about,
                   std::function<void()> openSeries);

    // The action that presses `button`; nullptr for a button without one.
    QAction* actionOf(const QAbstractButton* button) const;
    // Shortcuts shown in a tooltip: "F5", "Ctrl+1, Alt+1".
    static QString KeysText(const QAction* action);
    const std::vector<QAction*>& all() const { return actions_; }

  protected:
    // A button dimmed or enabled: its action follows.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAction* add(const QString& text, const QList<QKeySequence>& keys);
    QAction* addFor(QAbstractButton* button, const QString& text, const QList<QKeySequence>& keys);

    Forms& forms_;
    std::vector<QAction*> actions_;
    std::vector<std::pair<QAbstractButton*, QAction*>> buttons_;
    QMenu* menu_;
    QToolButton* menuButton_;
    QAction* about_ = nullptr;
    // Compared only: the filter also sees the window's last events while
    // the forms are being destroyed.
    QObject* logo_ = nullptr;
};

} // namespace kvor::views
