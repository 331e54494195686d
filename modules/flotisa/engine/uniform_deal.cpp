/*
 * Draws fleets by rejection. The constructor runs bound_from once for a ceiling on the product of
 * choices, and deal then lays whole layouts at random until one passes the chance test against it.
 * Both go through lengths_ in the same order and take the same cells away after each ship, so a
 * change to one must be made in the other.
 */
#include "engine/uniform_deal.h"

#include <algorithm>

namespace flotisa {

namespace {

using grid::Bits;

// Ships tried in every place when the bound is worked out: three cover the
// four and both threes of the full fleet in a tenth of a second.
constexpr int kBoundDepth = 3;

// A single cell has no direction, so length 1 is counted across only; counting it down as well
// would list each place twice. On an empty field a ship of four has 70 + 70 = 140 places.
int place_count(Bits allowed, int length) {
    int n = grid::count(grid::starts(allowed, length, true));
    if (length > 1) n += grid::count(grid::starts(allowed, length, false));
    return n;
}

std::vector<int> whole_fleet() {
    std::vector<int> out;
    for (int length = kLongest; length >= 1; --length)
        for (int i = 0; i < kFleet[length]; ++i) out.push_back(length);
    return out;
}

}  // namespace

UniformDeal::UniformDeal() : UniformDeal(grid::field(), whole_fleet()) {}

UniformDeal::UniformDeal(Bits allowed, std::vector<int> lengths)
    : allowed_(allowed & grid::field()), lengths_(std::move(lengths)) {
    bound_ = bound_from(allowed_, 0, kBoundDepth);
}

// Cells are only ever taken away, so counting the ships past the depth on the present mask can't
// give too few. A ship with no place makes the product 0.
double UniformDeal::bound_from(Bits allowed, std::size_t next, int depth) const {
    if (next == lengths_.size()) return 1;
    if (depth == 0) {
        double out = 1;
        for (std::size_t i = next; i < lengths_.size(); ++i)
            out *= place_count(allowed, lengths_[i]);
        return out;
    }
    const int length = lengths_[next];
    double most = 0;
    for (int across = 1; across >= (length > 1 ? 0 : 1); --across)
        for (Bits s = grid::starts(allowed, length, across == 1); s; s &= s - 1) {
            const Bits body = grid::body(grid::lowest(s), length, across == 1);
            most = std::max(most, bound_from(allowed & ~grid::around(body), next + 1, depth - 1));
        }
    return place_count(allowed, length) * most;
}

std::vector<Ship> UniformDeal::deal(std::mt19937& rng, long* layouts) const {
    std::vector<Ship> fleet;
    // With a bound of zero no layout can be completed, and the loop below would never end.
    if (!possible()) return fleet;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (;;) {
        if (layouts) ++*layouts;
        fleet.clear();
        Bits allowed = allowed_;
        double ways = 1;
        for (int length : lengths_) {
            const Bits across = grid::starts(allowed, length, true);
            const Bits down = length > 1 ? grid::starts(allowed, length, false) : 0;
            const int count_across = grid::count(across);
            const int count = count_across + grid::count(down);
            if (count == 0) {
                ways = 0;
                break;
            }
            // One draw covers both directions: with 70 places across and 70 down, a pick of 75 is
            // number 5, from zero, among those down.
            const int pick = std::uniform_int_distribution<int>(0, count - 1)(rng);
            const bool horizontal = pick < count_across;
            const int start =
                horizontal ? grid::select(across, pick) : grid::select(down, pick - count_across);
            const int c = grid::cell_of(start);
            fleet.push_back(Ship{row_of(c), col_of(c), length, horizontal});
            allowed &= ~grid::around(grid::body(start, length, horizontal));
            ways *= count;
        }
        // A dead end has ways 0 and is drawn again from the start. With a bound of 1000, a layout
        // of 250 ways is kept one time in four.
        if (ways > 0 && unit(rng) * bound_ < ways) return fleet;
    }
}

}  // namespace flotisa
