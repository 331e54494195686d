#pragma once

// Amounts of money compared as they are shown: to the kopeck. 16.1 × 1500
// is 24150.000000000004 in binary and 10.5 × 2300 is 24150: the same sum to
// anyone who reads them, so the same sum wherever a tie is decided. No Qt,
// so that calculation engines can use it.

#include <charconv>
#include <cmath>

namespace tronvel::kit {

// The amount rounded to the kopeck the way the money format rounds it (the
// exact binary value, an exact tie to the even digit).
inline double to_kopeck(double amount) {
    if (!std::isfinite(amount)) return amount;
    char buffer[400];
    const auto text =
        std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed, 2);
    double rounded = amount;
    std::from_chars(buffer, text.ptr, rounded);
    return rounded == 0.0 ? 0.0 : rounded;  // no "-0.00" apart from 0.00
}

// -1, 0 or 1 as `a` is less than, equal to or more than `b` to the kopeck.
inline int compare_money(double a, double b) {
    const double ra = to_kopeck(a);
    const double rb = to_kopeck(b);
    return ra < rb ? -1 : rb < ra ? 1 : 0;
}

inline bool same_money(double a, double b) {
    return compare_money(a, b) == 0;
}

}  // namespace tronvel::kit
