// "Супер-сложный": fires where whole fleets of the ships still afloat that
// agree with the answers and the no-touch rule put a ship most often, both
// when hunting and when finishing a hit ship, so that a hit ship's ways on
// are weighed against where the rest of the fleet can still lie. The fleets
// are weighed by a prior given at the start: as likely as the random
// placement deals them when the game dealt the player's fleet, every fleet
// alike when the player laid it by hand, and then tilted by what it
// remembers of the player's own fleets. A hit ship is finished before
// hunting goes on, a line of hits followed at its ends: the water marked
// around a sunk ship is worth more than a likelier shot elsewhere.
#pragma once

#include <array>

#include "engine/fleet_sampler.h"
#include "engine/habits.h"
#include "engine/shooter.h"

namespace flotisa {

class SuperShooter : public Shooter {
public:
    // With `habits`, fleets are weighed further by where the player has put
    // ships.
    SuperShooter(std::uint32_t seed, FleetSampler::Prior prior, const Habits* habits = nullptr);

    // Placements through each open cell, weighted by the ships of that
    // length still afloat; only those through all of `hits` when given.
    std::array<double, kCells> heat(const std::vector<int>& hits) const;

protected:
    int choose() override;

private:
    int hottest(const std::array<double, kCells>& heat, const std::vector<int>& among);

    FleetSampler::Prior prior_;
    FleetSampler::Tilt tilt_{};
    bool tilted_ = false;
};

}  // namespace flotisa
