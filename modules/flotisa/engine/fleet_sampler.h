// Whole fleets of the ships still afloat that agree with every answer so
// far: each run of hits one ship's, no ship on water already shot, no two
// ships touching. A fleet is laid as a random one is, longest first, each
// ship anywhere it still fits beside those before it, so that late in the
// game, when few places are left, a draw still seldom runs into a dead end.
#pragma once

#include <array>
#include <bitset>
#include <random>
#include <vector>

#include "engine/field.h"
#include "engine/shot_map.h"

namespace flotisa {

class FleetSampler {
public:
    using Cells = std::bitset<kCells>;
    struct Placement {
        Ship ship;
        Cells body;
        Cells zone;  // the body and the ring no other ship may enter
    };

    // Every placement on an empty field, by length.
    static const std::array<std::vector<Placement>, kLongest + 1>& placements();

    explicit FleetSampler(const ShotMap& map);

    // False when no fleet can agree with the answers at all.
    bool possible() const { return possible_; }
    // One fleet into `fleet`; false when the draw ran into a dead end (the
    // fleet is then incomplete). Adds the placements it looked at to `work`.
    bool draw(std::mt19937& rng, std::vector<const Placement*>& fleet, long& work) const;
    // How many drawn fleets put a ship on each open cell, from at most
    // `draws` draws and about `work` placements looked at, whichever ends
    // first; all zero when no draw succeeded.
    std::array<int, kCells> heat(std::mt19937& rng, int draws, long work) const;

private:
    // A run of hits and the placements of a ship afloat that cover it.
    struct Run {
        Cells hits;
        std::vector<const Placement*> options;
    };

    std::vector<Run> runs_;
    std::array<std::vector<const Placement*>, kLongest + 1> free_;  // on open cells only
    std::array<int, kLongest + 1> left_{};
    Cells open_;
    bool possible_ = true;
};

}  // namespace flotisa
