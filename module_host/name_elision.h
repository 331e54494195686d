#pragma once

// A module's name drawn in one line: a display name of ten thousand letters
// must not make a card, a menu or a row that wide. Beyond the width given the
// name is cut with "…"; the caller puts the whole of it in the tooltip.

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QString>

namespace tronvel {

inline QString elided_name(const QString& text, const QFont& font, int width) {
    // No glyph is wider than two ems: a short text needs no measuring.
    const int em = QFontInfo(font).pixelSize();
    if (em > 0 && text.size() * 2 * em <= width) return text;
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

}  // namespace tronvel
