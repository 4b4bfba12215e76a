// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/anchored_layout.h"

#include <QEvent>

namespace kvor::ui {

// Words that match none of the four are ignored, and a missing property gives an empty string and
// so 0. "grow-x move-y" gives 1 | 8 = 9.
int AnchoredLayout::RuleOf(const QWidget* w) {
    int rule = 0;
    for (const QString& word :
         w->property("kvorAnchor").toString().split(' ', Qt::SkipEmptyParts)) {
        if (word == "grow-x") rule |= GrowX;
        if (word == "grow-y") rule |= GrowY;
        if (word == "move-x") rule |= MoveX;
        if (word == "move-y") rule |= MoveY;
    }
    return rule;
}

AnchoredLayout::AnchoredLayout(QWidget* panel)
    : QObject(panel), panel_(panel), drawn_(panel->size()) {
    // Direct children only: their geometries share the panel's coordinates, which the contains()
    // test below relies on.
    const auto widgets = panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : widgets)
        if (const int rule = RuleOf(w)) items_.push_back({w, w->geometry(), rule, false});
    // What lies within an anchored group frame moves with it.
    const size_t frames = items_.size();
    for (QWidget* w : widgets) {
        if (RuleOf(w)) continue;
        // Stops at the widgets with a rule of their own, so one added by this loop never acts as a
        // frame. The first frame that encloses the widget wins, and `frame` must not be used after
        // push_back, which may move the items.
        for (size_t i = 0; i < frames; ++i) {
            const Item& frame = items_[i];
            if (frame.widget->property("kvorGroup").toBool() &&
                frame.drawn.contains(w->geometry())) {
                items_.push_back({w, w->geometry(), frame.rule & (MoveX | MoveY), false});
                break;
            }
        }
    }
    panel->setMinimumSize(drawn_);
    panel->installEventFilter(this);
}

void AnchoredLayout::addPage(QWidget* page) {
    // The page must still have its drawn size here. apply() runs at once because the panel may
    // already be larger than drawn.
    if (const int rule = RuleOf(page) & (GrowX | GrowY)) {
        items_.push_back({page, page->geometry(), rule, true});
        apply();
    }
}

bool AnchoredLayout::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Resize) apply();
    return false;
}

void AnchoredLayout::apply() {
    // Growth is measured from the drawn size each time, so repeated calls do not add up. Drawn 800
    // wide and now 900, dx is 100: a move-x widget drawn at 700 goes to 800.
    const int dx = qMax(0, panel_->width() - drawn_.width());
    const int dy = qMax(0, panel_->height() - drawn_.height());
    for (const Item& item : items_) {
        // The QPointer is null once the widget has been deleted.
        if (!item.widget) continue;
        const QSize size =
            item.drawn.size() + QSize(item.rule & GrowX ? dx : 0, item.rule & GrowY ? dy : 0);
        if (item.page) { // placed by the program
            item.widget->resize(size);
            continue;
        }
        const QPoint at =
            item.drawn.topLeft() + QPoint(item.rule & MoveX ? dx : 0, item.rule & MoveY ? dy : 0);
        item.widget->setGeometry(QRect(at, size));
    }
}

} // namespace kvor::ui
