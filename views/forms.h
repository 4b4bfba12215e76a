// SPDX-License-Identifier: GPL-3.0-or-later
// The window's six forms, made from their Designer files (ui/forms), with
// their widgets as typed members (forms.main.ui.BTNRun): the main window
// and, as its children, the four pages, which lie on top of each other below
// the logo strip (one is shown at a time), and the connection dialog over
// the graphs. The objectNames are the control names the manuals use.
//
// The main window's controls lie on a content widget in a scroll area: on a
// screen too small for the window the content scrolls. The panels keep
// their own light colours under a dark desktop theme.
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

#include "ui/anchored_layout.h"
#include "ui/screen_fit.h"

#include <QPalette>
#include <QScrollArea>
#include <QWidget>

namespace kvor::views {

// The panels' palette: the desktop's when it is light, else a light one of
// the panels' own, so that texts drawn in the palette's colours stay
// readable on the panels' light backgrounds.
QPalette PanelPalette(const QPalette& desktop);

// A form made on its parent from the start takes the parent's style as its
// widgets are made, rather than all over again when it moves.
template <class Form> class Panel : public QWidget {
  public:
    explicit Panel(QWidget* parent = nullptr) : QWidget(parent) { ui.setupUi(this); }
    Form ui;
};

struct Forms {
    Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    Panel<Ui::MainPanel> main;
    // What the main window's controls lie on, how they grow with the window,
    // and what scrolls them.
    QWidget* content;
    ui::AnchoredLayout* layout;
    QScrollArea* scroll;
    ui::ScreenFit* screenFit;
    // On the content.
    Panel<Ui::Para1Page> para1;
    Panel<Ui::Para2Page> para2;
    Panel<Ui::RecorderPage> recorder;
    Panel<Ui::CalibPage> calib;
    Panel<Ui::ConnectionDialog> dialog;
};

} // namespace kvor::views
