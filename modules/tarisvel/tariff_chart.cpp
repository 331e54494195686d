/*
 * Paints a horizontal bar chart: a row per bar with its label, a bar scaled to the largest amount,
 * and the amount in roubles. set_bars replaces the data and asks for a new layout and repaint; the
 * size hints derive the height from the number of bars, and paintEvent measures the texts before
 * it draws.
 */
#include "tariff_chart.h"

#include <tronvel/kit/number_text.h>

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kBarHeight = 26;
constexpr int kGap = 10;
constexpr int kMargin = 8;

}  // namespace

TariffChart::TariffChart(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Диаграмма тарифов"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void TariffChart::set_bars(std::vector<Bar> bars) {
    bars_ = std::move(bars);
    // The height hint depends on the number of bars, so the layout must be told to ask again;
    // update alone would repaint at the old size.
    updateGeometry();
    update();
}

QSize TariffChart::sizeHint() const {
    // An empty chart still takes one row, which leaves room for its message. Three bars need 2 × 8
    // + 3 × 26 + 2 × 10 = 114 pixels.
    const int rows = std::max<int>(1, static_cast<int>(bars_.size()));
    return {480, 2 * kMargin + rows * kBarHeight + (rows - 1) * kGap};
}

QSize TariffChart::minimumSizeHint() const {
    return {320, sizeHint().height()};
}

void TariffChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    if (bars_.empty()) {
        p.setPen(QColor(QStringLiteral("#666")));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Нет тарифов для сравнения"));
        return;
    }
    const QFontMetrics fm(font());
    int label_width = 0;
    int amount_width = 0;
    double top = 0.0;
    // A first pass finds the widest label, the widest amount and the largest value, since the
    // columns and the scale must be known before the first row is drawn.
    for (const Bar& b : bars_) {
        label_width = std::max(label_width, fm.horizontalAdvance(b.label));
        amount_width = std::max(
            amount_width,
            fm.horizontalAdvance(tronvel::kit::format_money(b.amount) + QStringLiteral(" ₽")));
        top = std::max(top, b.amount);
    }
    const int bar_left = kMargin + label_width + kGap;
    // What is left after both text columns and the gaps, but at least 10 pixels, so a narrow
    // widget never gives a negative bar length.
    const int bar_room = std::max(10, width() - bar_left - amount_width - 2 * kGap - kMargin);
    int y = kMargin;
    for (const Bar& b : bars_) {
        const QRect row(kMargin, y, width() - 2 * kMargin, kBarHeight);
        p.setPen(QColor(QStringLiteral("#1a2a3a")));
        p.drawText(QRect(row.left(), y, label_width, kBarHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   b.label);
        // With 254 pixels of room, 15000 against a top of 20000 gives 190. Small amounts keep a
        // visible 2 pixels, and the test of top avoids dividing zero by zero.
        const int length =
            top > 0.0 ? std::max(2, static_cast<int>(bar_room * (b.amount / top))) : 2;
        p.setPen(Qt::NoPen);
        p.setBrush(b.colour);
        p.drawRoundedRect(QRect(bar_left, y + 3, length, kBarHeight - 6), 3, 3);
        p.setPen(QColor(QStringLiteral("#1a2a3a")));
        p.drawText(QRect(bar_left + length + kGap, y, amount_width + kGap, kBarHeight),
                   Qt::AlignVCenter | Qt::AlignLeft,
                   tronvel::kit::format_money(b.amount) + QStringLiteral(" ₽"));
        y += kBarHeight + kGap;
    }
}
