#include "views/forms.h"

#include "ui/anchored_layout.h"
#include "ui/control_events.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace kvor::views {

namespace {

// The pages lie below the logo strip, in the left column of the main panel;
// the dialog opens over the graphs.
constexpr QPoint kPagePlace{8, 68};
constexpr QPoint kDialogPlace{336, 278};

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

Forms::Forms() {
    Prepare(&main);
    // The window grows from its drawn size; its pages grow with it.
    auto* layout = new ui::AnchoredLayout(&main);
    for (QWidget* page : {static_cast<QWidget*>(&para1), static_cast<QWidget*>(&para2),
                          static_cast<QWidget*>(&recorder), static_cast<QWidget*>(&calib),
                          static_cast<QWidget*>(&dialog)}) {
        Prepare(page);
        page->setParent(&main);
        page->hide(); // until the program shows it
        layout->addPage(page);
        page->move(page == &dialog ? kDialogPlace : kPagePlace);
    }
}

} // namespace kvor::views
