#include "engine/habits.h"

#include <cmath>
#include <limits>
#include <random>

#include "engine/board.h"
#include "engine/fleet_sampler.h"

namespace flotisa {

namespace {

// Random fleets the player's games are pulled toward, as if that many had
// been seen besides them.
constexpr double kPrior = 4;
// How much a cell's neighbours count beside the cell itself.
constexpr double kNeighbour = 0.5;

// Each cell with its side neighbours, at kNeighbour, averaged.
std::array<double, kCells> blurred(const std::array<double, kCells>& in) {
    std::array<double, kCells> out{};
    for (int c = 0; c < kCells; ++c) {
        double sum = in[c];
        double weight = 1;
        const int r = row_of(c);
        const int k = col_of(c);
        const int sides[4][2] = {{r - 1, k}, {r + 1, k}, {r, k - 1}, {r, k + 1}};
        for (const auto& s : sides) {
            if (!inside(s[0], s[1])) continue;
            sum += kNeighbour * in[cell_at(s[0], s[1])];
            weight += kNeighbour;
        }
        out[c] = sum / weight;
    }
    return out;
}

}  // namespace

bool Habits::add(const std::vector<Ship>& fleet) {
    Board board;
    for (const Ship& ship : fleet)
        if (board.place(ship) != PlaceError::None) return false;
    if (!board.complete()) return false;
    fleets_.push_back(fleet);
    if (games() > kKept) fleets_.erase(fleets_.begin());
    return true;
}

double Habits::trust(int games) {
    if (games <= 1) return 0;
    return (games - 1.0) / (games + 4.0);
}

const std::array<double, kCells>& Habits::expected() {
    static const std::array<double, kCells> table = [] {
        // Drawn once from a fixed seed, and made symmetric: the field's
        // eight turns and mirrors are alike to random fleets.
        std::mt19937 rng(20261221);
        const std::array<double, kCells> drawn =
            FleetSampler(ShotMap(), FleetSampler::Prior::Uniform)
                .heat(rng, 60000, std::numeric_limits<long>::max());
        std::array<double, kCells> out{};
        for (int c = 0; c < kCells; ++c) {
            const int r = row_of(c);
            const int k = col_of(c);
            const int m = kSize - 1;
            const int images[8][2] = {{r, k},     {k, r},     {m - r, k},     {k, m - r},
                                      {r, m - k}, {m - k, r}, {m - r, m - k}, {m - k, m - r}};
            for (const auto& i : images) out[c] += drawn[cell_at(i[0], i[1])] / 8;
        }
        return out;
    }();
    return table;
}

std::array<double, kCells> Habits::tilt() const {
    std::array<double, kCells> out{};
    const double weight = trust(games());
    if (weight <= 0) return out;
    std::array<double, kCells> seen{};
    for (const std::vector<Ship>& fleet : fleets_)
        for (const Ship& ship : fleet)
            for (int c : ship.cells()) seen[c] += 1;
    const std::array<double, kCells> mine = blurred(seen);
    const std::array<double, kCells> random = blurred(expected());
    const double n = games();
    for (int c = 0; c < kCells; ++c) {
        const double share = (mine[c] + kPrior * random[c]) / (n + kPrior);
        out[c] = weight * std::log(share / random[c]);
    }
    return out;
}

}  // namespace flotisa
