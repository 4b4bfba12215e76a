// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/main_panel.h"

#include "ui/control_events.h"
#include "ui/widget_values.h"
#include "views/settings_file.h"

#include <QEvent>
#include <QPushButton>

namespace kvor::views {

namespace {
constexpr double kClosePause = 0.2;
}

MainPanel::MainPanel(protocol::Session& session, Paths& paths, RollGraph& roll, Forms& forms,
                     ConnectionSettings& connection)
    : s_(session), paths_(paths), roll_(roll), forms_(forms),
      connection_(connection), buttons_{forms.main.ui.TOGGBTN_Para1, forms.main.ui.TOGGBTN_Para2,
                                        forms.main.ui.TOGGBTN_Recorder,
                                        forms.main.ui.TOGGBTN_Calib},
      pages_{&forms.para1, &forms.para2, &forms.recorder, &forms.calib} {
    forms.main.installEventFilter(this);
    for (int i = 0; i < 4; ++i) {
        ui::ControlEvents* events = ui::ControlEvents::of(buttons_[i]);
        connect(events, &ui::ControlEvents::leftPressed, this, [this, i] { pagePressed(i); });
        connect(events, &ui::ControlEvents::committed, this, [this, i] { pageClicked(i); });
    }
}

bool MainPanel::eventFilter(QObject*, QEvent* e) {
    if (e->type() == QEvent::Close) {
        e->ignore(); // the program decides how it ends
        close();
        return true;
    }
    if (e->type() == QEvent::Resize) roll_.applyTraceSettings();
    return false;
}

void MainPanel::close() {
    WriteAppVarToIniFile(paths_.settingsFile, s_, connection_, forms_.main);
    s_.requestStop();
    s_.loop.delay(kClosePause);
    s_.link.CloseCom();
    s_.loop.quit(0);
}

// The page buttons act as one radio group. The click releases the others
// too: the Space key and assistive technology click without a left press.
void MainPanel::pagePressed(int index) {
    for (int i = 0; i < 4; ++i)
        if (i != index) ui::setChecked(buttons_[i], false);
}

void MainPanel::pageClicked(int index) { showPage(index); }

void MainPanel::showPage(int index) {
    for (int i = 0; i < 4; ++i) {
        ui::setChecked(buttons_[i], i == index);
        if (i == index) {
            pages_[i]->show();
            pages_[i]->raise();
        } else {
            pages_[i]->hide();
        }
    }
    // A dialog that is open stays in front of the pages.
    if (!forms_.dialog.isHidden()) forms_.dialog.raise();
}

} // namespace kvor::views
