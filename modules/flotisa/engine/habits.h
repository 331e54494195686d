// Where the player put ships by hand in the games played to the end, and
// what the hardest level makes of it: a factor for each cell by which fleets that put
// a ship there are weighed up or down. A cell is judged by how often the
// player's ships covered it and its neighbours, against how often random
// fleets would; the few games known are pulled toward random fleets, and
// the whole is trusted more as games add up: not at all after one game,
// about four fifths after twenty.
#pragma once

#include <array>
#include <vector>

#include "engine/field.h"

namespace flotisa {

class Habits {
public:
    // The latest games kept; older ones are forgotten.
    static constexpr int kKept = 100;

    // A complete fleet that obeys the rules; anything else is left out.
    bool add(const std::vector<Ship>& fleet);
    const std::vector<std::vector<Ship>>& fleets() const { return fleets_; }
    int games() const { return static_cast<int>(fleets_.size()); }

    // The share of the weight the games get: 0 up to one game, growing
    // toward 1.
    static double trust(int games);
    // The log of each cell's factor, by cell; all 0 while trust is 0.
    std::array<double, kCells> tilt() const;
    // How often a fleet laid by hand, as the hardest level expects one
    // before it knows the player (every legal fleet alike), puts a ship on
    // each cell: the tilt's baseline.
    static const std::array<double, kCells>& expected();

private:
    std::vector<std::vector<Ship>> fleets_;
};

}  // namespace flotisa
