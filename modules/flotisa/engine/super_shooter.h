// "Супер-сложный": heat maps over the placements of the ships still afloat
// that agree with the answers and the no-touch rule. Hunting fires where
// whole fleets drawn from those placements put a ship most often; once a
// ship is hit, only its own placements through the hits count, and a line
// of hits is followed at its ends.
#pragma once

#include <array>

#include "engine/shooter.h"

namespace flotisa {

class SuperShooter : public Shooter {
public:
    using Shooter::Shooter;

    // Placements through each open cell, weighted by the ships of that
    // length still afloat; only those through all of `hits` when given.
    std::array<int, kCells> heat(const std::vector<int>& hits) const;
    // How often each open cell holds a ship in whole fleets of the ships
    // still afloat drawn at random to fit the answers; all zero when too
    // few fleets fit.
    std::array<int, kCells> fleet_heat();

protected:
    int choose() override;

private:
    int hottest(const std::array<int, kCells>& heat, const std::vector<int>& among);
};

}  // namespace flotisa
