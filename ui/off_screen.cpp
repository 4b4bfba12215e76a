// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/off_screen.h"

#include <QBackingStore>
#include <QWidget>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kvor::ui {

void PaintOffScreen(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) {
        // A window paints into its own buffer: made now, with the native
        // window, so that its memory is taken before the window shows.
        if (w->isWindow()) w->winId();
        QBackingStore* store = w->isWindow() ? w->backingStore() : nullptr;
        if (!store) {
            w->grab();
            continue;
        }
        const QRect all(QPoint(), w->size());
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

} // namespace kvor::ui
