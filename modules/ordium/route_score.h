// How well a route keeps a lorry busy: the order density in per cent.
//
// The scoring model. Every input adds points to or takes points from the
// route's base, and the sum is held within 0..100 and kept to one decimal:
//
//   base         = (start's base density + end's base density) / 2
//                  (the reference's figure; a place of its own counts 50)
//   orders       = 1.5 × (orders per month − 20),     within −30..+30
//   weight       = 0.5 × (weight per order − 20 t),   within −10..0
//   distance     = −2 × (kilometres − 100) / 100,     within −20..0
//   competition  = "Низкая" +10, "Средняя" 0, "Высокая" −15
//   density      = base + orders + weight + distance + competition
//
// A neutral route (two places of one's own, 20 orders a month, full 20 t
// loads, up to 100 km, medium competition) scores 50. The level is read from
// the density as shown, so 39.95 rounds to 40.0 and is "🟡 СРЕДНЯЯ".
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace ordium {

// The weights of the model, named once; the help and the tests use them.
namespace weights {
constexpr double kOrdersReference = 20;  // orders a month that neither help nor hurt
constexpr double kOrdersPointsPerOrder = 1.5;
constexpr double kOrdersPointsMax = 30;
constexpr double kFullLoadTonnes = 20;  // heavier loads earn nothing more
constexpr double kWeightPointsPerTonne = 0.5;
constexpr double kWeightPointsMax = 10;
constexpr double kFreeKilometres = 100;  // a local run costs nothing
constexpr double kDistancePointsPer100Km = 2;
constexpr double kDistancePointsMax = 20;
constexpr double kLowCompetitionPoints = 10;
constexpr double kMediumCompetitionPoints = 0;
constexpr double kHighCompetitionPoints = -15;
constexpr double kDensityMin = 0;
constexpr double kDensityMax = 100;
constexpr double kMediumFrom = 40;  // density < 40: low
constexpr double kHighFrom = 80;    // density >= 80: high
}  // namespace weights

enum class Competition { Low, Medium, High };

// "Низкая", "Средняя", "Высокая": the form's and the record's words.
QString competition_text(Competition competition);
std::optional<Competition> competition_from_text(const QString& text);
double competition_points(Competition competition);

enum class Level { Low, Medium, High };

struct LevelInfo {
    Level level = Level::Low;
    QString text;    // "🟢 ВЫСОКАЯ", "🟡 СРЕДНЯЯ", "🔴 НИЗКАЯ"
    QString colour;  // "#2E7D32", "#F57C00", "#C41E3A"
    QString advice;  // the first line of every recommendation
};

// The level of a density as shown (one decimal).
LevelInfo level_of(double density);

struct RouteInput {
    QString start;
    QString end;
    double orders = 0;    // a month, a whole number
    double weight = 0;    // tonnes per order
    double distance = 0;  // kilometres driven on the route
    Competition competition = Competition::Medium;
};

// The inputs a figure is made of, in the order the help lists them.
enum class Factor { Region, Orders, Weight, Distance, Competition };

struct RouteScore {
    QString start;  // as the reference spells it, or as typed
    QString end;
    double start_base = 0;
    double end_base = 0;
    double base = 0;
    double orders_points = 0;
    double weight_points = 0;
    double distance_points = 0;
    double competition_points = 0;
    double raw = 0;      // base plus all points, before the bounds
    double density = 0;  // within 0..100, one decimal
    LevelInfo level;
    // What pulls the figure down most: the most negative of the region's
    // pull (base − 50) and the points; none when nothing is below zero.
    std::optional<Factor> weakest;
    double weakest_points = 0;
    QString recommendation;  // the level's advice, a line feed, the detail
};

struct InputError {
    QString field;  // "start", "end", "orders", "weight" or "distance"
    QString message;
};

struct ScoreOutcome {
    std::optional<RouteScore> score;  // set only when there are no errors
    std::vector<InputError> errors;
};

// The points of one input, before the route's sum.
double orders_points(double orders);
double weight_points(double weight);
double distance_points(double distance);

// Rounds to one decimal, halves away from zero, after dropping the binary
// noise of sums like 55 − 12 − 2.5 − 0.55 (which lands just off 39.95).
double round_to_tenth(double value);

// The route's ends: both must be named.
std::vector<InputError> check_places(const QString& start, const QString& end);

ScoreOutcome score_route(const RouteInput& input);

}  // namespace ordium
