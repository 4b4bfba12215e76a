// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/forms.h"

#include "ui/control_events.h"
#include "ui/screen_fit.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kvor::views {

namespace {

// The pages lie below the logo strip, in the left column of the main panel;
// the dialog opens over the graphs.
constexpr QPoint kPagePlace{8, 68};
constexpr QPoint kDialogPlace{336, 278};
bool IsDark(const QPalette& p) {
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

// The content in a scroll area that fills the window.
QScrollArea* Scrolled(QWidget& window, QWidget* content) {
    auto* scroll = new QScrollArea(&window);
    scroll->setObjectName("MainScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // no Tab stop of its own
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* box = new QVBoxLayout(&window);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(scroll);
    return scroll;
}

// Every control of a form: its events told apart, and the text field of an
// editable drop-down limited to the characters its form allows (the
// drop-down's maxLength property).
void Prepare(QWidget* form) {
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith("qt_")) continue;
        const char* cls = w->metaObject()->className();
        if (qstrcmp(cls, "QLabel") == 0 || qstrcmp(cls, "QFrame") == 0 ||
            qstrcmp(cls, "QWidget") == 0)
            continue;
        ui::ControlEvents::of(w);
        auto* combo = qobject_cast<QComboBox*>(w);
        const QVariant max = w->property("maxLength");
        if (combo && combo->lineEdit() && max.isValid())
            combo->lineEdit()->setMaxLength(max.toInt());
    }
}

} // namespace

QPalette PanelPalette(const QPalette& desktop) {
    if (!IsDark(desktop)) {
        // Every colour set, so that a later dark theme changes none.
        QPalette p;
        for (int g = 0; g < QPalette::NColorGroups; ++g)
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                const auto group = QPalette::ColorGroup(g);
                const auto role = QPalette::ColorRole(r);
                p.setBrush(group, role, desktop.brush(group, role));
            }
        return p;
    }
    QPalette p(QColor(0xf8, 0xf9, 0xfb), QColor(0xe8, 0xeb, 0xef)); // button, window
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, QColor(0x1d, 0x27, 0x33));
        p.setColor(group, QPalette::ButtonText, QColor(0x1d, 0x27, 0x33));
        p.setColor(group, QPalette::Text, QColor(0x10, 0x2a, 0x43));
        p.setColor(group, QPalette::Base, Qt::white);
        p.setColor(group, QPalette::AlternateBase, QColor(0xf2, 0xf6, 0xfa));
        p.setColor(group, QPalette::Highlight, QColor(0x00, 0x80, 0xff));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
        p.setColor(group, QPalette::ToolTipText, Qt::black);
        p.setColor(group, QPalette::PlaceholderText, QColor(0x9a, 0xa3, 0xad));
        p.setColor(group, QPalette::Link, QColor(0x00, 0x66, 0xcc));
    }
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(QPalette::Disabled, role, QColor(0x9a, 0xa3, 0xad));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0xee, 0xf0, 0xf2));
    return p;
}

// The window grows from its drawn size, its pages with it; both columns are
// full at that size, and a smaller window scrolls. The content is laid out
// before the scroll area sizes it, and is in the scroll area before the
// pages are made on it: a widget that changes its parent takes the panels'
// style again, with all it holds.
Forms::Forms()
    : content(main.ui.MainContent), layout(new ui::AnchoredLayout(content)),
      scroll(Scrolled(main, content)), para1(content), para2(content), recorder(content),
      calib(content), dialog(content) {
    Prepare(content);                               // the pages too
    content->setAttribute(Qt::WA_StyledBackground); // the panel's own background
    for (QWidget* page : {static_cast<QWidget*>(&para1), static_cast<QWidget*>(&para2),
                          static_cast<QWidget*>(&recorder), static_cast<QWidget*>(&calib),
                          static_cast<QWidget*>(&dialog)}) {
        page->hide(); // until the program shows it
        layout->addPage(page);
        // Its widgets polished now, so that the style sheets' palettes come
        // before the panels' palettes below, not after them.
        page->ensurePolished();
        page->move(page == &dialog ? kDialogPlace : kPagePlace);
    }
    // Under the panels' style sheets a widget does not take its parent's
    // palette: each gets its own, and keeps it when the desktop's changes.
    // One palette made for each class.
    QHash<const QMetaObject*, QPalette> palettes;
    const auto setPanelPalette = [&palettes](QWidget* w) {
        const QMetaObject* cls = w->metaObject();
        if (!palettes.contains(cls)) palettes.insert(cls, PanelPalette(QApplication::palette(w)));
        w->setPalette(palettes.value(cls));
    };
    for (QWidget* w : main.findChildren<QWidget*>()) setPanelPalette(w);
    setPanelPalette(&main);
    screenFit = new ui::ScreenFit(main, content->minimumSize());
}

} // namespace kvor::views
