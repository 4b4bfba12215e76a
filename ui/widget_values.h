// SPDX-License-Identifier: GPL-3.0-or-later
// What the program puts into its controls and reads back, typed by widget.
//
// A value the program sets is never taken for the user's: every setter
// blocks the widget's signals, so no slot hears of it. A read-out (a
// read-only number field) repaints only when the text it shows changes: the
// live values come 20 times a second, mostly unchanged.
//
// Colours are 24-bit RGB numbers. They go on top of the widget's own style
// sheet from the form, which is kept; setting the colour a widget already
// has costs nothing.
#pragma once

#include <cstdint>
#include <string>

class QAbstractButton;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QSpinBox;
class QString;
class QWidget;

namespace kvor::ui {

class Lamp;

QString Q(const std::string& s);
std::string S(const QString& s);

void setValue(QSpinBox* w, int value);
void setValue(QDoubleSpinBox* w, double value);
void setValue(QSlider* w, int value);
void setChecked(QAbstractButton* w, bool checked);
void setOn(Lamp* w, bool on);
void setDecimals(QDoubleSpinBox* w, int decimals);

void setText(QLineEdit* w, const std::string& text);
void setText(QLabel* w, const std::string& text);
void setText(QPlainTextEdit* w, const std::string& text);
std::string text(const QLineEdit* w);
std::string text(const QPlainTextEdit* w);

// Drop-downs whose items stand for values: an item's value is its index,
// unless the item carries another (setItemValue). Selecting a value the
// list does not offer adds an item for it, so that no value is lost.
void setCurrentValue(QComboBox* w, int value);
int currentValue(const QComboBox* w);
void setItemValue(QComboBox* w, int index, int value);
// The text of an editable drop-down, and its list (the address history):
// items come and go, the text typed stays.
void setEditText(QComboBox* w, const std::string& text);
void addItem(QComboBox* w, const std::string& text);
void removeItem(QComboBox* w, int index);

// Text boxes: line `line` replaced (lines added as needed); the box keeps
// its width and takes the height its text needs, wrapped lines included.
void replaceLine(QPlainTextEdit* w, int line, const std::string& text);
void fitToText(QPlainTextEdit* w);

void setBackground(QWidget* w, uint32_t rgb);
void setTextColour(QWidget* w, uint32_t rgb);
void setBold(QWidget* w, bool bold);

// Shown or hidden with its caption: a label whose buddy it is, or that
// names it as the control it captions (property captionFor).
void setShown(QWidget* w, bool shown);

} // namespace kvor::ui
