#pragma once

// Bulk densities of the materials Russian hauliers carry most, shared by the
// calculators that convert volume to mass.

#include <QString>
#include <vector>

namespace tronvel::kit {

struct Material {
    QString name;
    double density;  // t/m³, loose bulk
};

// Eighteen materials; the first six are the ones the help document lists.
const std::vector<Material>& materials();

// The material of that exact name, or null.
const Material* find_material(const QString& name);

// How a list of materials shows one: "Керамзит — 0,45 т/м³".
QString material_label(const Material& material);

}  // namespace tronvel::kit
