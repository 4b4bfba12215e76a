// SPDX-License-Identifier: GPL-3.0-or-later
// Lets a panel that its form draws at a fixed size grow with its window.
//
// Each widget of the form that carries the dynamic property kvorAnchor takes
// the panel's growth beyond the drawn size as the property says, in words
// separated by spaces: "grow-x" and "grow-y" widen and heighten it, "move-x"
// and "move-y" shift it right and down. A widget without the property that
// lies within a group frame (kvorGroup) moves with that frame; any other stays
// where the form put it. A page loaded into the panel later may carry "grow-x"
// and "grow-y" on its own form. The panel never shrinks below its drawn size.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

namespace kvor::ui {

class AnchoredLayout : public QObject {
  public:
    // Takes the geometry of `panel` and its widgets as drawn, now.
    explicit AnchoredLayout(QWidget* panel);
    // A page of the panel: grows as its form says; its place is the program's.
    void addPage(QWidget* page);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum Rule { GrowX = 1, GrowY = 2, MoveX = 4, MoveY = 8 };
    struct Item {
        QPointer<QWidget> widget;
        QRect drawn;
        int rule;
        bool page;
    };
    static int RuleOf(const QWidget* w);
    void apply();

    QWidget* panel_;
    QSize drawn_;
    std::vector<Item> items_;
};

} // namespace kvor::ui
