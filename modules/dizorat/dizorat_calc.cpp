/*
 * Computes a trip's planned fuel and cost and compares the actual figures with the norm for the
 * distance really driven. Inputs are checked first, then exact values are computed, and each
 * comparison row is rounded before its deviation and the verdict are taken from it.
 */
#include "dizorat_calc.h"

#include <cmath>

namespace dizorat {

namespace {

// `steps` per unit: 10 for one decimal, 100 for the kopeck.
double shown(double value, double steps) {
    return std::round(value * steps) / steps;
}

// The deviation is taken between the figures as shown and rounded again, so
// that 180.0 − 200.0 cannot show binary noise.
Row row(double forecast, double norm, double fact, double steps) {
    // Rounding precedes the subtraction: a fact of 10.04 and a norm of 9.96 both show as 10.0, so
    // the deviation is 0.0, not 0.1.
    Row r;
    r.forecast = shown(forecast, steps);
    r.norm = shown(norm, steps);
    r.fact = shown(fact, steps);
    r.deviation = shown(r.fact - r.norm, steps);
    if (r.deviation == 0.0) r.deviation = 0.0;  // no "−0.0"
    return r;
}

}  // namespace

QString verdict_text(Verdict verdict) {
    switch (verdict) {
        case Verdict::Overspend:
            return QStringLiteral("перерасход");
        case Verdict::Saving:
            return QStringLiteral("экономия");
        case Verdict::Norm:
            return QStringLiteral("в норме");
    }
    return {};
}

Result calculate(const ForecastInput& fi, const FactInput& ai) {
    Result r;
    const double inputs[] = {fi.distance, fi.consumption, fi.price,
                             ai.liters,   ai.distance,    ai.price};
    // Infinite and NaN values are stopped here too, under the same message.
    for (double v : inputs) {
        if (!std::isfinite(v) || v < 0.0) {
            r.error = QStringLiteral("Значения не могут быть отрицательными");
            return r;
        }
    }
    // Guards the division by the driven distance below.
    if (ai.distance <= 0.0) {
        r.error = QStringLiteral("Фактический пробег должен быть больше нуля");
        return r;
    }
    r.forecast.liters = fi.distance * fi.consumption / 100.0;
    r.forecast.cost = r.forecast.liters * fi.price;
    r.fact.actual_consumption = ai.liters / ai.distance * 100.0;
    r.fact.cost = ai.price > 0.0 ? ai.liters * ai.price : 0.0;

    // The norm is scaled to the driven distance, not the planned one: 200 km at 30 l/100 km allow
    // 60 l, so 65 l on the receipts are an overspend of 5.0 l.
    const double norm_liters = ai.distance * fi.consumption / 100.0;
    const bool known_price = ai.price > 0.0;
    const double price = known_price ? ai.price : fi.price;
    r.norm_distance = ai.distance;

    Comparison& c = r.rows;
    c.estimated = !known_price;
    c.consumption = row(fi.consumption, fi.consumption, r.fact.actual_consumption, 10);
    c.liters = row(r.forecast.liters, norm_liters, ai.liters, 10);
    c.money = row(r.forecast.cost, norm_liters * price, ai.liters * price, 100);
    if (c.liters.deviation == 0.0)
        c.verdict = Verdict::Norm;
    else
        c.verdict = c.liters.deviation > 0.0 ? Verdict::Overspend : Verdict::Saving;
    r.ok = true;
    return r;
}

}  // namespace dizorat
