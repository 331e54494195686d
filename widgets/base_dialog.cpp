/*
 * Sets up the window flags and icon shared by dialogs, and recentres them from showEvent, after
 * Qt's own handling.
 */
#include "widgets/base_dialog.h"

#include <QShowEvent>

#include "widgets/icon.h"

BaseDialog::BaseDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(create_icon());
}

namespace {
// Halves rounding towards minus infinity, also for negative differences.
int floor_half(int value) {
    // For -5 this gives -((5 + 1) / 2) = -3, where plain division would give -2.
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}
}  // namespace

void BaseDialog::center_on_parent() {
    QWidget* parent = parentWidget();
    if (!parent) return;
    const QRect p = parent->geometry();
    const QRect d = geometry();
    move(p.x() + floor_half(p.width() - d.width()), p.y() + floor_half(p.height() - d.height()));
}

void BaseDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    center_on_parent();
}
