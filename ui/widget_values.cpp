// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widget_values.h"

#include "ui/lamp_widget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTextDocument>
#include <QVariant>

#include <algorithm>

namespace kvor::ui {

namespace {

// An item without data of its own stands for its index, and the first match wins. With two plain
// items followed by one carrying 5, value 5 gives index 2, while value 2 gives -1.
int IndexOfValue(const QComboBox* w, int value) {
    for (int i = 0; i < w->count(); ++i) {
        const QVariant d = w->itemData(i);
        if ((d.isValid() ? d.toInt() : i) == value) return i;
    }
    return -1;
}

QColor Colour(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The colours the program gave a widget live in its dynamic properties,
// beside the style sheet of its form.
constexpr const char* kBaseStyle = "kvorBaseStyle";
constexpr const char* kBackground = "kvorBackground";
constexpr const char* kForeground = "kvorForeground";
constexpr const char* kBold = "kvorBold";

// Sets one of the three and restyles the widget, unless it is set so already.
void SetStyleItem(QWidget* w, const char* item, int64_t value) {
    const QVariant old = w->property(item);
    // Leaving early here spares the widget a new style sheet, which Qt would have to parse and
    // apply again.
    if (old.isValid() && old.toLongLong() == value) return;
    // The form's sheet is saved once, before the first change. Saved later, it would already
    // contain colours added below.
    if (!w->property(kBaseStyle).isValid()) w->setProperty(kBaseStyle, w->styleSheet());
    w->setProperty(item, qlonglong(value));
    const auto get = [w](const char* name) {
        const QVariant v = w->property(name);
        return v.isValid() ? v.toLongLong() : -1;
    };
    // -1 marks an item never set, since 0 is a real value: black, or normal weight.
    const int64_t bg = get(kBackground), fg = get(kForeground), bold = get(kBold);
    QString extra = QString("%1 {").arg(w->metaObject()->className());
    if (bg >= 0) extra += QString("background-color: %1;").arg(Colour(uint32_t(bg)).name());
    if (fg >= 0) extra += QString("color: %1;").arg(Colour(uint32_t(fg)).name());
    if (bold >= 0) extra += bold ? "font-weight: bold;" : "font-weight: normal;";
    extra += "}";
    // The sheet is rebuilt from the saved base each time, so old rules don't pile up. The added
    // rule comes last and so wins over an equally specific one in the base.
    const QString base = w->property(kBaseStyle).toString();
    w->setStyleSheet(base.isEmpty() ? extra : base + "\n" + extra);
}

} // namespace

// The length is passed along, so a zero byte inside the text doesn't cut it short.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

void setValue(QSpinBox* w, int value) {
    const QSignalBlocker quiet(w);
    // The value is clamped before comparing because the box stores it clamped: with a maximum of
    // 100, a repeated 150 matches the stored 100 and is skipped. An editable box is always
    // written.
    if (!w->isReadOnly() || w->value() != std::clamp(value, w->minimum(), w->maximum()))
        w->setValue(value);
}

void setValue(QDoubleSpinBox* w, double value) {
    const QSignalBlocker quiet(w);
    const double shown = std::clamp(value, w->minimum(), w->maximum());
    // Compared as formatted text: at two decimals, 1.231 and 1.234 both read 1.23, so a read-only
    // box is left alone.
    if (!w->isReadOnly() || w->cleanText() != w->textFromValue(shown)) w->setValue(value);
}

void setValue(QSlider* w, int value) {
    const QSignalBlocker quiet(w);
    w->setValue(value);
}

void setChecked(QAbstractButton* w, bool checked) {
    const QSignalBlocker quiet(w);
    w->setChecked(checked);
}

void setOn(Lamp* w, bool on) { w->setOn(on); }

void setDecimals(QDoubleSpinBox* w, int decimals) {
    // Fewer decimals can round the value, which would otherwise be signalled as a change.
    const QSignalBlocker quiet(w);
    w->setDecimals(decimals);
}

void setText(QLineEdit* w, const std::string& text) {
    const QSignalBlocker quiet(w);
    w->setText(Q(text));
}

void setText(QLabel* w, const std::string& text) { w->setText(Q(text)); }

void setText(QPlainTextEdit* w, const std::string& text) {
    const QSignalBlocker quiet(w);
    w->setPlainText(Q(text));
}

std::string text(const QLineEdit* w) { return S(w->text()); }
std::string text(const QPlainTextEdit* w) { return S(w->toPlainText()); }

void setCurrentValue(QComboBox* w, int value) {
    const QSignalBlocker quiet(w);
    int i = IndexOfValue(w, value);
    // For example, 7 in a list of three plain items is appended as "7" with data 7, and index 3 is
    // selected.
    if (i < 0) {
        w->addItem(QString::number(value), value);
        i = w->count() - 1;
    }
    w->setCurrentIndex(i);
}

int currentValue(const QComboBox* w) {
    const QVariant d = w->currentData();
    // An empty list gives -1, the current index when nothing is selected.
    return d.isValid() ? d.toInt() : w->currentIndex();
}

void setItemValue(QComboBox* w, int index, int value) {
    if (index >= 0 && index < w->count()) w->setItemData(index, value);
}

void setEditText(QComboBox* w, const std::string& text) {
    const QSignalBlocker quiet(w);
    w->setEditText(Q(text));
}

void addItem(QComboBox* w, const std::string& text) {
    const QSignalBlocker quiet(w);
    // The first item added to an empty list becomes current and would replace the typed text, so
    // that is kept and put back.
    const QString typed = w->currentText();
    w->addItem(Q(text));
    if (w->isEditable()) w->setEditText(typed);
}

void removeItem(QComboBox* w, int index) {
    if (index < 0 || index >= w->count()) return;
    const QSignalBlocker quiet(w);
    // Removing the current item would change the text in the edit field.
    const QString typed = w->currentText();
    w->removeItem(index);
    if (w->isEditable()) w->setEditText(typed);
}

void replaceLine(QPlainTextEdit* w, int line, const std::string& text) {
    if (line < 0) return;
    QStringList lines = w->toPlainText().split('\n');
    while (lines.size() <= line) lines.append(QString());
    lines[line] = Q(text);
    const QSignalBlocker quiet(w);
    w->setPlainText(lines.join('\n'));
}

void fitToText(QPlainTextEdit* w) {
    w->ensurePolished(); // the style sheet's border counts in the frame width
    const QFontMetrics fm(w->font());
    const int margin = int(w->document()->documentMargin());
    const int frame = w->frameWidth();
    const int textWidth = std::max(1, w->width() - 2 * frame - 2 * margin);
    int lines = 0;
    for (const QString& line : w->toPlainText().split('\n')) {
        const QRect r = fm.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, line);
        // Rounds up to whole lines: height 33 at spacing 16 gives 3. An empty line still counts as
        // one.
        lines += std::max(1, (r.height() + fm.lineSpacing() - 1) / fm.lineSpacing());
    }
    w->resize(w->width(), lines * fm.lineSpacing() + 2 * margin + 2 * frame + 2);
}

// The mask drops the top byte, so only the 24 colour bits are stored and compared.
void setBackground(QWidget* w, uint32_t rgb) { SetStyleItem(w, kBackground, rgb & 0xFFFFFF); }
void setTextColour(QWidget* w, uint32_t rgb) { SetStyleItem(w, kForeground, rgb & 0xFFFFFF); }
void setBold(QWidget* w, bool bold) { SetStyleItem(w, kBold, bold ? 1 : 0); }

void setShown(QWidget* w, bool shown) {
    w->setVisible(shown);
    // The search covers labels at any depth below the parent. A widget without a parent is shown
    // or hidden alone.
    if (QWidget* parent = w->parentWidget())
        for (QLabel* label : parent->findChildren<QLabel*>())
            if (label->buddy() == w || label->property("captionFor").toString() == w->objectName())
                label->setVisible(shown);
}

} // namespace kvor::ui
