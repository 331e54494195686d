#include "engine/fleet_sampler.h"

#include <algorithm>

namespace flotisa {

const std::array<std::vector<FleetSampler::Placement>, kLongest + 1>& FleetSampler::placements() {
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

FleetSampler::FleetSampler(const ShotMap& map) {
    Cells water;  // shot water and sunk ships: no ship afloat lies there
    Cells hits;
    for (int c = 0; c < kCells; ++c) {
        switch (map.at(c)) {
            case Mark::Unknown:
                open_.set(c);
                break;
            case Mark::Hit:
                hits.set(c);
                break;
            case Mark::Miss:
            case Mark::Sunk:
                water.set(c);
                break;
        }
    }
    for (int length = 1; length <= kLongest; ++length) left_[length] = map.left(length);

    // Hits that touch belong to one ship, else two ships would touch.
    Cells seen;
    for (int c = 0; c < kCells; ++c) {
        if (!hits.test(c) || seen.test(c)) continue;
        Run run;
        std::vector<int> stack{c};
        while (!stack.empty()) {
            const int h = stack.back();
            stack.pop_back();
            if (seen.test(h)) continue;
            seen.set(h);
            run.hits.set(h);
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int r = row_of(h) + dr;
                    const int k = col_of(h) + dc;
                    if (inside(r, k) && hits.test(cell_at(r, k))) stack.push_back(cell_at(r, k));
                }
        }
        for (int length = 1; length <= kLongest; ++length) {
            if (left_[length] == 0) continue;
            for (const Placement& p : placements()[length]) {
                if ((run.hits & ~p.body).any() || (p.body & water).any()) continue;
                // All of it hit, it would have been answered as sunk.
                if ((p.body & open_).none()) continue;
                if ((p.zone & hits & ~run.hits).any()) continue;
                run.options.push_back(&p);
            }
        }
        if (run.options.empty()) possible_ = false;
        runs_.push_back(std::move(run));
    }
    if (static_cast<int>(runs_.size()) > map.ships_left()) possible_ = false;

    for (int length = 1; length <= kLongest; ++length) {
        if (left_[length] == 0) continue;
        for (const Placement& p : placements()[length])
            if ((p.body & ~open_).none()) free_[length].push_back(&p);
    }
}

bool FleetSampler::draw(std::mt19937& rng, std::vector<const Placement*>& fleet, long& work) const {
    fleet.clear();
    if (!possible_) return false;
    auto left = left_;
    Cells taken;
    std::vector<const Placement*> fit;
    fit.reserve(placements()[2].size());
    auto lay = [&](const std::vector<const Placement*>& options, bool count_left) {
        fit.clear();
        work += static_cast<long>(options.size());
        for (const Placement* p : options)
            if ((p->body & taken).none() && (!count_left || left[p->ship.length] > 0))
                fit.push_back(p);
        if (fit.empty()) return false;
        std::uniform_int_distribution<std::size_t> index(0, fit.size() - 1);
        const Placement* p = fit[index(rng)];
        taken |= p->zone;
        fleet.push_back(p);
        return true;
    };
    // The hit ships first: they have the fewest places.
    for (const Run& run : runs_) {
        if (!lay(run.options, true)) return false;
        --left[fleet.back()->ship.length];
    }
    for (int length = kLongest; length >= 1; --length)
        for (int i = 0; i < left[length]; ++i)
            if (!lay(free_[length], false)) return false;
    return true;
}

std::array<int, kCells> FleetSampler::heat(std::mt19937& rng, int draws, long work) const {
    std::array<int, kCells> out{};
    std::vector<const Placement*> fleet;
    long done = 0;
    for (int i = 0; i < draws && done < work && possible_; ++i) {
        if (!draw(rng, fleet, done)) continue;
        for (const Placement* p : fleet)
            for (int k = 0; k < p->ship.length; ++k)
                if (open_.test(p->ship.cell(k))) ++out[p->ship.cell(k)];
    }
    return out;
}

}  // namespace flotisa
