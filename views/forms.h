// The window's six forms, made from their Designer files (ui/forms), with
// their widgets as typed members (forms.main.ui.BTNRun): the main window
// and, as its children, the four pages, which lie on top of each other below
// the logo strip (one is shown at a time), and the connection dialog over
// the graphs. The objectNames are the control names the manuals use.
//
// Every control's events are told apart (ui::ControlEvents) from the start,
// so a right click anywhere on the panels is the program's, never a context
// menu.
#pragma once

#include "ui_calib_page.h"
#include "ui_connection_dialog.h"
#include "ui_main_panel.h"
#include "ui_para1_page.h"
#include "ui_para2_page.h"
#include "ui_recorder_page.h"

#include <QWidget>

namespace kvor::views {

template <class Form> class Panel : public QWidget {
  public:
    Panel() { ui.setupUi(this); }
    Form ui;
};

struct Forms {
    Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    Panel<Ui::MainPanel> main;
    Panel<Ui::Para1Page> para1;
    Panel<Ui::Para2Page> para2;
    Panel<Ui::RecorderPage> recorder;
    Panel<Ui::CalibPage> calib;
    Panel<Ui::ConnectionDialog> dialog;
};

} // namespace kvor::views
