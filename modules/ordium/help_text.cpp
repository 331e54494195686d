/*
 * Assembles the help page as one HTML string, section by section: usage, scoring rules, a worked
 * example, levels, the map and the region list. Figures are taken from the weights, the reference
 * and score_route() and formatted by n() or points(), while row() wraps cells into table rows. The
 * Russian sentences around them are fixed text, so a change to the shape of the model, as opposed
 * to a weight, has to be written in here by hand. The string is built afresh on each call and no
 * state is kept.
 */
#include "ordium/help_text.h"

#include <QStringList>

#include "ordium/region_reference.h"
#include "ordium/route_score.h"
#include "ordium/score_breakdown.h"

namespace ordium {

namespace {

// Cells go in as raw HTML, which lets the level table pass a styled span; text holding < or & has
// to be escaped by the caller. Both values are given to one arg() call, so a per cent sign or a
// marker inside a cell is not taken for a placeholder.
QString row(const QStringList& cells, const char* tag = "td") {
    QString out = QStringLiteral("<tr>");
    for (const QString& c : cells) out += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), c);
    return out + QStringLiteral("</tr>");
}

QString n(double value) {
    return ScoreBreakdown::exact(value);
}

// For figures that are added to the base, where the sign matters; n() is for plain quantities such
// as tonnes, kilometres and densities.
QString points(double value) {
    return ScoreBreakdown::signed_points(value);
}

}  // namespace

QString HelpText::html() {
    using namespace weights;
    QString h = QStringLiteral(
        "<style>"
        "h2 { color: #1976D2; } h3 { color: #2E7D32; margin-top: 14px; }"
        "th { background-color: #1976D2; color: white; padding: 6px; text-align: left; }"
        "td { border: 1px solid #ddd; padding: 6px; }"
        ".note { background-color: #fff3cd; padding: 8px; }"
        "</style>");
    h += QStringLiteral("<h2>📚 Встроенная справка по использованию</h2>");
    h += QStringLiteral(
        "<p><b>📊 Ордиум</b> оценивает, насколько маршрут загружает машину заказами: "
        "<b>плотность заказов</b> в процентах, от 0 до 100. Оценка — собственная модель "
        "программы; все её веса перечислены ниже, так что любую цифру можно проверить "
        "вручную.</p>");

    h += QStringLiteral("<h3>Как пользоваться</h3><ol>");
    // arg() binds to this literal before it is appended, so per cent signs already in the page are
    // left alone. The other pieces with figures rely on the same order.
    h += QStringLiteral(
             "<li>Выберите, <b>откуда</b> и <b>куда</b> идёт маршрут, из справочника или впишите "
             "свой пункт: для него берётся плотность %1 %.</li>")
             .arg(n(RegionReference::kTypedRegionDensity));
    h += QStringLiteral(
        "<li>Укажите число заказов в месяц, вес одного заказа в тоннах, пробег по маршруту "
        "в километрах и конкуренцию: «Низкая», «Средняя» или «Высокая». Числа можно "
        "вводить и с запятой, и с точкой: «17,5» и «17.5».</li>");
    h += QStringLiteral(
        "<li>Нажмите «🧮 Рассчитать»: расчёт попадёт в "
        "историю. "
        "«⭐ "
        "В "
        "избранное» "
        "сохранит его и в избранное, «📋 Копировать в Max» — соберёт сообщение для "
        "заказчика.</li></ol>");

    h += QStringLiteral("<h3>Как считается плотность</h3>");
    h += QStringLiteral("<table cellspacing=\"0\">");
    h += row({QStringLiteral("Составляющая"), QStringLiteral("Правило"), QStringLiteral("Пределы")},
             "th");
    h += row({QStringLiteral("База маршрута"),
              QStringLiteral("(плотность начала + плотность конца) ÷ 2, по справочнику; "
                             "свой пункт — %1 %")
                  .arg(n(RegionReference::kTypedRegionDensity)),
              QStringLiteral("—")});
    // The limits are symmetrical here, the same constant with both signs; weight and distance
    // below can only take points away, so their upper limit is a literal 0.
    h += row(
        {QStringLiteral("Заказы"),
         QStringLiteral("%1 × (заказов в месяц − %2)")
             .arg(n(kOrdersPointsPerOrder), n(kOrdersReference)),
         QStringLiteral("от %1 до %2").arg(points(-kOrdersPointsMax), points(kOrdersPointsMax))});
    // %2 stands twice in the rule and one argument fills both places, so the reference load and
    // the point where the penalty ends cannot differ in the text.
    h += row({QStringLiteral("Вес"),
              QStringLiteral("%1 × (вес заказа − %2 т); от %2 т и больше — 0")
                  .arg(n(kWeightPointsPerTonne), n(kFullLoadTonnes)),
              QStringLiteral("от %1 до 0").arg(points(-kWeightPointsMax))});
    h += row({QStringLiteral("Пробег"),
              QStringLiteral("−%1 × (км − %2) ÷ 100; до %2 км — 0")
                  .arg(n(kDistancePointsPer100Km), n(kFreeKilometres)),
              QStringLiteral("от %1 до 0").arg(points(-kDistancePointsMax))});
    h += row({QStringLiteral("Конкуренция"),
              QStringLiteral("«Низкая» %1, «Средняя» %2, «Высокая» %3")
                  .arg(points(kLowCompetitionPoints), points(kMediumCompetitionPoints),
                       points(kHighCompetitionPoints)),
              QStringLiteral("—")});
    h += QStringLiteral("</table>");
    // The rounding rule and the 39.95 example are literal text. They matter at a band's edge:
    // 39.95 is shown as 40.0 and so falls into the 40-79% row of the table below.
    h += QStringLiteral(
        "<p><b>Плотность = база + заказы + вес + пробег + конкуренция.</b> Сумма ниже 0 "
        "считается за 0, выше 100 — за 100, и округляется до десятых (половина — вверх: "
        "39.95 даёт 40.0). Уровень определяется по округлённой цифре — той, что видна в "
        "окне.</p>");
    // Two typed places average to the typed density itself, and orders, weight and distance at
    // their reference values add nothing. The word "exactly" therefore also needs the medium
    // competition weight to stay at zero.
    h += QStringLiteral(
             "<p>Средний маршрут — два своих пункта, %1 заказов в месяц, полные машины по %2 т, "
             "до %3 км, средняя конкуренция — даёт ровно %4 %.</p>")
             .arg(n(kOrdersReference), n(kFullLoadTonnes), n(kFreeKilometres),
                  n(RegionReference::kTypedRegionDensity));

    // The example is worked by the model itself, so its figures are the
    // window's.
    const RouteInput example{
        QStringLiteral("Екатеринбург"), QStringLiteral("Арти"), 12, 15, 200, Competition::Medium};
    const ScoreOutcome worked = score_route(example);
    // If the model rejects the example, the whole section is dropped and the page goes on with the
    // levels.
    if (worked.score) {
        const RouteScore& s = *worked.score;
        h +=
            QStringLiteral(
                "<h3>Пример</h3><p>%1 (%2 %) → %3 (%4 %), %5 заказов в месяц по "
                "%6 т, %7 км, конкуренция «%8»:</p><table cellspacing=\"0\">")
                .arg(s.start, n(s.start_base), s.end, n(s.end_base), n(example.orders),
                     n(example.weight), n(example.distance), competition_text(example.competition));
        // Adjustments carry a sign; the base and the total are amounts and are printed without
        // one.
        for (const BreakdownLine& l : ScoreBreakdown::lines(example, s))
            h += row({l.label, l.formula, l.adjustment ? points(l.points) : n(l.points)});
        h += QStringLiteral("</table><p>Итог: <b>%1 %</b>, уровень <b>%2</b>.</p>")
                 .arg(QString::number(s.density, 'f', 1), s.level.text);
    }

    h += QStringLiteral("<h3>Уровни и рекомендации</h3><table cellspacing=\"0\">");
    h += row(
        {QStringLiteral("Плотность"), QStringLiteral("Уровень"), QStringLiteral("Рекомендация")},
        "th");
    // Each band is looked up by its lowest density, so level_of() supplies the same name, colour
    // and advice as a real result. The printed ranges are hand-written and have to be changed
    // together with the thresholds beside them.
    const struct {
        const char* range;
        double density;
    } bands[] = {{"80-100%", kHighFrom}, {"40-79%", kMediumFrom}, {"0-39%", kDensityMin}};
    for (const auto& band : bands) {
        const LevelInfo level = level_of(band.density);
        h += row({QString::fromUtf8(band.range),
                  QStringLiteral("<span style=\"color: %1; font-weight: bold;\">%2</span>")
                      .arg(level.colour, level.text),
                  level.advice});
    }
    h += QStringLiteral("</table>");
    h += QStringLiteral(
             "<p>Вторая строка рекомендации называет то, что <b>сильнее всего тянет плотность "
             "вниз</b>: самое отрицательное из баллов заказов, веса, пробега, конкуренции и "
             "отклонения базы маршрута от средних %1 %, — и что с этим можно сделать.</p>")
             .arg(n(RegionReference::kTypedRegionDensity));

    // The ten blocks of 10 % are stated in words here and do not follow DensityMap::kBlocks.
    h += QStringLiteral(
             "<h3>Карта плотности</h3><p>Каждый регион справочника — строка из "
             "десяти блоков: один блок — 10 %. Начало и конец маршрута отмечены "
             "знаком ▶ и выделены цветом; свой пункт появляется на карте со своими "
             "%1 %.</p>")
             .arg(n(RegionReference::kTypedRegionDensity));

    h += QStringLiteral("<h3>Справочник регионов</h3><table cellspacing=\"0\">");
    h += row({QStringLiteral("Регион"), QStringLiteral("Базовая плотность")}, "th");
    for (const Region& region : RegionReference::regions())
        h += row({region.name, n(region.base_density) + QStringLiteral(" %")});
    // A typed place is no entry of the reference, so its row is added by hand after the loop.
    h += row({QStringLiteral("Свой пункт"),
              n(RegionReference::kTypedRegionDensity) + QStringLiteral(" %")});
    h += QStringLiteral("</table>");
    h += QStringLiteral(
        "<p class=\"note\">Базовые плотности — оценки программы: в крупных городах с "
        "промышленностью и узлами трасс следующий заказ находится быстро, в небольших "
        "городах в стороне от трасс — редко.</p>");
    return h;
}

}  // namespace ordium
