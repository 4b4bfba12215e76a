// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/command_actions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace kvor::views {

namespace {

QList<QKeySequence> Keys(std::initializer_list<QKeySequence> keys) { return QList(keys); }

} // namespace

// The order of the calls below is the order of the menu. The menu and the actions belong to the
// main window, not to this object. `forms` and `help` are captured by reference and must live as
// long as an action can fire.
CommandActions::CommandActions(Forms& forms, Help& help, std::function<void()> about,
                               std::function<void()> openSeries)
    : forms_(forms), menu_(new QMenu(&forms.main)), menuButton_(forms.main.ui.BTNMenu) {
    Ui::MainPanel& m = forms.main.ui;
    addFor(m.BTNRun, "RUN", Keys({Qt::Key_F5}));
    addFor(m.BTNStop, "STOP", Keys({Qt::Key_Escape}));
    addFor(m.BTNVideo, "VIDEO", Keys({Qt::Key_F6}));
    menu_->addSeparator();
    addFor(m.BTNGet, "GET", Keys({QKeySequence(Qt::CTRL | Qt::Key_G)}));
    addFor(m.BTNSend, "SEND", Keys({QKeySequence(Qt::CTRL | Qt::Key_T)}));
    addFor(forms.para2.ui.ButtonTeach, "TEACH",
           Keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)}));
    addFor(m.ButtonReset, QCoreApplication::translate("Menu", "RESET max/min"),
           Keys({QKeySequence(Qt::CTRL | Qt::Key_R)}));
    menu_->addSeparator();
    addFor(m.TOGGBTNConnect, "CONNECT", Keys({QKeySequence(Qt::CTRL | Qt::Key_K)}));
    addFor(m.BTNSaveGraph, QCoreApplication::translate("Menu", "SAVE GRAPH"),
           Keys({QKeySequence(Qt::CTRL | Qt::Key_S)}));
    addFor(m.BTNLineMonitor, QCoreApplication::translate("Menu", "LINE MONITOR"),
           Keys({QKeySequence(Qt::CTRL | Qt::Key_L)}));
    QAction* review = add(QCoreApplication::translate("Menu", "Open series..."),
                          Keys({QKeySequence(Qt::CTRL | Qt::Key_O)}));
    review->setObjectName("OpenSeries");
    connect(review, &QAction::triggered, this, [openSeries] { openSeries(); });
    menu_->addSeparator();
    QAbstractButton* pages[] = {m.TOGGBTN_Para1, m.TOGGBTN_Para2, m.TOGGBTN_Recorder,
                                m.TOGGBTN_Calib};
    const char* pageNames[] = {
        QT_TRANSLATE_NOOP("Menu", "Para1 page"), QT_TRANSLATE_NOOP("Menu", "Para2 page"),
        QT_TRANSLATE_NOOP("Menu", "Recorder page"), QT_TRANSLATE_NOOP("Menu", "Calib page")};
    // The two arrays run in step, so a page and its name must keep the same index. The key codes
    // of the digits follow one another: i = 0 gives Ctrl+1 and Alt+1, i = 3 gives Ctrl+4 and
    // Alt+4.
    for (int i = 0; i < 4; ++i)
        addFor(pages[i], QCoreApplication::translate("Menu", pageNames[i]),
               Keys({QKeySequence(Qt::CTRL | (Qt::Key_1 + i)),
                     QKeySequence(Qt::ALT | (Qt::Key_1 + i))}));
    menu_->addSeparator();
    QAction* helpAction =
        add(QCoreApplication::translate("Menu", "Help on the focused control"), Keys({Qt::Key_F1}));
    // The focused control is looked up when the action fires, not now; it is nullptr when nothing
    // has the focus.
    connect(helpAction, &QAction::triggered, this,
            [&help] { help.showFor(QApplication::focusWidget()); });
    QAction* aboutAction = add(QCoreApplication::translate("Menu", "About K-VOR-MX-Reruz"), {});
    connect(aboutAction, &QAction::triggered, this, [about] { about(); });
    // A click on the logo opens the About box too.
    about_ = aboutAction;
    // The event filter triggers `about_` on a click on the logo, so `about_` is set before the
    // logo is watched.
    logo_ = forms.main.ui.LogoPicture;
    logo_->installEventFilter(this);
    forms.main.ui.LogoPicture->setCursor(Qt::PointingHandCursor);
    QAction* quit = add(QCoreApplication::translate("Menu", "Quit"),
                        Keys({QKeySequence(Qt::CTRL | Qt::Key_Q)}));
    // Closing the window, rather than ending the application directly, sends the usual close
    // event, so Quit behaves like the window's own close button.
    connect(quit, &QAction::triggered, this, [&forms] { forms.main.close(); });

    menuButton_->setMenu(menu_);
    // One press opens the menu at once; the button has no action of its own.
    menuButton_->setPopupMode(QToolButton::InstantPopup);
}

// The common step for each menu entry, with or without a button. An empty key list gives an entry
// without a shortcut.
QAction* CommandActions::add(const QString& text, const QList<QKeySequence>& keys) {
    auto* action = new QAction(text, &forms_.main);
    action->setShortcuts(keys);
    // The keys work wherever the focus is in the window.
    action->setShortcutContext(Qt::WindowShortcut);
    // The action is added to the window as well as to the menu, so that its shortcuts belong to
    // the window and work while the menu is closed.
    forms_.main.addAction(action);
    menu_->addAction(action);
    actions_.push_back(action);
    return action;
}

// Ties an action to a button in both directions: triggering the action clicks the button, and the
// event filter copies later changes of the button's enabled state to the action. The state of this
// moment has to be copied by hand, since no event will announce it.
QAction* CommandActions::addFor(QAbstractButton* button, const QString& text,
                                const QList<QKeySequence>& keys) {
    QAction* action = add(text, keys);
    action->setEnabled(button->isEnabled());
    // A button hidden on its own (RESET while the analog output is off) has
    // no command; one on a page that is not shown has.
    connect(action, &QAction::triggered, button, [button] {
        // isHidden() is true only for a widget hidden itself, while isVisible() is also false for
        // a button on a page that is not shown. TEACH therefore works from the menu while another
        // page is in front.
        if (button->isEnabled() && !button->isHidden()) button->click();
    });
    button->installEventFilter(this);
    buttons_.emplace_back(button, action);
    return action;
}

QAction* CommandActions::actionOf(const QAbstractButton* button) const {
    for (const auto& [b, action] : buttons_)
        if (b == button) return action;
    return nullptr;
}

// NativeText writes the keys as the platform does. An action without keys, such as About, gives an
// empty string.
QString CommandActions::KeysText(const QAction* action) {
    QStringList keys;
    for (const QKeySequence& key : action->shortcuts())
        keys << key.toString(QKeySequence::NativeText);
    return keys.join(", ");
}

bool CommandActions::eventFilter(QObject* watched, QEvent* event) {
    // The release is consumed here and does not reach the logo. Which mouse button it was makes no
    // difference.
    if (watched == logo_ && event->type() == QEvent::MouseButtonRelease) {
        about_->trigger();
        return true;
    }
    // Qt sends this event after the state has changed, so isEnabled() is already the new value. It
    // also comes when a parent is dimmed, so the action follows that too. Pointers are compared
    // first, and only the button that sent the event is asked.
    if (event->type() == QEvent::EnabledChange)
        for (const auto& [button, action] : buttons_)
            if (button == watched) action->setEnabled(button->isEnabled());
    // The other events pass on to their widget untouched.
    return false;
}

} // namespace kvor::views
