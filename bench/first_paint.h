#pragma once

// Shows a top-level widget and returns once its first frame is painted:
// what a user waits for after asking for a window.
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace bench_paint {

class PaintSeen : public QObject {
public:
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) seen = true;
        return false;
    }
};

// The whole tree is painted in the pass that delivers the top-level's paint
// event, so the frame is done when that pass returns.
inline void show_and_paint(QWidget* window) {
    PaintSeen paint;
    window->installEventFilter(&paint);
    window->show();
    while (!paint.seen) QApplication::processEvents(QEventLoop::AllEvents, 5);
    window->removeEventFilter(&paint);
}

}  // namespace bench_paint
