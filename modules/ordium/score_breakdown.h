// How a density adds up, line by line, for the window, the help's example
// and the workbook: each input's rule with the haulier's own figures in it.
#pragma once

#include <QString>
#include <vector>

#include "ordium/route_score.h"

namespace ordium {

struct BreakdownLine {
    QString label;    // "Заказы"
    QString formula;  // "1.5 × (12 − 20)"
    double points = 0;
    bool adjustment = false;  // points added to the base, shown with a sign
};

class ScoreBreakdown {
public:
    // Base, orders, weight, distance, competition, the sum, and the density
    // (the sum within 0..100, to one decimal).
    static std::vector<BreakdownLine> lines(const RouteInput& input, const RouteScore& score);

    // A figure as the haulier typed it: 15, 17.7, 600.
    static QString plain(double value);

    // A figure without the binary noise of sums of typed decimals:
    // 0.5 × (19.1 − 20) is −0.45, not −0.4499999999999993.
    static double clean(double value);

    // A worked figure without its binary noise: 55, −2.5, 0.05 (a true
    // minus sign, as in the formulas).
    static QString exact(double value);

    // Points with their sign, exactly: +5, −12, −1.25, 0.
    static QString signed_points(double points);
};

}  // namespace ordium
