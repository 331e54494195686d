/*
 * Turns the route a user typed into a density, a level and a piece of advice. score_route runs the
 * whole path: it checks the input, looks both ends up in RegionReference, adds the points of the
 * separate factors to the base, bounds and rounds the sum, then reads the level from it. Last it
 * picks the factor that pulls hardest downwards, and detail words the advice around that factor.
 * The functions keep no shared state, so they can be called in any order on their own.
 */
#include "ordium/route_score.h"

#include <algorithm>
#include <cmath>

#include "ordium/region_reference.h"
#include "ordium/score_breakdown.h"

namespace ordium {

namespace {

QString plain(double value) {
    return ScoreBreakdown::plain(value);
}

QString signed_points(double points) {
    return ScoreBreakdown::signed_points(points);
}

// Words the second line of the recommendation. It reads weakest and weakest_points, so score_route
// must have chosen the weakest factor before calling it.
QString detail(const RouteScore& s, const RouteInput& in) {
    if (!s.weakest)
        return QStringLiteral(
            "Ни один показатель не снижает плотность: держите загрузку на этом "
            "уровне.");
    const QString pts = signed_points(s.weakest_points);
    switch (*s.weakest) {
        case Factor::Region: {
            // With equal bases the start is named. The figure beside it is the smaller of the two
            // bases, so name and number belong to the same end.
            const bool start_weaker = s.start_base <= s.end_base;
            // The values go in through one arg call with several strings, which fills the places
            // in a single pass; a typed name containing "%2" is therefore not filled in again.
            return QStringLiteral(
                       "Сильнее всего плотность снижает регион %1 (%2 %): база маршрута "
                       "%3 %, это %4 к средним %5 %. Ищите загрузки в соседних регионах "
                       "с большей плотностью или работайте вместе с местными "
                       "перевозчиками.")
                .arg(start_weaker ? s.start : s.end, plain(std::min(s.start_base, s.end_base)),
                     plain(s.base), pts, plain(RegionReference::kTypedRegionDensity));
        }
        case Factor::Orders:
            return QStringLiteral(
                       "Сильнее всего плотность снижают заказы: %1 в месяц дают %2. "
                       "Наберите постоянных заказчиков и договоритесь о регулярных "
                       "рейсах.")
                .arg(plain(in.orders), pts);
        case Factor::Weight:
            return QStringLiteral(
                       "Сильнее всего плотность снижает неполная загрузка: %1 т на "
                       "заказ дают %2. Добирайте попутный груз до полной машины (%3 т).")
                .arg(plain(in.weight), pts, plain(weights::kFullLoadTonnes));
        case Factor::Distance:
            return QStringLiteral(
                       "Сильнее всего плотность снижает пробег: %1 км дают %2. Ищите "
                       "загрузки в промежуточных пунктах, делите рейс на плечи.")
                .arg(plain(in.distance), pts);
        case Factor::Competition:
            return QStringLiteral(
                       "Сильнее всего плотность снижает высокая конкуренция: %1. "
                       "Держитесь постоянных клиентов и предлагайте то, чего нет у "
                       "других: срочную доставку, точное время.")
                .arg(pts);
    }
    return QString();
}

// A number input: finite and not below zero; orders whole as well.
void check_number(double value, const char* field, const QString& what, bool whole,
                  std::vector<InputError>& errors) {
    const QString key = QString::fromLatin1(field);
    // Finiteness comes first because NaN would pass the below-zero test unnoticed. The else chain
    // gives a field at most one message.
    if (!std::isfinite(value))
        errors.push_back({key, QStringLiteral("%1: введите число").arg(what)});
    else if (value < 0)
        errors.push_back({key, QStringLiteral("%1 не может быть меньше нуля").arg(what)});
    else if (whole && value != std::floor(value))
        errors.push_back({key, QStringLiteral("%1: нужно целое число").arg(what)});
}

}  // namespace

QString competition_text(Competition competition) {
    switch (competition) {
        case Competition::Low:
            return QStringLiteral("Низкая");
        case Competition::Medium:
            return QStringLiteral("Средняя");
        case Competition::High:
            return QStringLiteral("Высокая");
    }
    return QString();
}

std::optional<Competition> competition_from_text(const QString& text) {
    // Compares against competition_text itself, so the words are kept in one place and both
    // directions agree. The match is exact: other letter case or extra blanks give nullopt.
    for (Competition c : {Competition::Low, Competition::Medium, Competition::High})
        if (competition_text(c) == text) return c;
    return std::nullopt;
}

double competition_points(Competition competition) {
    switch (competition) {
        case Competition::Low:
            return weights::kLowCompetitionPoints;
        case Competition::Medium:
            return weights::kMediumCompetitionPoints;
        case Competition::High:
            return weights::kHighCompetitionPoints;
    }
    return 0;
}

LevelInfo level_of(double density) {
    // Rounding first makes the level agree with the figure on screen: 79.96 is shown as 80.0 and
    // counts as high, while 79.94 is shown as 79.9 and stays medium. Rounding an already rounded
    // density changes nothing.
    const double shown = round_to_tenth(density);
    if (shown >= weights::kHighFrom)
        return {Level::High, QStringLiteral("🟢 ВЫСОКАЯ"), QStringLiteral("#2E7D32"),
                QStringLiteral("Увеличить частоту рейсов, добавить точки")};
    if (shown >= weights::kMediumFrom)
        return {Level::Medium, QStringLiteral("🟡 СРЕДНЯЯ"), QStringLiteral("#F57C00"),
                QStringLiteral("Искать обратные загрузки")};
    return {Level::Low, QStringLiteral("🔴 НИЗКАЯ"), QStringLiteral("#C41E3A"),
            QStringLiteral("Сменить направление или кооперироваться")};
}

double orders_points(double orders) {
    using namespace weights;
    // 12 orders give 1.5 × (12 − 20) = −12. The bounds are reached at 0 and at 40 orders, so 45
    // orders give +30, not +37.5.
    return std::clamp(kOrdersPointsPerOrder * (orders - kOrdersReference), -kOrdersPointsMax,
                      kOrdersPointsMax);
}

double weight_points(double weight) {
    using namespace weights;
    // 15 t give 0.5 × (15 − 20) = −2.5. Above 20 t the product turns positive and the upper bound
    // of 0 cuts it off.
    return std::clamp(kWeightPointsPerTonne * (weight - kFullLoadTonnes), -kWeightPointsMax, 0.0);
}

double distance_points(double distance) {
    using namespace weights;
    // 600 km give −2 × 500 / 100 = −10, and the lower bound of −20 is reached at 1100 km. Below
    // 100 km the formula would award points; the upper bound holds it at 0.
    return std::clamp(-kDistancePointsPer100Km * (distance - kFreeKilometres) / 100,
                      -kDistancePointsMax, 0.0);
}

double round_to_tenth(double value) {
    // Beyond a million the nano-units would no longer be exact integers.
    if (!std::isfinite(value) || std::fabs(value) >= 1e6) return std::round(value * 10) / 10;
    // Snapping to billionths comes before the real rounding. A sum just under 39.95 becomes
    // exactly 39950000000 nano-units, then 399.5 tenths, which rounds to 400 and gives 40.0.
    const double nanos = std::round(value * 1e9);
    return std::round(nanos / 1e8) / 10;
}

std::vector<InputError> check_places(const QString& start, const QString& end) {
    std::vector<InputError> errors;
    // A name made of blanks counts as missing too.
    if (start.trimmed().isEmpty())
        errors.push_back({QStringLiteral("start"), QStringLiteral("Укажите, откуда маршрут")});
    if (end.trimmed().isEmpty())
        errors.push_back({QStringLiteral("end"), QStringLiteral("Укажите, куда маршрут")});
    return errors;
}

ScoreOutcome score_route(const RouteInput& input) {
    ScoreOutcome out;
    // The checks add to one list, so the user sees the faults of several fields at once. The
    // return below leaves score unset, and no points are worked out from bad numbers.
    out.errors = check_places(input.start, input.end);
    check_number(input.orders, "orders", QStringLiteral("Число заказов"), true, out.errors);
    check_number(input.weight, "weight", QStringLiteral("Вес"), false, out.errors);
    check_number(input.distance, "distance", QStringLiteral("Пробег"), false, out.errors);
    if (!out.errors.empty()) return out;

    RouteScore s;
    s.start = RegionReference::canonical_name(input.start);
    s.end = RegionReference::canonical_name(input.end);
    s.start_base = RegionReference::base_density(input.start);
    s.end_base = RegionReference::base_density(input.end);
    // Екатеринбург (85) to Уфа (74) gives 79.5; with an unlisted place as the end it would be (85
    // + 50) / 2 = 67.5.
    s.base = (s.start_base + s.end_base) / 2;
    s.orders_points = orders_points(input.orders);
    s.weight_points = weight_points(input.weight);
    s.distance_points = distance_points(input.distance);
    s.competition_points = competition_points(input.competition);
    // Kept unbounded because ScoreBreakdown shows this sum and tells from it whether a bound of 0
    // or 100 was applied.
    s.raw = s.base + s.orders_points + s.weight_points + s.distance_points + s.competition_points;
    s.density = round_to_tenth(std::clamp(s.raw, weights::kDensityMin, weights::kDensityMax));
    s.level = level_of(s.density);

    // The base is never negative, so the region enters as its distance from the neutral 50: a base
    // of 42 pulls by −8 and can be compared with the points of the others.
    const std::pair<Factor, double> pulls[] = {
        {Factor::Region, s.base - RegionReference::kTypedRegionDensity},
        {Factor::Orders, s.orders_points},
        {Factor::Weight, s.weight_points},
        {Factor::Distance, s.distance_points},
        {Factor::Competition, s.competition_points},
    };
    // weakest_points starts at 0 and moves down only for a clearly lower value. With orders at −12
    // and distance at −10, orders win; with weight and distance both at −10, weight stays. If
    // nothing is below zero, weakest remains empty.
    for (const auto& [factor, points] : pulls) {
        // Ties go to the input listed first; binary noise is no pull.
        if (points < -1e-9 && points < s.weakest_points - 1e-9) {
            s.weakest = factor;
            s.weakest_points = points;
        }
    }
    // Needs the level and the weakest factor, so it comes after both, and before s is moved into
    // the outcome.
    s.recommendation = s.level.advice + QLatin1Char('\n') + detail(s, input);
    out.score = std::move(s);
    return out;
}

}  // namespace ordium
