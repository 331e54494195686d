/*
 * Paints one card at a fixed size, either its back or its face. The side is set at construction,
 * so turning a card over means building a new widget, as the window does on each refresh. Painting
 * draws the back and stops, or goes on to the two corner indexes and the large suit sign.
 */
#include "card_widget.h"

#include <QPainter>
#include <QPainterPath>

namespace kartuna {

namespace {

const QSize kSize(76, 108);

}  // namespace

CardWidget::CardWidget(const Card& card, bool face_up, QWidget* parent)
    : QWidget(parent), card_(card), face_up_(face_up) {
    setFixedSize(kSize);
    // The tooltip follows the side shown, or hovering over the dealer's closed card would name it.
    setToolTip(face_up_ ? QString::fromStdString(card_name(card_))
                        : QStringLiteral("Карта дилера закрыта"));
}

QSize CardWidget::sizeHint() const {
    return kSize;
}

void CardWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen draws half its width outside the path, so the inset keeps the border, up to 2 wide,
    // from being cut at the widget's edge.
    const QRectF body = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath outline;
    outline.addRoundedRect(body, 8, 8);

    if (!face_up_) {
        painter.fillPath(outline, QColor(0x19, 0x76, 0xD2));
        painter.setPen(QPen(QColor(0x0D, 0x47, 0xA1), 2));
        painter.drawPath(outline);
        // A lattice on the back, inside a white inner frame.
        const QRectF inner = body.adjusted(6, 6, -6, -6);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
        painter.drawRoundedRect(inner, 5, 5);
        painter.setClipRect(inner.adjusted(2, 2, -2, -2));
        painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
        // Each line moves as far sideways as it goes down. Starting one full height left of the
        // frame lets the slanted lines fill its left corners too, and the clip cuts off what
        // sticks out.
        for (qreal x = inner.left() - inner.height(); x < inner.right(); x += 9) {
            painter.drawLine(QPointF(x, inner.top()), QPointF(x + inner.height(), inner.bottom()));
            painter.drawLine(QPointF(x, inner.bottom()), QPointF(x + inner.height(), inner.top()));
        }
        return;
    }

    painter.fillPath(outline, Qt::white);
    painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1.5));
    painter.drawPath(outline);

    const QColor ink = is_red(card_.suit) ? QColor(0xC4, 0x1E, 0x3A) : QColor(0x1a, 0x1a, 0x1a);
    const QString rank = QString::fromStdString(rank_label(card_.rank));
    const QString suit = QString::fromStdString(suit_symbol(card_.suit));
    painter.setPen(ink);

    QFont corner = font();
    corner.setBold(true);
    corner.setPixelSize(16);
    QFont corner_suit = font();
    corner_suit.setPixelSize(14);
    const QRectF top_left(6, 4, 30, 20);
    painter.setFont(corner);
    painter.drawText(top_left, Qt::AlignLeft | Qt::AlignTop, rank);
    painter.setFont(corner_suit);
    painter.drawText(top_left.translated(0, 18), Qt::AlignLeft | Qt::AlignTop, suit);

    // The same index upside down in the opposite corner, as on a real card.
    painter.save();
    // With the origin in the bottom right corner and a half turn, the same rectangle serves again:
    // its point (6, 4) lands at (70, 104) on the 76 by 108 card.
    painter.translate(width(), height());
    painter.rotate(180);
    painter.setFont(corner);
    painter.drawText(top_left, Qt::AlignLeft | Qt::AlignTop, rank);
    painter.setFont(corner_suit);
    painter.drawText(top_left.translated(0, 18), Qt::AlignLeft | Qt::AlignTop, suit);
    painter.restore();

    QFont centre = font();
    centre.setPixelSize(38);
    painter.setFont(centre);
    painter.drawText(rect(), Qt::AlignCenter, suit);
}

}  // namespace kartuna
