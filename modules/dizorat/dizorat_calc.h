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

// One row of the comparison as the window and the workbook show it, each
// figure already rounded to what is shown (one decimal for litres and
// l/100 km, the kopeck for money), so that a row always reads
// deviation = fact − norm to the last digit shown.
struct Row {
    double forecast = 0.0;   // as planned, for the forecast's distance
    double norm = 0.0;       // the norm for the distance actually driven
    double fact = 0.0;       // what the receipts say
    double deviation = 0.0;  // fact − norm
};

struct Comparison {
    Row consumption;  // l/100 km
    Row liters;
    // At the fact's price; while that is unknown, the fact's litres and the
    // norm are both valued at the forecast's price (`estimated`).
    Row money;
    bool estimated = false;
    // Decided by the litres as shown: a deviation that shows as 0.0 l is
    // "в норме".
    Verdict verdict = Verdict::Norm;
};

struct Result {
    bool ok = false;
    QString error;
    Forecast forecast;
    Fact fact;
    double norm_distance = 0.0;  // km actually driven
    Comparison rows;
};

// An actual distance of 0 is refused: there is no consumption to speak of.
Result calculate(const ForecastInput& forecast, const FactInput& fact);

}  // namespace dizorat
