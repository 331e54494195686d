// The regions a haulier of the Urals works in, each with its base order
// density: how easily a lorry finds its next load there, in per cent.
#pragma once

#include <QString>
#include <vector>

namespace ordium {

struct Region {
    QString name;
    double base_density = 0;  // per cent, 0..100
};

class RegionReference {
public:
    // A place the reference does not know starts here.
    static constexpr double kTypedRegionDensity = 50.0;

    // Densest first.
    static const std::vector<Region>& regions();

    // The reference's entry for a name as typed (blanks around it and letter
    // case ignored), or null.
    static const Region* find(const QString& name);

    // The reference's density, or kTypedRegionDensity for a place of its own.
    static double base_density(const QString& name);

    // The reference's spelling of a name, or the name with its blanks tidied.
    static QString canonical_name(const QString& name);
};

}  // namespace ordium
