#pragma once

// Fuel for a route: the forecast by the norm beside what the receipts say.
// No widgets.

#include <QString>

namespace dizorat {

struct ForecastInput {
    double distance = 0.0;     // km
    double consumption = 0.0;  // l/100 km, the norm
    double price = 0.0;        // ₽/l
};

struct FactInput {
    double liters = 0.0;    // from the receipts
    double distance = 0.0;  // km driven
    double price = 0.0;     // ₽/l; 0 when unknown
};

struct Forecast {
    double liters = 0.0;
    double cost = 0.0;
};

struct Fact {
    double actual_consumption = 0.0;  // l/100 km
    double cost = 0.0;                // 0 when the price is unknown
};

enum class Verdict { Overspend, Saving, Norm };

QString verdict_text(Verdict verdict);  // "перерасход", "экономия", "в норме"

struct Deviation {
    double consumption = 0.0;  // actual − norm, l/100 km
    // Litres over (+) or under (−) what the norm allows for the distance
    // actually driven.
    double liters = 0.0;
    // Those litres at the actual price, or at the forecast price when the
    // actual one is unknown.
    double money = 0.0;
    Verdict verdict = Verdict::Norm;
};

struct Result {
    bool ok = false;
    QString error;
    Forecast forecast;
    Fact fact;
    Deviation deviation;
};

// An actual distance of 0 is refused: there is no consumption to speak of.
Result calculate(const ForecastInput& forecast, const FactInput& fact);

}  // namespace dizorat
