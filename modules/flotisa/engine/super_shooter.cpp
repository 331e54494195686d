#include "engine/super_shooter.h"

#include <algorithm>
#include <bitset>

namespace flotisa {

namespace {

using Cells = std::bitset<kCells>;

// Fleets drawn per hunting move: enough that the hottest cell is seldom a
// fluke, few enough to keep a move far under a millisecond.
constexpr int kFleetSamples = 600;
constexpr int kFleetMinimum = 60;
constexpr int kTriesPerShip = 24;
// Where fleets hardly fit any more, drawing them would take long: past this
// many tries the single-ship count decides.
constexpr int kTriesPerMove = 40000;

struct Placement {
    Ship ship;
    Cells body;
    Cells zone;  // the body and the ring no other ship may enter
};

// Every placement on an empty field, by length, made once.
const std::array<std::vector<Placement>, kLongest + 1>& all_placements() {
    static const auto table = [] {
        std::array<std::vector<Placement>, kLongest + 1> out;
        for (int length = 1; length <= kLongest; ++length) {
            for (int horizontal = 0; horizontal <= 1; ++horizontal) {
                // A one-cell ship has no direction: count it once.
                if (length == 1 && horizontal == 0) continue;
                for (int start = 0; start < kCells; ++start) {
                    Placement p;
                    p.ship = Ship{row_of(start), col_of(start), length, horizontal == 1};
                    if (!p.ship.within_field()) continue;
                    for (int c : p.ship.cells()) p.body.set(c);
                    p.zone = p.body;
                    for (int c : ring_around(p.ship.cells())) p.zone.set(c);
                    out[length].push_back(p);
                }
            }
        }
        return out;
    }();
    return table;
}

}  // namespace

std::array<int, kCells> SuperShooter::heat(const std::vector<int>& hits) const {
    std::array<int, kCells> out{};
    for (int length = 1; length <= kLongest; ++length) {
        const int weight = map_.left(length);
        if (weight == 0 || length < static_cast<int>(hits.size())) continue;
        for (const Placement& p : all_placements()[length]) {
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

std::array<int, kCells> SuperShooter::fleet_heat() {
    std::array<int, kCells> out{};
    // Placements on open cells only, so that a drawn fleet needs checking
    // against itself alone.
    Cells closed;
    for (int c = 0; c < kCells; ++c)
        if (!map_.open(c)) closed.set(c);
    std::array<std::vector<const Placement*>, kLongest + 1> options;
    std::vector<int> lengths;  // longest first, as a fleet is laid out
    for (int length = kLongest; length >= 1; --length) {
        if (map_.left(length) == 0) continue;
        for (const Placement& p : all_placements()[length])
            if ((p.body & closed).none()) options[length].push_back(&p);
        if (options[length].empty()) return {};
        for (int i = 0; i < map_.left(length); ++i) lengths.push_back(length);
    }

    std::array<const Placement*, kFleetShips> fleet{};
    int drawn = 0;
    int tries = 0;
    for (int attempt = 0; attempt < 4 * kFleetSamples && drawn < kFleetSamples; ++attempt) {
        if (tries > kTriesPerMove) break;
        Cells taken;
        bool laid = true;
        for (std::size_t s = 0; s < lengths.size() && laid; ++s) {
            const auto& list = options[lengths[s]];
            std::uniform_int_distribution<std::size_t> index(0, list.size() - 1);
            laid = false;
            for (int t = 0; t < kTriesPerShip && !laid; ++t, ++tries) {
                const Placement* p = list[index(rng_)];
                if ((p->body & taken).any()) continue;
                taken |= p->zone;
                fleet[s] = p;
                laid = true;
            }
        }
        if (!laid) continue;
        ++drawn;
        for (std::size_t s = 0; s < lengths.size(); ++s)
            for (int i = 0; i < fleet[s]->ship.length; ++i) ++out[fleet[s]->ship.cell(i)];
    }
    if (drawn < kFleetMinimum) return {};
    return out;
}

int SuperShooter::hottest(const std::array<int, kCells>& h, const std::vector<int>& among) {
    int best = 0;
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
    if (!candidates.empty()) {
        const int target = hottest(heat(hits), candidates);
        if (target >= 0) return target;
    }
    // A cell that no single placement allows is never fired at, whatever a
    // few drawn fleets say.
    const std::vector<int> open = map_.open_cells();
    const std::array<int, kCells> single = heat({});
    const int target = hottest(fleet_heat(), open);
    if (target >= 0 && single[target] > 0) return target;
    return hottest(single, open);
}

}  // namespace flotisa
