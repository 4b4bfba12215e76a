// SPDX-License-Identifier: GPL-3.0-or-later
// The program's controls as a user finds them: by their objectNames (the
// control names of the forms), read from what they show, and worked with the
// mouse and the keyboard. Nothing here knows how the program wires them.
#pragma once

#include "ui/graph_widget.h"
#include "ui/lamp_widget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

class Widgets {
  public:
    virtual ~Widgets() = default;

    // Where the controls are looked for: the main window, whose children the
    // pages and the connection dialog are.
    virtual QWidget* root() const = 0;

    // The widget of that name (the window itself by its own name); a test
    // that asks for one that is not there fails.
    template <class W = QWidget> W* Find(const std::string& name) const {
        QWidget* top = root();
        if (!top) {
            ADD_FAILURE() << "no window to look for " << name << " in";
            return nullptr;
        }
        QWidget* w = top->objectName() == QString::fromStdString(name)
                         ? top
                         : top->findChild<QWidget*>(QString::fromStdString(name));
        if (!w) ADD_FAILURE() << "no control " << name;
        return qobject_cast<W*>(w);
    }
    kvor::ui::GraphWidget* GraphOf(const std::string& name) const {
        return Find<kvor::ui::GraphWidget>(name);
    }

    // --- What a control shows -------------------------------------------------
    // Its text: a field's, a label's, a drop-down's item, a button's caption.
    std::string Text(const std::string& name) const {
        QWidget* w = Find(name);
        if (auto* le = qobject_cast<QLineEdit*>(w)) return S(le->text());
        if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) return S(pe->toPlainText());
        if (auto* lb = qobject_cast<QLabel*>(w)) return S(lb->text());
        if (auto* cb = qobject_cast<QComboBox*>(w)) return S(cb->currentText());
        if (auto* sb = qobject_cast<QAbstractSpinBox*>(w)) return S(sb->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return S(b->text());
        return {};
    }
    // Its value: a number field's or slider's, the value of a drop-down's
    // item (its index unless the item carries another), 1 for a pressed
    // button or a lit lamp.
    double Number(const std::string& name) const {
        QWidget* w = Find(name);
        if (auto* sb = qobject_cast<QSpinBox*>(w)) return sb->value();
        if (auto* ds = qobject_cast<QDoubleSpinBox*>(w)) return ds->value();
        if (auto* sl = qobject_cast<QSlider*>(w)) return sl->value();
        if (auto* cb = qobject_cast<QComboBox*>(w)) {
            const QVariant d = cb->currentData();
            return d.isValid() ? d.toInt() : cb->currentIndex();
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? 1 : 0;
        if (auto* lamp = qobject_cast<kvor::ui::Lamp*>(w)) return lamp->isOn() ? 1 : 0;
        return QString::fromStdString(Text(name)).toDouble();
    }
    int Value(const std::string& name) const { return int(std::lround(Number(name))); }
    bool Dimmed(const std::string& name) const {
        QWidget* w = Find(name);
        return w && !w->isEnabled();
    }
    bool Shown(const std::string& name) const {
        QWidget* w = Find(name);
        return w && !w->isHidden();
    }
    // The background colour the program gave it (24-bit RGB); white when none.
    uint32_t Background(const std::string& name) const {
        QWidget* w = Find(name);
        if (!w) return 0xFFFFFF;
        static const QRegularExpression colour("background-color:\\s*#([0-9a-fA-F]{6})");
        uint32_t rgb = 0xFFFFFF;
        for (auto it = colour.globalMatch(w->styleSheet()); it.hasNext();)
            rgb = it.next().captured(1).toUInt(nullptr, 16);
        return rgb;
    }
    int Decimals(const std::string& name) const {
        auto* ds = Find<QDoubleSpinBox>(name);
        return ds ? ds->decimals() : 0;
    }
    int Items(const std::string& name) const {
        auto* cb = Find<QComboBox>(name);
        return cb ? cb->count() : 0;
    }
    std::string ItemText(const std::string& name, int index) const {
        auto* cb = Find<QComboBox>(name);
        return cb ? S(cb->itemText(index)) : std::string();
    }
    // Line `line` of a text box.
    std::string Line(const std::string& name, int line) const {
        const QStringList lines = QString::fromStdString(Text(name)).split('\n');
        return line < lines.size() ? S(lines[line]) : std::string();
    }
    // Where it lies within its form.
    QRect Rect(const std::string& name) const {
        QWidget* w = Find(name);
        return w ? w->geometry() : QRect();
    }

    // --- The user -----------------------------------------------------------
    // A click with the left mouse button: the press, then the release.
    void Click(const std::string& name) { QTest::mouseClick(Find(name), Qt::LeftButton); }
    // The left mouse button going down only.
    void Press(const std::string& name) { QTest::mousePress(Find(name), Qt::LeftButton); }
    void RightClick(const std::string& name) { QTest::mouseClick(Find(name), Qt::RightButton); }
    void RightDoubleClick(const std::string& name) {
        QTest::mouseDClick(Find(name), Qt::RightButton);
    }
    // A button's click without the mouse: as a shortcut or assistive
    // technology clicks it.
    void Activate(const std::string& name) {
        if (auto* b = Find<QAbstractButton>(name))
            b->click();
        else
            ADD_FAILURE() << name << " is no button";
    }
    void Key(const std::string& name, Qt::Key key) { QTest::keyClick(Find(name), key); }
    // A value entered as the user does, one change: a number field, a
    // slider, a drop-down's item of that value, a check box or toggle to that
    // state.
    // A number typed that the field holds already is a change too: the
    // field is given another value first, quietly.
    void Enter(const std::string& name, double value) {
        QWidget* w = Find(name);
        if (auto* sb = qobject_cast<QSpinBox*>(w)) {
            const int v = int(std::lround(value));
            if (sb->value() == v) Put(name, v == sb->minimum() ? sb->maximum() : sb->minimum());
            sb->setValue(v);
        } else if (auto* ds = qobject_cast<QDoubleSpinBox*>(w)) {
            if (ds->value() == value)
                Put(name, value == ds->minimum() ? ds->maximum() : ds->minimum());
            ds->setValue(value);
        } else if (auto* sl = qobject_cast<QSlider*>(w)) {
            const int v = int(std::lround(value));
            if (sl->value() == v) Put(name, v == sl->minimum() ? sl->maximum() : sl->minimum());
            sl->setValue(v);
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            Choose(cb, int(std::lround(value)));
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->isChecked() != (value != 0)) b->click();
        } else {
            ADD_FAILURE() << name << " takes no number";
        }
    }
    // Text typed into a field (or an editable drop-down's field), then Enter.
    void Enter(const std::string& name, const std::string& text) {
        QWidget* w = Find(name);
        QLineEdit* le = qobject_cast<QLineEdit*>(w);
        if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->isEditable()) le = cb->lineEdit();
        if (!le) {
            ADD_FAILURE() << name << " takes no text";
            return;
        }
        le->setText(QString::fromStdString(text));
        QTest::keyClick(le, Qt::Key_Return);
    }
    void Enter(const std::string& name, const char* text) { Enter(name, std::string(text)); }
    void Enter(const std::string& name, int value) { Enter(name, double(value)); }

    // --- The program's own ----------------------------------------------------
    // A value put in place as the program puts it: no handler hears of it.
    void Put(const std::string& name, double value) {
        QWidget* w = Find(name);
        const QSignalBlocker quiet(w);
        if (auto* sb = qobject_cast<QSpinBox*>(w)) {
            sb->setValue(int(std::lround(value)));
        } else if (auto* ds = qobject_cast<QDoubleSpinBox*>(w)) {
            ds->setValue(value);
        } else if (auto* sl = qobject_cast<QSlider*>(w)) {
            sl->setValue(int(std::lround(value)));
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            cb->setCurrentIndex(IndexOfValue(cb, int(std::lround(value))));
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->setChecked(value != 0);
        } else if (auto* lamp = qobject_cast<kvor::ui::Lamp*>(w)) {
            lamp->setOn(value != 0);
        } else {
            ADD_FAILURE() << name << " takes no number";
        }
    }
    void Put(const std::string& name, const std::string& text) {
        QWidget* w = Find(name);
        const QSignalBlocker quiet(w);
        const QString t = QString::fromStdString(text);
        if (auto* le = qobject_cast<QLineEdit*>(w))
            le->setText(t);
        else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
            pe->setPlainText(t);
        else if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->isEditable())
            cb->setEditText(t);
        else
            ADD_FAILURE() << name << " takes no text";
    }
    void Put(const std::string& name, const char* text) { Put(name, std::string(text)); }
    void Put(const std::string& name, int value) { Put(name, double(value)); }

    // An item at the end of a drop-down's list, as the program adds it: an
    // editable drop-down keeps the text typed in it.
    void AddItem(const std::string& name, const std::string& text) {
        auto* list = Find<QComboBox>(name);
        const QSignalBlocker quiet(list);
        const QString typed = list->currentText();
        list->addItem(QString::fromStdString(text));
        if (list->isEditable()) list->setEditText(typed);
    }

    // A panel (a page, the dialog, the main window) shown in front.
    void ShowPanel(const std::string& name) {
        QWidget* w = Find(name);
        w->show();
        w->raise();
    }

  private:
    static std::string S(const QString& s) { return s.toStdString(); }
    static int IndexOfValue(QComboBox* cb, int value) {
        for (int i = 0; i < cb->count(); ++i) {
            const QVariant d = cb->itemData(i);
            if ((d.isValid() ? d.toInt() : i) == value) return i;
        }
        return -1;
    }
    // The item of that value chosen from the keyboard, as a user picks it:
    // the arrow key onto it from its neighbour.
    static void Choose(QComboBox* cb, int value) {
        const int target = IndexOfValue(cb, value);
        if (target < 0) {
            ADD_FAILURE() << "no item of value " << value;
            return;
        }
        const bool fromAbove = target > 0;
        {
            const QSignalBlocker quiet(cb);
            cb->setCurrentIndex(fromAbove ? target - 1 : std::min(target + 1, cb->count() - 1));
        }
        if (cb->count() == 1) {
            emit cb->activated(0);
            return;
        }
        QTest::keyClick(cb, fromAbove ? Qt::Key_Down : Qt::Key_Up);
    }
};
