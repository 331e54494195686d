// Fleets dealt so that every legal fleet is as likely as any other, for
// measuring the computer against fleets laid some other way than the
// board's random placement (which favours some over others). The ships are
// laid one by one, each anywhere it still fits; a layout that had `ways`
// choices in all is kept with the chance ways / bound, which makes every
// ordered layout, and so every fleet, equally likely. The bound is the most
// `ways` can be: the first ships are tried everywhere, the rest counted as
// if alone on what those leave.
#pragma once

#include <random>
#include <vector>

#include "engine/field.h"
#include "engine/grid.h"

namespace flotisa {

class UniformDeal {
public:
    // Ships of `lengths` laid inside `allowed`; the whole fleet on the whole
    // field when left out.
    UniformDeal();
    UniformDeal(grid::Bits allowed, std::vector<int> lengths);

    // False when no fleet fits at all.
    bool possible() const { return bound_ > 0; }
    // One fleet; `layouts`, when given, grows by the layouts drawn for it.
    std::vector<Ship> deal(std::mt19937& rng, long* layouts = nullptr) const;
    double bound() const { return bound_; }

private:
    double bound_from(grid::Bits allowed, std::size_t next, int depth) const;

    grid::Bits allowed_;
    std::vector<int> lengths_;
    double bound_ = 0;
};

}  // namespace flotisa
