// The computer's side of the shooting. A shooter is told nothing of the
// other field but the answers to its own shots, so it cannot peek.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/field.h"
#include "engine/shot_map.h"

namespace flotisa {

class Shooter {
public:
    explicit Shooter(std::uint32_t seed) : rng_(seed) {}
    virtual ~Shooter() = default;
    Shooter(const Shooter&) = delete;
    Shooter& operator=(const Shooter&) = delete;

    // The cell to fire at next; -1 when every cell is decided.
    int next_shot();
    void observe(int cell, Answer answer) { map_.record(cell, answer); }
    const ShotMap& map() const { return map_; }

protected:
    virtual int choose() = 0;
    // One of `cells` at random, -1 for none.
    int pick(const std::vector<int>& cells);

    ShotMap map_;
    std::mt19937 rng_;
};

class Habits;
// The hardest level weighs the fleets it guesses by how the player's fleet
// came about; `habits`, when given, is what it knows of the player's own
// fleets, and it counts only for a fleet laid by hand.
std::unique_ptr<Shooter> make_shooter(Level level, std::uint32_t seed,
                                      Provenance provenance = Provenance::ByHand,
                                      const Habits* habits = nullptr);

}  // namespace flotisa
