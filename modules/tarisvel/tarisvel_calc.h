#pragma once

// Four ways to price one haul, compared. No widgets.

#include <QString>
#include <vector>

namespace tarisvel {

// In the order the customer message lists them; among equal amounts the
// earlier one counts as the most expensive there, and here too.
enum class Tariff { Ton, TonKm, Hourly, Km };

QString tariff_label(Tariff tariff);  // "За тонну", "За тонно-км", ...
// The key a record stores the amount under: "amount_ton", ...
const char* amount_key(Tariff tariff);

struct Input {
    double weight = 0.0;    // t
    double distance = 0.0;  // km
    double hours = 0.0;
    double rate_ton = 0.0;     // ₽/t
    double rate_tkm = 0.0;     // ₽ per t·km, not per 1000
    double rate_hourly = 0.0;  // ₽/h
    double rate_km = 0.0;      // ₽/km
};

struct Priced {
    Tariff tariff;
    double amount = 0.0;
    double below_best = 0.0;  // how much less than the most expensive
};

struct Comparison {
    // Cheapest first; a rate of 0 leaves its tariff out.
    std::vector<Priced> sorted;
    // Marks only make sense between different amounts.
    bool has_spread() const;
    const Priced* cheapest() const;
    const Priced* most_expensive() const;
    // The amount of a tariff, or null when it was left out.
    const Priced* find(Tariff tariff) const;
};

Comparison compare(const Input& input);

// What to choose, in a sentence or two; money in the shell's money format.
QString recommendation(const Comparison& comparison);

}  // namespace tarisvel
