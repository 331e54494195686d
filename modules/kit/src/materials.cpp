#include <tronvel/kit/materials.h>
#include <tronvel/kit/number_parse.h>

namespace tronvel::kit {

// Loose bulk densities, t/m³. The first six are the help document's table.
// The rest are mid-points of the usual ranges: gravel and limestone crushed
// stone as ГОСТ 8267-93 material (1.3–1.5), the sand–gravel mix of
// ГОСТ 23735-2014 (1.6–1.7), screenings of ГОСТ 31424-2010 (1.4–1.6),
// expanded clay by its bulk-density grade of ГОСТ 32496-2013 (М400 is
// 400 kg/m³), clay, loam and black earth loosened as the soil groups of
// ГЭСН 81-02-01 give them (1.2–1.8); peat, slag crushed stone, broken
// concrete and asphalt crumb as suppliers and recyclers list them (0.3–0.5,
// 1.2–1.4, 1.5–1.7, 1.2–1.4). A batch's own passport beats any of these.
const std::vector<Material>& materials() {
    static const std::vector<Material> table = {
        {QStringLiteral("Щебень гранитный (5-20)"), 1.47},
        {QStringLiteral("Щебень гранитный (20-40)"), 1.38},
        {QStringLiteral("Песок строительный (сухой)"), 1.44},
        {QStringLiteral("Песок речной (влажный)"), 1.65},
        {QStringLiteral("Керамзит"), 0.45},
        {QStringLiteral("Цемент (насыпной)"), 1.30},
        {QStringLiteral("Гравий (5-20)"), 1.40},
        {QStringLiteral("ПГС (песчано-гравийная смесь)"), 1.65},
        {QStringLiteral("Отсев гранитный (0-5)"), 1.50},
        {QStringLiteral("Щебень известняковый (20-40)"), 1.30},
        {QStringLiteral("Керамзит (10-20)"), 0.40},
        {QStringLiteral("Глина"), 1.50},
        {QStringLiteral("Грунт (суглинок)"), 1.60},
        {QStringLiteral("Чернозём"), 1.20},
        {QStringLiteral("Торф"), 0.40},
        {QStringLiteral("Шлак (щебень шлаковый)"), 1.30},
        {QStringLiteral("Бой бетона"), 1.60},
        {QStringLiteral("Асфальтовая крошка"), 1.30},
    };
    return table;
}

const Material* find_material(const QString& name) {
    for (const Material& m : materials())
        if (m.name == name) return &m;
    return nullptr;
}

QString material_label(const Material& material) {
    return QStringLiteral("%1 — %2 т/м³").arg(material.name, field_text(material.density));
}

}  // namespace tronvel::kit
