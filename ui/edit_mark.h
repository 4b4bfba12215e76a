// SPDX-License-Identifier: GPL-3.0-or-later
// The mark of a value the user edited and has not sent yet: on the control
// an orange frame drawn over its edge, on its page button an orange dot as
// the button's icon. Both leave the widget's own look (style sheet, palette,
// font, text) as it is; the orange reads on light and dark backgrounds. The
// dynamic property kvorEdited tells whether a widget is marked.
#pragma once

class QAbstractButton;
class QWidget;

namespace kvor::ui {

// The property set on a marked control or page button.
inline constexpr const char* kEditedProperty = "kvorEdited";

void setEditMark(QWidget* control, bool edited);
void setPageMark(QAbstractButton* button, bool edited);
bool hasEditMark(const QWidget* w);

} // namespace kvor::ui
