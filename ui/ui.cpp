/*
 * Puts a toolkit of numbered panels and controls on top of Qt widgets, so that the rest of the
 * program works with integers instead of widget pointers. LoadPanel builds a form, looks up its
 * controls by object name, and records them in the shared map of panels before wiring their
 * signals. User actions then run from event filters and signals through Deliver to the handler
 * stored for that panel and control. In the other direction, the setters and getters find the
 * widget and act by its type, with signals blocked for values. Unknown numbers are mostly ignored
 * or answered with a neutral value. UiReset empties the shared state.
 */
#include "ui/ui.h"

#include "ui/anchored_layout.h"
#include "ui/graph_widget.h"
#include "ui/lamp_widget.h"

#include "ui_calib_page.h"
#include "ui_connection_dialog.h"
#include "ui_main_panel.h"
#include "ui_para1_page.h"
#include "ui_para2_page.h"
#include "ui_recorder_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBackingStore>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextBlock>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <QTextDocument>
#include <QVariant>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kvor::ui {

namespace {

// Ties a control's number to the object name its widget has in the form.
struct ControlName {
    int number;
    const char* objectName;
};

// Turns a control list into a table: an entry (FOO, 3) becomes {3, "FOO"}. The identifier itself
// is the object name, so renaming a control in the list or in the form alone makes LoadPanel fail.
#define KVOR_NAME_ENTRY(name, number) {number, #name},
const ControlName kMainNames[] = {KVOR_MAIN_CONTROLS(KVOR_NAME_ENTRY)};
const ControlName kPara1Names[] = {KVOR_PARA1_CONTROLS(KVOR_NAME_ENTRY)};
const ControlName kPara2Names[] = {KVOR_PARA2_CONTROLS(KVOR_NAME_ENTRY)};
const ControlName kRecorderNames[] = {KVOR_RECORDER_CONTROLS(KVOR_NAME_ENTRY)};
const ControlName kCalibNames[] = {KVOR_CALIB_CONTROLS(KVOR_NAME_ENTRY)};
const ControlName kPopupNames[] = {KVOR_POPUP_CONTROLS(KVOR_NAME_ENTRY)};
#undef KVOR_NAME_ENTRY

// The Form object holds just pointers to the widgets, so it may go at the end of the function. The
// widgets belong to w and are found again by name.
template <class Form> QWidget* BuildForm(QWidget* parent) {
    auto* w = new QWidget(parent);
    Form form;
    form.setupUi(w);
    return w;
}

// What LoadPanel needs to know of a panel: the function that builds it and the controls it must
// contain.
struct FormDef {
    QWidget* (*build)(QWidget*);
    const ControlName* names;
    int count;
};

// Takes the table by reference to its array, so the compiler supplies the count and it cannot
// drift from the list.
template <size_t N> FormDef Form(QWidget* (*build)(QWidget*), const ControlName (&names)[N]) {
    return FormDef{build, names, int(N)};
}

FormDef FormOf(PanelId id) {
    switch (id) {
    case PANEL: return Form(BuildForm<Ui::MainPanel>, kMainNames);
    case PARA1: return Form(BuildForm<Ui::Para1Page>, kPara1Names);
    case PARA2: return Form(BuildForm<Ui::Para2Page>, kPara2Names);
    case RECORDER: return Form(BuildForm<Ui::RecorderPage>, kRecorderNames);
    case CALIB: return Form(BuildForm<Ui::CalibPage>, kCalibNames);
    case POPUP: return Form(BuildForm<Ui::ConnectionDialog>, kPopupNames);
    }
    // An id without a form gives a null build function, which LoadPanel answers with -1.
    return FormDef{nullptr, nullptr, 0};
}

// Per control: its widget and the colours set by the program, which are
// applied on top of the form's own style sheet.
struct Control {
    QWidget* widget = nullptr;
    QString baseStyle;
    // -1 means the program has set nothing. It cannot be 0, which is black for the colours and
    // normal weight for bold; the wider type keeps -1 apart from the 24-bit colours.
    int64_t bg = -1, fg = -1;
    int bold = -1;
    // Strings the program attaches to a control by name. They do not touch the widget.
    std::map<std::string, std::string> attrs;
};

struct Panel {
    PanelId id;
    QWidget* widget = nullptr;
    std::map<int, Control> controls;
    // Numbers for NewTextMsg, counted upward and not reused while the panel lives. A form's own
    // control numbers must stay below 1000, or a run-time label would take over their entry.
    int nextRuntimeControl = 1000;
    AnchoredLayout* layout = nullptr; // of a window, owned by its widget
};

// In a std::map an entry keeps its address while others come and go, so a pointer from FindPanel
// stays good until that panel itself is discarded.
std::map<int, Panel> panels;                         // by handle
// Kept apart from the panels: a handler can be set before its panel is loaded, and it survives the
// panel being discarded and loaded again.
std::map<std::pair<int, int>, CtrlHandler> handlers; // by (panel id, control)
PopupResponder* responder = nullptr;
RightClickHook rightClickHook;

Panel* FindPanel(int handle) {
    auto it = panels.find(handle);
    return it == panels.end() ? nullptr : &it->second;
}

Control* FindControl(int panel, int control) {
    Panel* p = FindPanel(panel);
    if (!p) return nullptr;
    auto it = p->controls.find(control);
    return it == p->controls.end() ? nullptr : &it->second;
}

QWidget* W(int panel, int control) {
    Control* c = FindControl(panel, control);
    return c ? c->widget : nullptr;
}

// The meeting point of user events and CallCtrlCallback. It returns the handler's result, or 0
// when the panel or the handler is missing.
int Deliver(int panel, int control, int event) {
    Panel* p = FindPanel(panel);
    if (!p) return 0;
    if (event == EVENT_RIGHT_CLICK && rightClickHook) {
        // The copy lets the hook be replaced while it runs.
        const RightClickHook hook = rightClickHook;
        hook(panel, control);
    }
    auto it = handlers.find({p->id, control});
    if (it == handlers.end() || !it->second) return 0;
    // A copy: a handler may run for long (a measurement loop) while others
    // come and go.
    const CtrlHandler handler = it->second;
    return handler(panel, control, event);
}

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }
QColor RGB(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Rebuilds the whole style sheet from the stored fields, so a change of one colour keeps the other
// settings. With bg 0xFF0000 on a QLabel the added rule is "QLabel {background-color: #ff0000;}".
// It comes after the form's style, so that it wins over an equally specific rule there.
void ApplyStyle(Control& c) {
    QString extra;
    const char* cls = c.widget->metaObject()->className();
    if (c.bg >= 0 || c.fg >= 0 || c.bold >= 0) {
        extra = QString("%1 {").arg(cls);
        if (c.bg >= 0) extra += QString("background-color: %1;").arg(RGB(uint32_t(c.bg)).name());
        if (c.fg >= 0) extra += QString("color: %1;").arg(RGB(uint32_t(c.fg)).name());
        if (c.bold >= 0) extra += c.bold ? "font-weight: bold;" : "font-weight: normal;";
        extra += "}";
    }
    c.widget->setStyleSheet(c.baseStyle.isEmpty() ? extra : c.baseStyle + "\n" + extra);
}

// Translates the mouse and key events of a control (and of its inner
// widgets) into toolkit events.
//
// A button's left press is the left mouse button going down on it: Qt's
// pressed() signal also comes from the Space key and from click() (assistive
// technology, shortcuts), which the toolkit reports as a key press or only as
// the commit. So the filter notes a left mouse press on a button, and the
// button's pressed() signal, which follows within the same event, reports it.
class EventTranslator : public QObject {
  public:
    EventTranslator(int panel, int control, QObject* parent)
        : QObject(parent), panel_(panel), control_(control) {}

    // True once after a left mouse press on the button.
    bool takeMousePress() { return std::exchange(mousePress_, false); }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::RightButton) {
                Deliver(panel_, control_, EVENT_RIGHT_CLICK);
                // Swallowed: Qt does not see the right press, so the widget does not react to it
                // as well.
                return true;
            }
            if (me->button() == Qt::LeftButton) {
                if (qobject_cast<QAbstractButton*>(watched))
                    mousePress_ = true; // reported by the button's pressed() signal
                else
                    Deliver(panel_, control_, EVENT_LEFT_CLICK);
            }
            break;
        }
        // A left press beside the button (no pressed() followed) is forgotten
        // at its release, or at a key that presses the button meanwhile.
        case QEvent::MouseButtonRelease: mousePress_ = false; break;
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::RightButton) {
                Deliver(panel_, control_, EVENT_RIGHT_DOUBLE_CLICK);
                return true;
            }
            break;
        }
        case QEvent::ContextMenu: return true; // right clicks are help, not menus
        case QEvent::KeyPress:
            mousePress_ = false;
            // The handler's result is not used here and the key still goes on to the widget, so
            // reporting a key does not stop it from typing or pressing.
            Deliver(panel_, control_, EVENT_KEYPRESS);
            break;
        default: break;
        }
        return false;
    }

  private:
    int panel_, control_;
    bool mousePress_ = false;
};

// Close and resize of a panel go to its control-0 handler.
class PanelTranslator : public QObject {
  public:
    PanelTranslator(int panel, QObject* parent) : QObject(parent), panel_(panel) {}

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close) {
            // Ignoring and swallowing the event keeps the window open. It goes away when the
            // handler hides or discards the panel.
            e->ignore(); // the handler decides how the program ends
            Deliver(panel_, 0, EVENT_CLOSE);
            return true;
        }
        // Reported before the widget itself handles the resize, which then goes on as usual.
        if (e->type() == QEvent::Resize) Deliver(panel_, 0, EVENT_PANEL_SIZE);
        return false;
    }

  private:
    int panel_;
};

// Inner widgets, such as the text field of a spin box, receive the mouse and keys themselves, so
// the filter must sit on them too. The children are listed once: one added later is not watched.
void WatchRecursively(QWidget* w, EventTranslator* t) {
    w->installEventFilter(t);
    for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(t);
}

// Connects a button's signals to the toolkit events. A click (the mouse, the
// Space key, click()) runs from pressed() to released(): the toggle of a
// checkable button inside it is reported with the click. A toggle outside a
// click is the toggle action of assistive technology, and counts as a click
// that is not a left press: value changed, then commit.
void WireButton(QAbstractButton* b, EventTranslator* t, std::function<void(int)> send) {
    // Shared by the lambdas below and freed with the last of their connections. A mouse click on a
    // check box gives left click, value changed, commit; the Space key gives key press, value
    // changed, commit.
    auto clicking = std::make_shared<bool>(false);
    QObject::connect(b, &QAbstractButton::pressed, b, [send, t, clicking] {
        *clicking = true;
        if (t->takeMousePress()) send(EVENT_LEFT_CLICK);
    });
    QObject::connect(b, &QAbstractButton::released, b, [clicking] { *clicking = false; });
    QObject::connect(b, &QAbstractButton::clicked, b, [send, b] {
        if (b->isCheckable()) send(EVENT_VAL_CHANGED);
        send(EVENT_COMMIT);
    });
    QObject::connect(b, &QAbstractButton::toggled, b, [send, clicking](bool) {
        // Inside a click the clicked() signal reports the change; without this return it would be
        // sent twice.
        if (*clicking) return;
        send(EVENT_VAL_CHANGED);
        send(EVENT_COMMIT);
    });
}

// Connects a control's signals to the toolkit events.
void Wire(int panel, int control, QWidget* w) {
    // Captures the numbers, not pointers: Deliver looks the panel up again at each event, so an
    // event from a panel that has been discarded finds nothing.
    auto send = [panel, control](int event) { Deliver(panel, control, event); };
    auto* translator = new EventTranslator(panel, control, w);
    WatchRecursively(w, translator);

    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        WireButton(b, translator, send);
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        if (!cb->isEditable()) {
            // activated() comes from a choice by the user, including the choice of the item
            // already selected.
            QObject::connect(cb, &QComboBox::activated, cb, [send](int) {
                send(EVENT_VAL_CHANGED);
                send(EVENT_COMMIT);
            });
        } else {
            // With an editable drop-down the text counts, so typing is reported once it is
            // finished, by Return or by leaving the field.
            QObject::connect(cb->lineEdit(), &QLineEdit::editingFinished, cb,
                             [send] { send(EVENT_COMMIT); });
        }
    } else if (auto* sb = qobject_cast<QSpinBox*>(w)) {
        // A read-only box is an indicator the program writes to, and has no user changes to
        // report.
        if (!sb->isReadOnly())
            QObject::connect(sb, &QSpinBox::valueChanged, sb, [send](int) {
                send(EVENT_VAL_CHANGED);
                send(EVENT_COMMIT);
            });
    } else if (auto* ds = qobject_cast<QDoubleSpinBox*>(w)) {
        if (!ds->isReadOnly())
            QObject::connect(ds, &QDoubleSpinBox::valueChanged, ds, [send](double) {
                send(EVENT_VAL_CHANGED);
                send(EVENT_COMMIT);
            });
    } else if (auto* sl = qobject_cast<QSlider*>(w)) {
        QObject::connect(sl, &QSlider::valueChanged, sl, [send, sl](int) {
            send(EVENT_VAL_CHANGED);
            // During a drag the value changes without a commit; the release below sends a single
            // one. A change by key or wheel has no release and commits at once.
            if (!sl->isSliderDown()) send(EVENT_COMMIT);
        });
        QObject::connect(sl, &QSlider::sliderReleased, sl, [send] { send(EVENT_COMMIT); });
    } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
        if (!le->isReadOnly())
            QObject::connect(le, &QLineEdit::editingFinished, le, [send] { send(EVENT_COMMIT); });
    }
}

// The text field of an editable drop-down takes at most the number of
// characters that the form gives as the drop-down's maxLength property.
void LimitText(QWidget* w) {
    auto* cb = qobject_cast<QComboBox*>(w);
    const QVariant max = w->property("maxLength");
    if (cb && cb->lineEdit() && max.isValid()) cb->lineEdit()->setMaxLength(max.toInt());
}

// Runs f with the widget's signals blocked, so that a value set by the
// program is not reported back as a user event.
template <class F> void Quietly(QWidget* w, F f) {
    // The former state is put back rather than plain false: SetCtrlVal calls itself through its
    // overloads, and an inner call must not unblock the signals for the outer one.
    const bool old = w->blockSignals(true);
    f();
    w->blockSignals(old);
}

// An item's value is its data, or its index when it has none: with "A" (data 10) and "B" (no
// data), 10 gives index 0 and 1 gives index 1. The first match wins; -1 means not found.
int ComboIndexOfValue(QComboBox* cb, int value) {
    for (int i = 0; i < cb->count(); ++i) {
        const QVariant d = cb->itemData(i);
        if ((d.isValid() ? d.toInt() : i) == value) return i;
    }
    return -1;
}

// The extension of a filter of one pattern ("*.ini" and "PNG image (*.png)":
// ".ini" and ".png"); empty when the filter does not name one ("*", "*.*",
// "*.ini;*.dat").
QString FilterExtension(const QString& filter) {
    QString f = filter.trimmed();
    if (f.endsWith(')')) {
        // Taking the last bracket lets the description contain brackets: "Log (raw) (*.log)"
        // leaves "*.log" once both brackets are cut off.
        const qsizetype open = f.lastIndexOf('(');
        if (open < 0) return {};
        f = f.mid(open + 1, f.size() - open - 2).trimmed();
    }
    if (!f.startsWith("*.") || f.size() < 3) return {};
    // Keeps the dot: "*.ini" gives ".ini". For "*.*" the rest is ".*", which the loop refuses.
    const QString ext = f.mid(1);
    for (const QChar c : ext)
        if (QStringLiteral("*?[;, ").contains(c)) return {};
    return ext;
}

// Shows Qt's own modal dialogs and waits for the user. It is the responder in use until
// SetPopupResponder names another.
class DialogResponder : public PopupResponder {
  public:
    void message(const std::string& title, const std::string& text) override {
        QMessageBox::warning(QApplication::activeWindow(), Q(title), Q(text));
    }
    bool confirm(const std::string& title, const std::string& question) override {
        return QMessageBox::question(QApplication::activeWindow(), Q(title), Q(question),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    int fileSelect(const FileSelectRequest& r, std::string* path) override {
        QFileDialog dlg(QApplication::activeWindow(), Q(r.title), Q(r.folder), Q(r.filter));
        // The OK button, like Save, lets the user name a new file; Load insists on an existing
        // one.
        const bool save = r.button != BUTTON_LOAD;
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite); // the program asks itself
        dlg.setOption(QFileDialog::ReadOnly, !r.allowMakeDir);
        dlg.selectFile(Q(r.defaultName));
        if (r.restrictExtension) {
            // A name without an extension takes that of the filter chosen.
            dlg.setDefaultSuffix(FilterExtension(dlg.selectedNameFilter()).mid(1));
            // Keeps the suffix in step when the user picks another filter. setDefaultSuffix gets
            // the extension without its dot, or an empty text for a filter that names none.
            QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg](const QString& f) {
                dlg.setDefaultSuffix(FilterExtension(f).mid(1));
            });
        }
        dlg.setLabelText(QFileDialog::Accept, r.button == BUTTON_LOAD ? "Load" : "OK");
        // A cancelled dialog returns before *path is touched.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return FILE_CANCELLED;
        return ChosenFile(r, S(dlg.selectedFiles().first()), path, S(dlg.selectedNameFilter()));
    }
};

DialogResponder defaultResponder;

} // namespace

// --- Handlers --------------------------------------------------------------

void SetCtrlHandler(PanelId panel, int control, CtrlHandler handler) {
    // Replaces an earlier handler of the same control. An empty function switches the control off,
    // since Deliver tests for it.
    handlers[{panel, control}] = std::move(handler);
}

int CallCtrlCallback(int panel, int control, int event) { return Deliver(panel, control, event); }

void SetRightClickHook(RightClickHook hook) { rightClickHook = std::move(hook); }

// --- Panels ------------------------------------------------------------------

int LoadPanel(int parent, PanelId id) {
    const FormDef def = FormOf(id);
    if (!def.build) return -1;
    Panel* parentPanel = parent ? FindPanel(parent) : nullptr;
    if (parent && !parentPanel) return -1;
    // The handle is the id itself, so there is one panel of an id at a time, and loading it again
    // replaces the old one. The old one is gone even if the load fails below.
    DiscardPanel(id);

    QWidget* w = def.build(parentPanel ? parentPanel->widget : nullptr);
    Panel p;
    p.id = id;
    p.widget = w;
    // Each name in the table must be found in the form. At the first one missing the widget is
    // deleted, before anything is entered in panels, so a failed load leaves no half-made entry.
    for (int i = 0; i < def.count; ++i) {
        QWidget* c = w->findChild<QWidget*>(def.names[i].objectName);
        if (!c) {
            qWarning("panel %d lacks control %s", int(id), def.names[i].objectName);
            delete w;
            return -1;
        }
        LimitText(c);
        Control ctl;
        ctl.widget = c;
        // Saved before the program sets any colour, as ApplyStyle builds on it each time.
        ctl.baseStyle = c->styleSheet();
        p.controls[def.names[i].number] = ctl;
    }
    // For a page this is more than a default: Qt shows a child together with its parent unless it
    // was hidden explicitly.
    w->hide();
    const int handle = int(id);
    // The panel is entered before it is wired, because Deliver finds it through this map.
    panels[handle] = std::move(p);
    for (auto& [number, ctl] : panels[handle].controls) Wire(handle, number, ctl.widget);
    // The filter is a child of the widget and is deleted with it.
    w->installEventFilter(new PanelTranslator(handle, w));
    // A window grows from its drawn size; its pages grow with it.
    if (!parentPanel)
        panels[handle].layout = new AnchoredLayout(w);
    else if (parentPanel->layout)
        parentPanel->layout->addPage(w);
    return handle;
}

// Removes a panel and the pages inside it; an unknown handle is ignored. Their handlers stay
// registered.
void DiscardPanel(int panel) {
    auto it = panels.find(panel);
    if (it == panels.end()) return;
    QWidget* w = it->second.widget;
    // The entry goes first and the widget after it, so events caused by hiding it are not
    // delivered. w was copied out, as the iterator is invalid from here on.
    panels.erase(it);
    // Children of a discarded panel go with it.
    for (auto p = panels.begin(); p != panels.end();) {
        if (w->isAncestorOf(p->second.widget))
            p = panels.erase(p);
        else
            ++p;
    }
    w->hide();
    // Deleted later, from the event loop, because the call may come from a handler of this very
    // panel while its widget is still in the middle of an event.
    w->deleteLater();
}

void DisplayPanel(int panel) {
    Panel* p = FindPanel(panel);
    if (!p) return;
    p->widget->show();
    // A page is put above its sibling pages. A window has no parent and is not raised here.
    if (p->widget->parentWidget()) p->widget->raise();
    // A dialog that is open stays in front of the pages displayed after it.
    for (auto& [handle, other] : panels)
        if (other.id == POPUP && handle != panel && !other.widget->isHidden())
            other.widget->raise();
}

void PaintOffScreen(std::initializer_list<int> panelList) {
    for (int panel : panelList) {
        Panel* p = FindPanel(panel);
        if (!p) continue;
        QWidget* w = p->widget;
        // A window paints into its own buffer: made now, with the native
        // window, so that its memory is taken before the window shows.
        if (w->isWindow()) w->winId();
        QBackingStore* store = w->isWindow() ? w->backingStore() : nullptr;
        if (!store) {
            // A page has no buffer of its own. Grabbing it makes Qt polish, lay out and paint it,
            // and the picture is dropped.
            w->grab();
            continue;
        }
        const QRect all(QPoint(), w->size());
        // The buffer must have the window's size before painting starts. It is not flushed, so
        // nothing appears on the screen.
        store->resize(all.size());
        store->beginPaint(all);
        w->render(store->paintDevice());
        store->endPaint();
    }
#ifdef __GLIBC__
    // The pictures are thrown away: their memory goes back to the system
    // rather than staying with the program unused.
    malloc_trim(0);
#endif
}

void HidePanel(int panel) {
    if (Panel* p = FindPanel(panel)) p->widget->hide();
}

bool PanelVisible(int panel) {
    Panel* p = FindPanel(panel);
    // Asks whether the panel itself was hidden: a page counts as visible even while the window
    // around it is not shown.
    return p && !p->widget->isHidden();
}

void SetPanelPos(int panel, int top, int left) {
    // The toolkit's order is top, left, while Qt takes x, y.
    if (Panel* p = FindPanel(panel)) p->widget->move(left, top);
}

void GetPanelPos(int panel, int* top, int* left) {
    Panel* p = FindPanel(panel);
    // An unknown panel reports 0, 0, so both outputs are set in either case.
    const QPoint pos = p ? p->widget->pos() : QPoint();
    *top = pos.y();
    *left = pos.x();
}

bool PanelMaximized(int panel) {
    Panel* p = FindPanel(panel);
    return p && p->widget->isMaximized();
}

void SetActivePanel(int panel) {
    if (Panel* p = FindPanel(panel)) p->widget->activateWindow();
}

void SetActiveCtrl(int panel, int control) {
    if (QWidget* w = W(panel, control)) w->setFocus();
}

void SetPanelTitle(int panel, const std::string& title) {
    if (Panel* p = FindPanel(panel)) p->widget->setWindowTitle(Q(title));
}

// --- Values ------------------------------------------------------------------

void SetCtrlVal(int panel, int control, int value) {
    QWidget* w = W(panel, control);
    if (!w) return;
    Quietly(w, [&] {
        if (auto* cb = qobject_cast<QComboBox*>(w)) {
            int i = ComboIndexOfValue(cb, value);
            if (i < 0) { // keep a value the list does not offer instead of losing it
                cb->addItem(QString::number(value), value);
                i = cb->count() - 1;
            }
            cb->setCurrentIndex(i);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->setChecked(value != 0);
        } else if (auto* lamp = qobject_cast<Lamp*>(w)) {
            lamp->setOn(value != 0);
        } else {
            SetCtrlVal(panel, control, double(value));
        }
    });
}

// Spin boxes for integers and sliders drop the fraction: 2.9 becomes 2. A text control gets up to
// six significant digits, so 0.1234567 is shown as 0.123457.
void SetCtrlVal(int panel, int control, double value) {
    QWidget* w = W(panel, control);
    if (!w) return;
    Quietly(w, [&] {
        // An indicator shown at display rate repaints only when its text changes.
        if (auto* sb = qobject_cast<QSpinBox*>(w)) {
            if (!sb->isReadOnly() ||
                sb->value() != qBound(sb->minimum(), int(value), sb->maximum()))
                sb->setValue(int(value));
        } else if (auto* ds = qobject_cast<QDoubleSpinBox*>(w)) {
            // Compares what would be displayed: with two decimals 1.231 and 1.232 both read
            // "1.23", and with a maximum of 10 a value of 12 reads "10.00". A box the user can
            // edit is set regardless, as its text may be half typed.
            const double shown = qBound(ds->minimum(), value, ds->maximum());
            if (!ds->isReadOnly() || ds->cleanText() != ds->textFromValue(shown))
                ds->setValue(value);
        } else if (auto* sl = qobject_cast<QSlider*>(w))
            sl->setValue(int(value));
        else if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w) ||
                 qobject_cast<Lamp*>(w))
            SetCtrlVal(panel, control, int(value));
        else
            SetCtrlVal(panel, control, S(QString::number(value)));
    });
}

// Sets the text of a control. On a button that is its caption, not its checked state; a drop-down
// that is not editable is left alone.
void SetCtrlVal(int panel, int control, const std::string& text) {
    QWidget* w = W(panel, control);
    if (!w) return;
    Quietly(w, [&] {
        if (auto* le = qobject_cast<QLineEdit*>(w))
            le->setText(Q(text));
        else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
            pe->setPlainText(Q(text));
        else if (auto* lb = qobject_cast<QLabel*>(w))
            lb->setText(Q(text));
        else if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->isEditable())
            cb->setEditText(Q(text));
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(Q(text));
    });
}

double GetCtrlDouble(int panel, int control) {
    QWidget* w = W(panel, control);
    if (!w) return 0;
    if (auto* sb = qobject_cast<QSpinBox*>(w)) return sb->value();
    if (auto* ds = qobject_cast<QDoubleSpinBox*>(w)) return ds->value();
    if (auto* sl = qobject_cast<QSlider*>(w)) return sl->value();
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        const QVariant d = cb->currentData();
        // The same rule as in ComboIndexOfValue, so that a value set is the value read back. With
        // nothing selected the result is -1.
        return d.isValid() ? d.toInt() : cb->currentIndex();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? 1 : 0;
    if (auto* lamp = qobject_cast<Lamp*>(w)) return lamp->isOn() ? 1 : 0;
    // A text control is read as a number; a text that is not one gives 0.
    return QString::fromStdString(GetCtrlString(panel, control)).toDouble();
}

int GetCtrlInt(int panel, int control) {
    const double v = GetCtrlDouble(panel, control);
    // Limits the value before the cast, since converting a double outside the range of int is
    // undefined: 3e9 gives 2147483647. Within the range the fraction is cut off, so 3.9 gives 3.
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? int(-2147483647 - 1) : int(v);
}

std::string GetCtrlString(int panel, int control) {
    QWidget* w = W(panel, control);
    if (!w) return {};
    if (auto* le = qobject_cast<QLineEdit*>(w)) return S(le->text());
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) return S(pe->toPlainText());
    if (auto* lb = qobject_cast<QLabel*>(w)) return S(lb->text());
    if (auto* cb = qobject_cast<QComboBox*>(w)) return S(cb->currentText());
    // Covers both kinds of spin box, and includes a prefix or suffix such as a unit.
    if (auto* sb = qobject_cast<QAbstractSpinBox*>(w)) return S(sb->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return S(b->text());
    return {};
}

// --- Attributes --------------------------------------------------------------

void SetCtrlDimmed(int panel, int control, bool dimmed) {
    if (QWidget* w = W(panel, control)) w->setEnabled(!dimmed);
}

bool GetCtrlDimmed(int panel, int control) {
    QWidget* w = W(panel, control);
    // Also true when the control is disabled through its parent. A missing control counts as not
    // dimmed.
    return w && !w->isEnabled();
}

void SetCtrlVisible(int panel, int control, bool visible) {
    QWidget* w = W(panel, control);
    if (!w) return;
    w->setVisible(visible);
    // A caption belongs to its control and comes and goes with it.
    if (QWidget* parent = w->parentWidget())
        for (QLabel* label : parent->findChildren<QLabel*>())
            if (label->buddy() == w || label->property("captionFor").toString() == w->objectName())
                label->setVisible(visible);
}

bool GetCtrlVisible(int panel, int control) {
    QWidget* w = W(panel, control);
    // Tells whether the control itself is hidden, whatever the state of its panel.
    return w && !w->isHidden();
}

void SetCtrlPos(int panel, int control, int top, int left) {
    if (QWidget* w = W(panel, control)) w->move(left, top);
}

CtrlRect GetCtrlBoundingRect(int panel, int control) {
    QWidget* w = W(panel, control);
    if (!w) return {0, 0, 0, 0};
    // Relative to the parent widget, and handed over as top, left, height, width.
    const QRect g = w->geometry();
    return {g.top(), g.left(), g.height(), g.width()};
}

void BringCtrlToFront(int panel, int control) {
    if (QWidget* w = W(panel, control)) w->raise();
}

// Restyling a widget is costly; the live read-outs are coloured with every
// frame, mostly with the colour they already have.
void SetCtrlBgColor(int panel, int control, uint32_t rgb) {
    Control* c = FindControl(panel, control);
    // The top byte is masked off on both sides, so 0xFF00FF00 and 0x00FF00 are the same colour. bg
    // starts at -1, so the first colour is applied even if it is black.
    if (c && c->bg != int64_t(rgb & 0xFFFFFF)) {
        c->bg = rgb & 0xFFFFFF;
        ApplyStyle(*c);
    }
}

uint32_t GetCtrlBgColor(int panel, int control) {
    Control* c = FindControl(panel, control);
    // Knows just the colour set by SetCtrlBgColor; without one it answers white, whatever the
    // form's style says.
    return c && c->bg >= 0 ? uint32_t(c->bg) : 0xFFFFFFu;
}

void SetCtrlTextColor(int panel, int control, uint32_t rgb) {
    Control* c = FindControl(panel, control);
    if (c && c->fg != int64_t(rgb & 0xFFFFFF)) {
        c->fg = rgb & 0xFFFFFF;
        ApplyStyle(*c);
    }
}

void SetCtrlBold(int panel, int control, bool bold) {
    Control* c = FindControl(panel, control);
    // bold starts at -1, so a first call with false also takes effect and overrides a bold font
    // from the form.
    if (c && c->bold != (bold ? 1 : 0)) {
        c->bold = bold ? 1 : 0;
        ApplyStyle(*c);
    }
}

void SetCtrlPrecision(int panel, int control, int decimals) {
    if (auto* ds = qobject_cast<QDoubleSpinBox*>(W(panel, control)))
        Quietly(ds, [&] { ds->setDecimals(decimals); });
}

int GetCtrlPrecision(int panel, int control) {
    auto* ds = qobject_cast<QDoubleSpinBox*>(W(panel, control));
    return ds ? ds->decimals() : 0;
}

// --- Lists -------------------------------------------------------------------

void ReplaceListItemLabel(int panel, int control, int index, const std::string& label) {
    // Indexes count from 0; one outside the list is ignored here and in the other list functions.
    auto* cb = qobject_cast<QComboBox*>(W(panel, control));
    if (cb && index >= 0 && index < cb->count()) cb->setItemText(index, Q(label));
}

std::string GetListItemLabel(int panel, int control, int index) {
    auto* cb = qobject_cast<QComboBox*>(W(panel, control));
    return cb && index >= 0 && index < cb->count() ? S(cb->itemText(index)) : std::string();
}

void SetListItemValue(int panel, int control, int index, int value) {
    auto* cb = qobject_cast<QComboBox*>(W(panel, control));
    // Changes the number the item stands for, which GetCtrlInt and SetCtrlVal then use in place of
    // its index.
    if (cb && index >= 0 && index < cb->count()) cb->setItemData(index, value);
}

int GetNumListItems(int panel, int control) {
    auto* cb = qobject_cast<QComboBox*>(W(panel, control));
    return cb ? cb->count() : 0;
}

void InsertListItem(int panel, int control, const std::string& label) {
    if (auto* cb = qobject_cast<QComboBox*>(W(panel, control)))
        Quietly(cb, [&] {
            // The first item added to an empty drop-down becomes the current one and would
            // overwrite what the user has typed, so the text is saved and put back.
            const QString text = cb->currentText();
            cb->addItem(Q(label));
            if (cb->isEditable()) cb->setEditText(text);
        });
}

void DeleteListItem(int panel, int control, int index) {
    auto* cb = qobject_cast<QComboBox*>(W(panel, control));
    if (cb && index >= 0 && index < cb->count())
        Quietly(cb, [&] {
            // Removing the current item selects another and changes the text field; the text typed
            // there is kept.
            const QString text = cb->currentText();
            cb->removeItem(index);
            if (cb->isEditable()) cb->setEditText(text);
        });
}

// --- Text boxes --------------------------------------------------------------

void ResetTextBox(int panel, int control, const std::string& text) {
    SetCtrlVal(panel, control, text);
}

void ReplaceTextBoxLine(int panel, int control, int line, const std::string& text) {
    auto* pe = qobject_cast<QPlainTextEdit*>(W(panel, control));
    if (!pe || line < 0) return;
    QStringList lines = pe->toPlainText().split('\n');
    while (lines.size() <= line) lines.append(QString());
    lines[line] = Q(text);
    Quietly(pe, [&] { pe->setPlainText(lines.join('\n')); });
}

std::string GetTextBoxLine(int panel, int control, int line) {
    auto* pe = qobject_cast<QPlainTextEdit*>(W(panel, control));
    if (!pe || line < 0) return {};
    const QStringList lines = pe->toPlainText().split('\n');
    // A line past the end reads as empty, just like an empty line.
    return line < lines.size() ? S(lines[line]) : std::string();
}

// Sets the height so that the text fits without scrolling; the width stays. The text must be in
// place first, as the height is not updated afterwards.
void FitTextBoxToText(int panel, int control) {
    auto* edit = qobject_cast<QPlainTextEdit*>(W(panel, control));
    if (!edit) return;
    edit->ensurePolished(); // the style sheet's border counts in the frame width
    const QFontMetrics fm(edit->font());
    const int margin = int(edit->document()->documentMargin());
    const int frame = edit->frameWidth();
    // The width left for text inside frame and margins, at least 1 so that a very narrow box does
    // not yield a negative width.
    const int textWidth = std::max(1, edit->width() - 2 * frame - 2 * margin);
    int lines = 0;
    for (const QString& line : edit->toPlainText().split('\n')) {
        const QRect r = fm.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, line);
        // Rounds up to whole lines: a height of 31 at a spacing of 15 gives (31 + 14) / 15 = 3. An
        // empty line still takes one.
        lines += std::max(1, (r.height() + fm.lineSpacing() - 1) / fm.lineSpacing());
    }
    // Two pixels are spare. Three lines of 15 with margin 4 and frame 1 make 45 + 8 + 2 + 2 = 57.
    edit->resize(edit->width(), lines * fm.lineSpacing() + 2 * margin + 2 * frame + 2);
}

// --- Run-time controls -------------------------------------------------------

int NewTextMsg(int panel, const std::string& text, int top, int left) {
    Panel* p = FindPanel(panel);
    if (!p) return -1;
    auto* label = new QLabel(Q(text), p->widget);
    label->move(left, top);
    label->setAutoFillBackground(true);
    label->adjustSize();
    // Needed because Qt does not show a child added to a parent that is already visible.
    label->show();
    const int number = p->nextRuntimeControl++;
    Control c;
    c.widget = label;
    p->controls[number] = c;
    return number;
}

void SetCtrlFontSize(int panel, int control, int size) {
    if (QWidget* w = W(panel, control)) {
        QFont f = w->font();
        f.setPixelSize(size);
        w->setFont(f);
        // Fits the widget to the new font, which may change its width as well as its height.
        w->adjustSize();
    }
}

void SetCtrlStringAttr(int panel, int control, const char* name, const std::string& value) {
    if (Control* c = FindControl(panel, control)) c->attrs[name] = value;
}

std::string GetCtrlStringAttr(int panel, int control, const char* name) {
    Control* c = FindControl(panel, control);
    if (!c) return {};
    auto it = c->attrs.find(name);
    // An attribute that was not set reads the same as one set to an empty text.
    return it == c->attrs.end() ? std::string() : it->second;
}

void DisplayImageFile(int panel, int control, const std::string& path) {
    if (auto* lb = qobject_cast<QLabel*>(W(panel, control))) {
        const QPixmap pixmap(Q(path));
        // A file that cannot be read gives a null pixmap: the old picture is cleared and the label
        // keeps its size.
        lb->setPixmap(pixmap);
        if (!pixmap.isNull()) lb->resize(pixmap.size());
    }
}

QWidget* CtrlWidget(int panel, int control) { return W(panel, control); }

// The pointer, like that of CtrlWidget, is good until the panel is discarded; the panel keeps
// ownership.
QWidget* PanelWidget(int panel) {
    Panel* p = FindPanel(panel);
    return p ? p->widget : nullptr;
}

// Null when the control is missing or is no graph.
GraphWidget* Graph(int panel, int control) { return qobject_cast<GraphWidget*>(W(panel, control)); }

// --- Pop-ups -----------------------------------------------------------------

int ChosenFile(const FileSelectRequest& request, const std::string& chosen, std::string* path,
               const std::string& selectedFilter) {
    QString file = Q(chosen);
    QString ext;
    if (request.restrictExtension) {
        const QStringList filters = Q(request.filter).split(";;");
        ext = FilterExtension(selectedFilter.empty() ? filters.first() : Q(selectedFilter));
        // A name in the extension of any filter of the list keeps it.
        for (const QString& f : filters) {
            const QString e = FilterExtension(f);
            // A match anywhere in the list clears ext, which leaves the name alone. With PNG
            // selected from "*.png;;*.csv", "a.csv" stays and "a.txt" becomes "a.txt.png".
            if (!e.isEmpty() && file.endsWith(e, Qt::CaseInsensitive)) ext.clear();
        }
    }
    // The dots at the end are removed before the extension is added: "x.." becomes "x.ini".
    if (!ext.isEmpty() && !file.endsWith(ext, Qt::CaseInsensitive)) {
        while (file.endsWith('.')) file.chop(1);
        file += ext;
    }
    // Checked on the completed name. A Load of a missing file returns without setting *path.
    const bool exists = QFileInfo::exists(file);
    if (request.button == BUTTON_LOAD && !exists) return FILE_CANCELLED;
    *path = S(file);
    return exists ? FILE_EXISTING : FILE_NEW;
}

// Not owned: the object must live until another one, or null for the Qt dialogs, is set.
void SetPopupResponder(PopupResponder* r) { responder = r; }

static PopupResponder& Responder() { return responder ? *responder : defaultResponder; }

void MessagePopup(const std::string& title, const std::string& text) {
    Responder().message(title, text);
}

bool ConfirmPopup(const std::string& title, const std::string& question) {
    return Responder().confirm(title, question);
}

int FileSelectPopup(const FileSelectRequest& request, std::string* path) {
    return Responder().fileSelect(request, path);
}

// --- Reset -------------------------------------------------------------------

void UiReset() {
    std::vector<QWidget*> topLevel;
    // Collects the windows alone. A page is deleted by its parent, and deleting it here too would
    // free it twice.
    for (auto& [handle, p] : panels)
        if (!p.widget->parentWidget()) topLevel.push_back(p.widget);
    // Emptied before the widgets go, so that events sent while they are destroyed reach no
    // handler.
    panels.clear();
    // Deleted at once, unlike in DiscardPanel, so this must not be called from a handler of one of
    // these widgets.
    for (QWidget* w : topLevel) delete w; // child panels go with their parent
    handlers.clear();
    rightClickHook = nullptr;
    responder = nullptr;
}

} // namespace kvor::ui
