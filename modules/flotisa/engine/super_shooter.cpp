#include "engine/super_shooter.h"

#include <algorithm>

#include "engine/grid.h"

namespace flotisa {

namespace {

// Fleets drawn per move, and the work a move may do as the sampler counts
// it: early in the game, when a draw lays all ten ships and weighs them,
// the second bound ends a move first, after about a thousand fleets; late,
// with few ships afloat, the first does. Both count work, not time, so that
// a game replays from its seed and no position can run long.
constexpr int kDraws = 4000;
constexpr long kWork = 20000;

}  // namespace

SuperShooter::SuperShooter(std::uint32_t seed, FleetSampler::Prior prior, const Habits* habits)
    : Shooter(seed), prior_(prior) {
    FleetSampler::prepare();
    if (!habits || Habits::trust(habits->games()) <= 0) return;
    const std::array<double, kCells> tilt = habits->tilt();
    for (int c = 0; c < kCells; ++c) tilt_[grid::bit_of(c)] = tilt[c];
    tilted_ = true;
}

std::array<double, kCells> SuperShooter::heat(const std::vector<int>& hits) const {
    std::array<double, kCells> out{};
    for (int length = 1; length <= kLongest; ++length) {
        const int weight = map_.left(length);
        if (weight == 0 || length < static_cast<int>(hits.size())) continue;
        for (const FleetSampler::Placement& p : FleetSampler::placements()[length]) {
            const Ship& ship = p.ship;
            if (hits.empty()) {
                // While hunting every hit belongs to a sunk ship, so a
                // placement over one is no ship still to find.
                bool clear = true;
                for (int i = 0; i < length && clear; ++i) clear = map_.open(ship.cell(i));
                if (!clear) continue;
            } else if (!std::all_of(hits.begin(), hits.end(),
                                    [&](int h) { return p.body.test(h); })) {
                continue;
            }
            if (!map_.fits(ship)) continue;
            for (int i = 0; i < length; ++i)
                if (map_.open(ship.cell(i))) out[ship.cell(i)] += weight;
        }
    }
    return out;
}

int SuperShooter::hottest(const std::array<double, kCells>& h, const std::vector<int>& among) {
    double best = 0;
    std::vector<int> ties;
    for (int c : among) {
        if (!map_.open(c) || h[c] <= 0 || h[c] < best) continue;
        if (h[c] > best) {
            best = h[c];
            ties.clear();
        }
        ties.push_back(c);
    }
    return pick(ties);
}

int SuperShooter::choose() {
    const std::vector<int> hits = map_.wounded();
    std::vector<int> candidates;
    if (hits.size() >= 2) {
        // A line of hits carries on at one of its two ends.
        const int first = hits.front();
        const int last = hits.back();
        const bool across = row_of(first) == row_of(last);
        if (across ? col_of(first) > 0 : row_of(first) > 0)
            candidates.push_back(across ? first - 1 : first - kSize);
        if (across ? col_of(last) < kSize - 1 : row_of(last) < kSize - 1)
            candidates.push_back(across ? last + 1 : last + kSize);
    } else if (hits.size() == 1) {
        const int r = row_of(hits.front());
        const int c = col_of(hits.front());
        if (r > 0) candidates.push_back(cell_at(r - 1, c));
        if (r < kSize - 1) candidates.push_back(cell_at(r + 1, c));
        if (c > 0) candidates.push_back(cell_at(r, c - 1));
        if (c < kSize - 1) candidates.push_back(cell_at(r, c + 1));
    }
    const std::array<double, kCells> fleets =
        FleetSampler(map_, prior_, tilted_ ? &tilt_ : nullptr).heat(rng_, kDraws, kWork);
    // Where no drawn fleet fits, the single ships' own placements decide.
    if (!candidates.empty()) {
        int target = hottest(fleets, candidates);
        if (target < 0) target = hottest(heat(hits), candidates);
        if (target >= 0) return target;
    }
    const std::vector<int> open = map_.open_cells();
    const int target = hottest(fleets, open);
    if (target >= 0) return target;
    return hottest(heat({}), open);
}

}  // namespace flotisa
