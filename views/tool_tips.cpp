// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/tool_tips.h"

#include "ui/graph_widget.h"
#include "ui/lamp_widget.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kvor::views {

namespace {

// What a control without a help text does, in one line.
struct Line {
    // Compared with the widget's object name, letter for letter.
    const char* control;
    // Source text, translated only when it is looked up.
    const char* text;
};

// A control renamed in the forms has to be renamed here too, otherwise its line is silently not
// found. The order does not matter as long as each name occurs once.
constexpr Line kLines[] = {
    {"TOGGBTNConnect",
     QT_TRANSLATE_NOOP("ToolTips",
                       "Opens the connection dialog: port, baud rate, or a serial device server.")},
    {"BTNSaveGraph",
     QT_TRANSLATE_NOOP(
         "ToolTips",
         "Saves the graph on display as a picture (PNG, SVG, PDF) or its numbers (CSV).")},
    {"BTNLineMonitor",
     QT_TRANSLATE_NOOP("ToolTips",
                       "Lists every frame on the line, in and out, with its time and meaning.")},
    {"BTNMenu", QT_TRANSLATE_NOOP("ToolTips", "Every command with its keys, and About.")},
    {"NUMComPort", QT_TRANSLATE_NOOP("ToolTips", "The COM port in use.")},
    {"RBTRam", QT_TRANSLATE_NOOP(
                   "ToolTips",
                   "GET and SEND work on the sensor's RAM: in effect at once, lost at power-off.")},
    {"RBTEeprom",
     QT_TRANSLATE_NOOP("ToolTips",
                       "GET and SEND work on the sensor's EEPROM: kept over power-off.")},
    {"RBTFile",
     QT_TRANSLATE_NOOP("ToolTips", "GET and SEND work on a parameter file on this computer.")},
    {"StatusLine", QT_TRANSLATE_NOOP("ToolTips", "What the last operation reported.")},
    {"HintLine", QT_TRANSLATE_NOOP("ToolTips", "What the status means, and what to try.")},
    {"DROPCommType",
     QT_TRANSLATE_NOOP("ToolTips",
                       "How the computer reaches the sensor: a serial port, or a serial device "
                       "server on the network.")},
    {"NUMrs232comport", QT_TRANSLATE_NOOP("ToolTips", "The COM port to try.")},
    {"DROPBaudRate", QT_TRANSLATE_NOOP("ToolTips", "The baud rate to open the port with.")},
    {"CBTNChangeBaudRate",
     QT_TRANSLATE_NOOP("ToolTips",
                       "Asks the sensor to switch to the baud rate chosen, then follows it.")},
    {"DROPdevice",
     QT_TRANSLATE_NOOP(
         "ToolTips", "The serial ports present; the one chosen is bound to the COM port number.")},
    {"EDITIpAdress",
     QT_TRANSLATE_NOOP("ToolTips",
                       "The serial device server's address; the last ones used are in the list.")},
    {"TEXTtcpport", QT_TRANSLATE_NOOP("ToolTips", "The serial device server's TCP port.")},
    {"DROPtcpProtocol",
     QT_TRANSLATE_NOOP("ToolTips",
                       "Raw TCP, or Telnet with COM port control (RFC 2217), which also sets "
                       "the rate.")},
    {"TEXTstatus", QT_TRANSLATE_NOOP("ToolTips", "What the last operation reported.")},
};

// In the window's language; empty for a control without one.
std::string LineOf(const QWidget* w) {
    const QByteArray name = w->objectName().toLatin1();
    for (const Line& l : kLines)
        if (name == l.control) return QCoreApplication::translate("ToolTips", l.text).toStdString();
    return {};
}

bool IsControl(const QWidget* w) {
    // A line edit inside a combo box or spin box is left out, being part of that control, which is
    // matched itself. HintLine is let in by its name, whatever its class.
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const ui::GraphWidget*>(w) || qobject_cast<const ui::Lamp*>(w) ||
           (qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QComboBox*>(w->parent()) &&
            !qobject_cast<const QAbstractSpinBox*>(w->parent())) ||
           w->objectName() == "HintLine";
}

// The caption of `w`: a label whose buddy it is, or that names it.
const QLabel* CaptionOf(const QWidget* w) {
    if (!w->parentWidget()) return nullptr;
    // Only labels with the same parent are searched, and the first match wins. The widget needs an
    // object name: a label without the captionFor property yields an empty string, which would
    // equal an empty name.
    for (const QLabel* label : w->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == w || label->property("captionFor").toString() == w->objectName())
            return label;
    return nullptr;
}

std::string Simplified(QString text) {
    // Removes the mnemonic marks, so "&Baud  rate: " becomes "Baud rate". Outer spaces go before
    // the colon is tested, or a trailing space would hide it.
    text.remove('&');
    text = text.simplified();
    while (text.endsWith(':')) text.chop(1);
    return text.toStdString();
}

// Tips are rich text, so characters with a meaning in HTML must be escaped in names and lines.
QString Escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

QString Tip(const std::string& name, const QString& keys, const std::string& line) {
    QString tip = "<b>" + Escaped(name) + "</b>";
    if (!keys.isEmpty()) tip += " (" + keys.toHtmlEscaped() + ")";
    if (!line.empty()) tip += "<br>" + Escaped(line);
    return tip;
}

} // namespace

std::string ControlName(const QWidget* w) {
    // The first source with text wins: accessible name, caption, accessible description. The
    // object name comes last and is returned as it stands, without simplifying.
    if (!w->accessibleName().isEmpty()) return Simplified(w->accessibleName());
    if (const QLabel* caption = CaptionOf(w); caption && !caption->text().trimmed().isEmpty())
        return Simplified(caption->text());
    if (!w->accessibleDescription().isEmpty()) return Simplified(w->accessibleDescription());
    return w->objectName().toStdString();
}

// Meant to run once per set of forms, as each call connects a further handler to every slider. The
// texts are fixed in the language installed at that time.
void SetToolTips(Forms& forms, const Help& help, const CommandActions& actions) {
    for (QWidget* w : forms.main.findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || !IsControl(w)) continue;
        std::string name = ControlName(w);
        QString keys;
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            if (const QAction* action = actions.actionOf(button)) {
                keys = CommandActions::KeysText(action);
                // The name can still be empty here, for instance when the caption is nothing but a
                // colon.
                if (name.empty()) name = action->text().toStdString();
            }
        std::string line = help.summary(w);
        // The help text comes first, then the table of lines, then the accessible description.
        if (line.empty()) line = LineOf(w);
        // Without a name or caption, ControlName() has already taken the description as the name;
        // the comparison keeps the tip from saying it twice.
        if (line.empty() && !w->accessibleDescription().isEmpty() &&
            Simplified(w->accessibleDescription()) != name)
            line = Simplified(w->accessibleDescription());
        if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
            // The tip shows the slider's value, also while it moves.
            const auto update = [slider, name, line](int value) {
                slider->setToolTip(Tip(name + ": " + std::to_string(value), {}, line));
            };
            update(slider->value());
            QObject::connect(slider, &QAbstractSlider::valueChanged, slider, update);
            continue;
        }
        w->setToolTip(Tip(name, keys, line));
    }
}

void SetTabOrder(Forms& forms) {
    // The left column is the pages' and the command buttons'; the graphs and
    // read-outs are right of it.
    constexpr int kRightColumn = 616;
    struct Stop {
        QWidget* w;
        int column, y, x;
    };
    std::vector<Stop> stops;
    for (QWidget* w : forms.main.findChildren<QWidget*>()) {
        // Not the dialog's, nor those of windows of their own (drop-down
        // lists, the line monitor).
        if (w->window() != &forms.main || w == &forms.dialog || forms.dialog.isAncestorOf(w))
            continue;
        // Widgets that take focus by click alone, or not at all, are no stops. One with a focus
        // proxy hands its focus on, so the proxy is the stop.
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
        // Positions are taken relative to the common content widget, as those relative to
        // different parents could not be compared. That widget has to be an ancestor of every
        // stop.
        const QPoint at = w->mapTo(forms.content, QPoint(0, 0));
        // A control at x 615 belongs to the left column, one at 616 to the right.
        stops.push_back({w, at.x() < kRightColumn ? 0 : 1, at.y(), at.x()});
    }
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
        // Column, then height, then x. Heights are compared exactly: in one column, a control at y
        // 100 and x 300 comes before one at y 101 and x 20. Controls at the same spot keep the
        // order in which they were found.
        return std::tie(a.column, a.y, a.x) < std::tie(b.column, b.y, b.x);
    });
    // Links neighbours from the front, so each pair continues the chain made so far. With no stop
    // or a single one the loop does nothing.
    for (size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1].w, stops[i].w);
    // A group of radio buttons is one stop, its chosen button.
    for (QRadioButton* radio : forms.main.findChildren<QRadioButton*>()) {
        const auto follow = [radio](bool checked) {
            radio->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
        };
        // Must come after the chain is built: an unchecked button loses its Tab focus here and
        // would have been passed over above, leaving it without a place in the order once it is
        // chosen.
        follow(radio->isChecked());
        // Both the button switched off and the one switched on report the change, so the group's
        // stop moves along with the choice.
        QObject::connect(radio, &QAbstractButton::toggled, radio, follow);
    }
}

} // namespace kvor::views
