/*
 * Paints the icon in code, shape over shape, on a transparent pixmap.
 */
#include "widgets/icon.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPixmap>

QIcon create_icon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // Body, cab, wheels, lamps.
    painter.setBrush(QColor("#1976D2"));
    painter.setPen(QPen(QColor("#0D47A1"), 2));
    painter.drawRoundedRect(10, 30, 44, 20, 5, 5);

    painter.setBrush(QColor("#333333"));
    painter.setPen(QPen(QColor("#222222"), 2));
    painter.drawRoundedRect(20, 20, 24, 10, 3, 3);

    painter.setBrush(QColor("#333333"));
    painter.setPen(QPen(QColor("#111111"), 2));
    // Drawn after the body, which ends at y = 50, so the wheels (45 to 55) cover its lower edge.
    painter.drawEllipse(15, 45, 10, 10);
    painter.drawEllipse(39, 45, 10, 10);

    painter.setBrush(QColor("#FFC107"));
    // Without this the lamps would get the wheels' outline.
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(8, 35, 6, 6);
    painter.drawEllipse(50, 35, 6, 6);

    painter.end();
    return QIcon(pixmap);
}
