// SPDX-License-Identifier: GPL-3.0-or-later
// The main panel's own behaviour: the four page buttons that act as one
// radio group, and its close and resize events.
#pragma once

#include "protocol/session.h"
#include "views/connection_dialog.h"
#include "views/forms.h"
#include "views/paths.h"
#include "views/roll_graph.h"

#include <QObject>

namespace kvor::views {

class MainPanel : public QObject {
  public:
    MainPanel(protocol::Session& session, Paths& paths, RollGraph& roll, Forms& forms,
              ConnectionSettings& connection);

    // Close: the settings file is written, a running loop stops, the port
    // closes and the event loop ends.
    void close();
    // Page button `index` (0 Para1 .. 3 Calib): the left mouse button going
    // down on it releases the others; its click shows its page.
    void pagePressed(int index);
    void pageClicked(int index);
    // The page shown, made so: its button pressed, the others released.
    void showPage(int index);

  protected:
    // The window's close (its close button, a close signal) and resize.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    protocol::Session& s_;
    Paths& paths_;
    RollGraph& roll_;
    Forms& forms_;
    ConnectionSettings& connection_;
    QAbstractButton* buttons_[4];
    QWidget* pages_[4];
};

} // namespace kvor::views
