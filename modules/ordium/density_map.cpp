/*
 * Turns the region reference and the route's two ends into lines of a text bar chart. rows()
 * gathers, marks and sorts the data, text() measures the names and hands each row to line(), and
 * line() asks bar() for the blocks. Nothing is kept between calls, so a changed end simply means
 * calling rows() again.
 */
#include "ordium/density_map.h"

#include <algorithm>
#include <cmath>

#include "ordium/region_reference.h"

namespace ordium {

std::vector<MapRow> DensityMap::rows(const QString& start, const QString& end) {
    const Region* start_region = RegionReference::find(start);
    const Region* end_region = RegionReference::find(end);
    std::vector<MapRow> out;
    // The marks compare addresses, not names, so find() has to point into the very list that
    // regions() returns.
    for (const Region& region : RegionReference::regions())
        out.push_back({region.name, region.base_density, &region == start_region,
                       &region == end_region, false});

    const QString start_name = start.simplified();
    const QString end_name = end.simplified();
    const bool start_typed = !start_region && !start_name.isEmpty();
    const bool end_typed = !end_region && !end_name.isEmpty();
    // One unknown place typed at both ends, in whatever case, becomes a single row with both
    // marks.
    const bool one_place =
        start_typed && end_typed && start_name.compare(end_name, Qt::CaseInsensitive) == 0;
    if (start_typed)
        out.push_back({start_name, RegionReference::kTypedRegionDensity, true, one_place, true});
    if (end_typed && !one_place)
        out.push_back({end_name, RegionReference::kTypedRegionDensity, false, true, true});
    // Stable, so equal densities keep their order and a typed place follows the reference's
    // regions at 50 %.
    std::stable_sort(out.begin(), out.end(),
                     [](const MapRow& a, const MapRow& b) { return a.density > b.density; });
    return out;
}

QString DensityMap::bar(double density) {
    // Halves go up: 85 gives 8.5 + 0.5 = 9 blocks, 84 gives 8. The clamp keeps both block counts
    // from going negative.
    const double tens = std::floor(std::clamp(density, 0.0, 100.0) / 10 + 0.5);
    const int filled = static_cast<int>(tens);
    return QString(filled, QChar(0x2588)) + QString(kBlocks - filled, QChar(0x2591));
}

QString DensityMap::line(const MapRow& row, int name_width) {
    const bool marked = row.start || row.end;
    QString out = marked ? QStringLiteral("▶ ") : QStringLiteral("  ");
    out += row.name.leftJustified(name_width) + QLatin1Char(' ') + bar(row.density) +
           QLatin1Char(' ') + QString::number(row.density, 'g', 12) + QStringLiteral(" %");
    if (row.start && row.end)
        out += QStringLiteral("  ← начало и конец");
    else if (row.start)
        out += QStringLiteral("  ← начало");
    else if (row.end)
        out += QStringLiteral("  ← конец");
    return out;
}

QStringList DensityMap::text(const std::vector<MapRow>& rows) {
    int width = 0;
    for (const MapRow& row : rows) width = std::max(width, static_cast<int>(row.name.size()));
    QStringList out;
    for (const MapRow& row : rows) out << line(row, width);
    return out;
}

}  // namespace ordium
