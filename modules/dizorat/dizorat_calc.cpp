#include "dizorat_calc.h"

#include <cmath>

namespace dizorat {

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
    for (double v : inputs) {
        if (!std::isfinite(v) || v < 0.0) {
            r.error = QStringLiteral("Значения не могут быть отрицательными");
            return r;
        }
    }
    if (ai.distance <= 0.0) {
        r.error = QStringLiteral("Фактический пробег должен быть больше нуля");
        return r;
    }
    r.forecast.liters = fi.distance * fi.consumption / 100.0;
    r.forecast.cost = r.forecast.liters * fi.price;
    r.fact.actual_consumption = ai.liters / ai.distance * 100.0;
    r.fact.cost = ai.price > 0.0 ? ai.liters * ai.price : 0.0;

    Deviation& d = r.deviation;
    d.consumption = r.fact.actual_consumption - fi.consumption;
    d.liters = ai.liters - ai.distance * fi.consumption / 100.0;
    d.money = d.liters * (ai.price > 0.0 ? ai.price : fi.price);
    // Receipts carry two decimals of litres: anything finer is noise.
    if (std::fabs(d.liters) < 0.005)
        d.verdict = Verdict::Norm;
    else
        d.verdict = d.liters > 0.0 ? Verdict::Overspend : Verdict::Saving;
    r.ok = true;
    return r;
}

}  // namespace dizorat
