/*
 * Draws random fleets that agree with what a shot map shows, and turns many weighted draws into a
 * chance of a ship for each open cell. The constructor reads the map into bit sets and lists the
 * places each group of hits could belong to. lay() then completes one fleet at a time and weighs
 * it by the chosen prior, calling dealt() for two of them. draw() returns a single fleet, while
 * heat() averages over many. Positions are bit numbers inside and become cell numbers only at the
 * edges, through grid::bit_of() and grid::cell_of().
 */
#include "engine/fleet_sampler.h"

#include <algorithm>
#include <cmath>

namespace flotisa {

namespace {

using grid::Bits;

struct Place {
    Bits body;
    // The body together with the cells around it, so marking a zone as taken keeps later ships
    // from overlapping or touching this one.
    Bits zone;
};
// Every place by way (across first), length and first bit; empty where the
// ship would run off the field.
using Places = std::array<std::array<std::array<Place, 128>, kLongest + 1>, 2>;

const Places& place_table() {
    // A function-local static is built once, on first use, and its initialisation is thread-safe.
    static const Places table = [] {
        Places out{};
        // The first index is 0 for across and 1 for down, the reverse of a `horizontal` flag;
        // lay() converts it when it looks a place up. Each pass of the inner loop clears the
        // lowest start bit.
        for (int across = 0; across <= 1; ++across)
            for (int length = 1; length <= kLongest; ++length)
                for (Bits s = grid::starts(grid::field(), length, across == 0); s; s &= s - 1) {
                    const int start = grid::lowest(s);
                    Place& p = out[across][length][start];
                    p.body = grid::body(start, length, across == 0);
                    p.zone = grid::around(p.body);
                }
        return out;
    }();
    return table;
}

// The blend's share for a fleet as likely as any other, beside what dealt()
// gives it: `dealt` is the chance of one of the 1!·2!·3!·4! = 288 orders its
// ships can be dealt in, and the field holds about 1.89e15 legal fleets (the
// bench's uniform deal estimates it), so that the two halves of the prior
// weigh alike.
constexpr double kAllFleets = 1.89e15;
// Comes to about 1.84e-18.
constexpr double kAlike = 1 / (288 * kAllFleets);

// Places of a ship of `length` inside `allowed`, both ways.
int place_count(Bits allowed, int length) {
    // A one-cell ship is counted in one direction only, or each of its places would count twice.
    int n = grid::count(grid::starts(allowed, length, true));
    if (length > 1) n += grid::count(grid::starts(allowed, length, false));
    return n;
}

}  // namespace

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

// Builds both static tables ahead of time, so that the first draw does not have to.
void FleetSampler::prepare() {
    placements();
    place_table();
}

FleetSampler::FleetSampler(const ShotMap& map, Prior prior, const Tilt* tilt)
    : prior_(prior), tilt_(tilt) {
    Bits water = 0;  // shot water and sunk ships: no ship afloat lies there
    Bits hits = 0;
    Bits sunk = 0;
    for (int c = 0; c < kCells; ++c) {
        const Bits bit = grid::one(grid::bit_of(c));
        switch (map.at(c)) {
            case Mark::Unknown:
                open_ |= bit;
                break;
            case Mark::Hit:
                hits |= bit;
                break;
            case Mark::Sunk:
                sunk |= bit;
                water |= bit;
                break;
            case Mark::Miss:
                water |= bit;
                break;
        }
    }
    for (int length = 1; length <= kLongest; ++length) left_[length] = map.left(length);

    // Cells that touch belong to one ship, else two ships would touch.
    auto ship_through = [](Bits cells, int bit) {
        Bits ship = grid::one(bit);
        for (;;) {
            const Bits grown = grid::around(ship) & cells;
            if (grown == ship) return ship;
            ship = grown;
        }
    };
    for (Bits rest = sunk; rest;) {
        const int first = grid::lowest(rest);
        Laid ship;
        ship.body = ship_through(sunk, first);
        ship.zone = grid::around(ship.body);
        ship.length = grid::count(ship.body);
        ship.start = first;
        // The start is the lowest bit of the body, so a ship lying across also has the next bit
        // set. A single cell counts as horizontal, as it does everywhere here.
        ship.horizontal = ship.length == 1 || (ship.body & grid::one(first + 1)) != 0;
        sunk_.push_back(ship);
        rest &= ~ship.body;
    }
    // For each connected group of hits, lists every place of a ship still afloat that could
    // explain it.
    for (Bits rest = hits; rest;) {
        const Bits run = ship_through(hits, grid::lowest(rest));
        rest &= ~run;
        Run r;
        for (int length = 1; length <= kLongest; ++length) {
            if (left_[length] == 0) continue;
            for (int horizontal = 0; horizontal <= 1; ++horizontal) {
                Bits starts = grid::starts(grid::field(), length, horizontal == 1);
                for (; starts; starts &= starts - 1) {
                    Laid option;
                    option.length = length;
                    option.horizontal = horizontal == 1;
                    option.start = grid::lowest(starts);
                    option.body = grid::body(option.start, length, option.horizontal);
                    // The place must cover the whole group and avoid cells known to hold no ship
                    // afloat.
                    if ((run & ~option.body) || (option.body & water)) continue;
                    // All of it hit, it would have been answered as sunk.
                    if (!(option.body & open_)) continue;
                    // Length 1 has one place, not one each way.
                    if (length == 1 && !option.horizontal) continue;
                    option.zone = grid::around(option.body);
                    // Hits of another group inside this zone would mean two ships touching.
                    if (option.zone & hits & ~run) continue;
                    r.options.push_back(option);
                }
            }
        }
        // A group that no ship can explain makes the map contradictory; lay() then returns 0 at
        // once and heat() gives all zeros.
        if (r.options.empty()) possible_ = false;
        runs_.push_back(std::move(r));
    }
    // Each group needs a ship of its own.
    if (static_cast<int>(runs_.size()) > map.ships_left()) possible_ = false;
}

// Completes one fleet of the ships still afloat and returns their number, or 0 when it runs into a
// dead end; `weight` is then left unset and `out` may be partly filled. Each ship is picked evenly
// from the places it has, so one run of picks has the chance 1 / ways, and the weight makes up for
// that uneven draw.
int FleetSampler::lay(Dice& dice, Laid* out, double& weight, long& work) const {
    if (!possible_) return 0;
    const Places& places = place_table();
    auto left = left_;
    Bits taken = 0;
    int n = 0;
    double ways = 1;    // the places each ship had: the draw's chance is 1 / ways
    double orders = 1;  // the orders its free ships of one length come in
    // A lone hit has the most options: 8 places of length 4, 6 of length 3 and 4 of length 2,
    // which is 18 and fits.
    std::array<int, 32> fit;
    // The hit ships first: they have the fewest places.
    for (const Run& run : runs_) {
        work += static_cast<long>(run.options.size());
        int fits = 0;
        for (std::size_t i = 0; i < run.options.size() && fits < static_cast<int>(fit.size());
             ++i) {
            // A place is out if an earlier ship's zone covers it or if earlier groups have used up
            // its length, as when two groups both want the one four-cell ship.
            const Laid& o = run.options[i];
            if (!(o.body & taken) && left[o.length] > 0) fit[fits++] = static_cast<int>(i);
        }
        if (fits == 0) return 0;
        const Laid& o = run.options[fit[dice.below(fits)]];
        out[n++] = o;
        taken |= o.zone;
        --left[o.length];
        ways *= fits;
    }
    for (int length = kLongest; length >= 1; --length) {
        for (int i = 0; i < left[length]; ++i) {
            ++work;
            // Ships not yet hit can lie only on unknown cells, clear of every zone laid so far.
            const Bits allowed = open_ & ~taken;
            const Bits across = grid::starts(allowed, length, true);
            const Bits down = length > 1 ? grid::starts(allowed, length, false) : 0;
            const int count_across = grid::count(across);
            const int count = count_across + grid::count(down);
            if (count == 0) return 0;
            // One number covers both directions: with 5 places across and 3 down, a pick of 6
            // means the down place at index 1.
            const int pick = dice.below(count);
            Laid& ship = out[n++];
            ship.horizontal = pick < count_across;
            ship.start = ship.horizontal ? grid::select(across, pick)
                                         : grid::select(down, pick - count_across);
            ship.length = length;
            const Place& place = places[ship.horizontal ? 0 : 1][length][ship.start];
            ship.body = place.body;
            ship.zone = place.zone;
            taken |= ship.zone;
            ways *= count;
            // Three free ships of one length multiply this by 1 · 2 · 3 = 6, as the same fleet can
            // be reached in 6 orders.
            orders *= i + 1;
        }
    }
    switch (prior_) {
        case Prior::Drawn:
            weight = 1;
            break;
        case Prior::Uniform:
            // Dividing by the orders keeps a fleet that can be reached in several ways from being
            // counted several times, so all fleets weigh alike.
            weight = ways / orders;
            break;
        case Prior::Dealt:
            work += kFleetShips;
            // Scales the even weight by the chance that dealing would give this fleet.
            weight = ways / orders * dealt(dice, out, n);
            break;
        case Prior::Blend:
            work += kFleetShips;
            weight = ways / orders * (dealt(dice, out, n) + kAlike);
            break;
    }
    // Adds up the tilt of every ship cell and applies it as one factor, so a sum of 0 leaves the
    // weight unchanged.
    if (tilt_) {
        double log = 0;
        for (int i = 0; i < n; ++i)
            for (Bits b = out[i].body; b; b &= b - 1) log += (*tilt_)[grid::lowest(b)];
        weight *= std::exp(log);
    }
    return n;
}

// The chance that dealing longest first, each ship evenly among its free places, lays this fleet
// in one randomly chosen order. Sunk ships are included because they were dealt too.
double FleetSampler::dealt(Dice& dice, const Laid* ships, int n) const {
    std::array<std::array<Bits, kFleetShips>, kLongest + 1> zones;
    std::array<int, kLongest + 1> count{};
    for (const Laid& s : sunk_) zones[s.length][count[s.length]++] = s.zone;
    for (int i = 0; i < n; ++i) zones[ships[i].length][count[ships[i].length]++] = ships[i].zone;
    Bits taken = 0;
    double chance = 1;
    for (int length = kLongest; length >= 1; --length) {
        auto& z = zones[length];
        // Shuffles the ships of one length, as their dealing order is unknown and affects how many
        // places each one had.
        for (int i = count[length] - 1; i > 0; --i) std::swap(z[i], z[dice.below(i + 1)]);
        for (int i = 0; i < count[length]; ++i) {
            // The first four-cell ship on an empty field has 70 places across and 70 down, so it
            // contributes 1/140.
            chance /= place_count(grid::field() & ~taken, length);
            taken |= z[i];
        }
    }
    return chance;
}

// The weight is dropped here, so the fleet comes with the odds of the draw itself, whatever the
// prior or tilt. False means a dead end, a contradictory map or no ships left to lay.
bool FleetSampler::draw(std::mt19937& rng, std::vector<Ship>& fleet, long& work) const {
    fleet.clear();
    std::array<Laid, kFleetShips> laid;
    double weight = 0;
    Dice dice(rng);
    const int n = lay(dice, laid.data(), weight, work);
    for (int i = 0; i < n; ++i) {
        const int c = grid::cell_of(laid[i].start);
        fleet.push_back(Ship{row_of(c), col_of(c), laid[i].length, laid[i].horizontal});
    }
    return n > 0;
}

// Gives each open cell its weighted share of the fleets that cover it; hit cells stay at 0. Stops
// after `draws` attempts, failed ones included, or once the work done reaches `work`, which the
// last draw may overrun.
std::array<double, kCells> FleetSampler::heat(std::mt19937& rng, int draws, long work) const {
    std::array<double, 128> by_bit{};
    std::array<Laid, kFleetShips> laid;
    long done = 0;
    double total = 0;
    Dice dice(rng);
    for (int i = 0; i < draws && done < work && possible_; ++i) {
        double weight = 0;
        const int n = lay(dice, laid.data(), weight, done);
        if (n == 0) continue;
        // With two fleets weighing 1 and 3, a cell covered only by the second ends up at 3 / 4 =
        // 0.75.
        total += weight;
        for (int k = 0; k < n; ++k)
            for (Bits b = laid[k].body & open_; b; b &= b - 1) by_bit[grid::lowest(b)] += weight;
    }
    std::array<double, kCells> out{};
    // With no successful draw there is nothing to divide by, so all cells stay 0.
    if (total <= 0) return out;
    for (int c = 0; c < kCells; ++c) out[c] = by_bit[grid::bit_of(c)] / total;
    return out;
}

}  // namespace flotisa
