/*
 * Holds the table of known places with their base densities and answers lookups by a typed name.
 * Both base_density and canonical_name go through find, so a place is either known to both or to
 * neither.
 */
#include "ordium/region_reference.h"

namespace ordium {

// Our own estimates: large cities with industry and junctions of trunk roads
// hand a lorry its next load quickly; small towns off the main roads seldom.
const std::vector<Region>& RegionReference::regions() {
    // Built once, on the first call, and never changed, so the pointers find returns into it stay
    // valid. A new entry belongs at its place by density, as the order is part of the contract.
    static const std::vector<Region> list = {
        {QStringLiteral("Екатеринбург"), 85},
        {QStringLiteral("Челябинск"), 78},
        {QStringLiteral("Уфа"), 74},
        {QStringLiteral("Пермь"), 72},
        {QStringLiteral("Тюмень"), 70},
        {QStringLiteral("Нижний Тагил"), 62},
        {QStringLiteral("Магнитогорск"), 60},
        {QStringLiteral("Первоуральск"), 58},
        {QStringLiteral("Каменск-Уральский"), 55},
        {QStringLiteral("Ревда"), 48},
        {QStringLiteral("Курган"), 45},
        {QStringLiteral("Златоуст"), 45},
        {QStringLiteral("Асбест"), 42},
        {QStringLiteral("Серов"), 40},
        {QStringLiteral("Тобольск"), 38},
        {QStringLiteral("Красноуфимск"), 35},
        {QStringLiteral("Ирбит"), 30},
        {QStringLiteral("Арти"), 25},
    };
    return list;
}

const Region* RegionReference::find(const QString& name) {
    // Also squeezes runs of blanks inside the name, so "нижний   тагил" finds "Нижний Тагил".
    const QString wanted = name.simplified();
    for (const Region& region : regions())
        if (region.name.compare(wanted, Qt::CaseInsensitive) == 0) return &region;
    return nullptr;
}

double RegionReference::base_density(const QString& name) {
    const Region* region = find(name);
    return region ? region->base_density : kTypedRegionDensity;
}

QString RegionReference::canonical_name(const QString& name) {
    const Region* region = find(name);
    return region ? region->name : name.simplified();
}

}  // namespace ordium
