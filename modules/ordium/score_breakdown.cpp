/*
 * Explains a finished RouteScore as labelled lines with the user's own figures put into the
 * formulas, and provides the number formatting for them. The points come from the score itself;
 * the formulas are worked again here only to show what a limit cut off. Formatting is layered:
 * clean removes noise, exact turns the result into text, and signed_points adds the plus.
 */
#include "ordium/score_breakdown.h"

#include <cmath>

namespace ordium {

namespace {

const QChar kMinus(0x2212);

bool exact_equal(double a, double b) {
    return ScoreBreakdown::exact(a) == ScoreBreakdown::exact(b);
}

// "1.5 × (45 − 20) = 37.5, предел +30" when the cap took over.
QString capped(const QString& formula, double unbounded, double bounded) {
    // Compared as displayed text, so binary noise in the last digits does not bring up a limit
    // that was not applied.
    if (exact_equal(unbounded, bounded)) return formula;
    return QStringLiteral("%1 = %2, предел %3")
        .arg(formula, ScoreBreakdown::signed_points(unbounded),
             ScoreBreakdown::signed_points(bounded));
}

}  // namespace

// Read the Russian way, as the window's other figures: "1,5 × (12 − 20)".
QString ScoreBreakdown::plain(double value) {
    // Twelve significant digits hide binary noise and print no trailing zeros: 17.7 becomes "17,7"
    // and 600 stays "600". From 1e12 on this format switches to an exponent.
    return QString::number(value, 'g', 12).replace(QLatin1Char('.'), QLatin1Char(','));
}

double ScoreBreakdown::clean(double value) {
    // The noise lies far below a billionth; the model's figures stay far
    // below the size where a billionth is lost.
    if (!std::isfinite(value) || std::fabs(value) >= 1e6) return value;
    return std::round(value * 1e9) / 1e9;
}

QString ScoreBreakdown::exact(double value) {
    const double snapped = clean(value);
    // Catches negative zero as well: −1e-12 snaps to −0, which equals 0 and prints without a sign.
    if (snapped == 0) return QStringLiteral("0");
    // Formats the size alone, so that the typographic minus can be put in front instead of the
    // ASCII hyphen.
    const QString digits = plain(std::fabs(snapped));
    return snapped < 0 ? kMinus + digits : digits;
}

QString ScoreBreakdown::signed_points(double points) {
    const QString digits = exact(points);
    // Zero takes no sign, and a negative figure already carries its minus from exact.
    if (digits == QLatin1String("0") || digits.startsWith(kMinus)) return digits;
    return QLatin1Char('+') + digits;
}

std::vector<BreakdownLine> ScoreBreakdown::lines(const RouteInput& in, const RouteScore& s) {
    using namespace weights;
    const QString minus = QStringLiteral(" − ");
    std::vector<BreakdownLine> out;
    out.push_back({QStringLiteral("База маршрута"),
                   QStringLiteral("(%1 + %2) ÷ 2").arg(plain(s.start_base), plain(s.end_base)),
                   s.base});

    // Repeats the formula of orders_points without its bounds; the two must be changed together,
    // or the line will show a limit that does not fit its points.
    const double orders_raw = kOrdersPointsPerOrder * (in.orders - kOrdersReference);
    out.push_back({QStringLiteral("Заказы"),
                   capped(QStringLiteral("%1 × (%2%3%4)")
                              .arg(plain(kOrdersPointsPerOrder), plain(in.orders), minus,
                                   plain(kOrdersReference)),
                          orders_raw, s.orders_points),
                   s.orders_points, true});

    // Needs no limit note. A full load gets its own wording, and since score_route refuses
    // negative weights, the lowest result is 0.5 × (0 − 20) = −10, exactly the bound.
    const QString weight_formula =
        in.weight >= kFullLoadTonnes
            ? QStringLiteral("%1 т — полная загрузка").arg(plain(in.weight))
            : QStringLiteral("%1 × (%2%3%4)")
                  .arg(plain(kWeightPointsPerTonne), plain(in.weight), minus,
                       plain(kFullLoadTonnes));
    out.push_back({QStringLiteral("Вес"), weight_formula, s.weight_points, true});

    const double distance_raw = -kDistancePointsPer100Km * (in.distance - kFreeKilometres) / 100;
    // Up to 100 km the formula would show a gain that is not given, so words replace it. At 1300
    // km it yields −24 and the line adds the limit of −20.
    const QString distance_formula =
        in.distance <= kFreeKilometres
            ? QStringLiteral("%1 км — до %2 км без вычета")
                  .arg(plain(in.distance), plain(kFreeKilometres))
            : capped(QStringLiteral("%1%2 × (%3%4%5) ÷ 100")
                         .arg(kMinus, plain(kDistancePointsPer100Km), plain(in.distance), minus,
                              plain(kFreeKilometres)),
                     distance_raw, s.distance_points);
    out.push_back({QStringLiteral("Пробег"), distance_formula, s.distance_points, true});

    out.push_back({QStringLiteral("Конкуренция"), competition_text(in.competition),
                   s.competition_points, true});
    out.push_back({QStringLiteral("Сумма"), QString(), s.raw});
    QString rule = QStringLiteral("сумма, округлённая до десятых");
    // Tests raw, because density is already bounded and could not show that a limit was applied. A
    // raw sum of exactly 0 or 100 keeps the rounding wording.
    if (s.raw < kDensityMin)
        rule = QStringLiteral("сумма ниже 0 — берётся 0");
    else if (s.raw > kDensityMax)
        rule = QStringLiteral("сумма выше 100 — берётся 100");
    out.push_back({QStringLiteral("Плотность"), rule, s.density});
    return out;
}

}  // namespace ordium
