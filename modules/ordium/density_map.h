// The text density map: every region of the reference as a row of blocks,
// one block for each ten per cent, the route's two ends marked.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ordium {

struct MapRow {
    QString name;
    double density = 0;  // the region's base density, per cent
    bool start = false;
    bool end = false;
    bool typed = false;  // a place of the haulier's own, not in the reference
};

class DensityMap {
public:
    static constexpr int kBlocks = 10;

    // The reference's regions densest first; a typed end the reference does
    // not know joins them at its 50 %.
    static std::vector<MapRow> rows(const QString& start, const QString& end);

    // "█████░░░░░": blocks filled to the nearest ten per cent, within 0..10.
    static QString bar(double density);

    // "▶ Екатеринбург      █████████░ 85 %  ← начало"; names padded to
    // `name_width` so that the bars stand in one column.
    static QString line(const MapRow& row, int name_width);

    // Every row as a line, padded to the longest name.
    static QStringList text(const std::vector<MapRow>& rows);
};

}  // namespace ordium
