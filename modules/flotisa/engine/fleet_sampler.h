// Whole fleets of the ships still afloat that agree with every answer so
// far: each run of hits one ship's, no ship on water already shot, no two
// ships touching. A fleet is laid as a random one is, longest first, each
// ship anywhere it still fits beside those before it, so that late in the
// game, when few places are left, a draw still seldom runs into a dead end.
// Laid that way, among the open cells only, fleets come out slanted; each
// drawn fleet carries a weight that undoes the slant, so that the weighted
// draws stand for every agreeing fleet alike, or for each as likely as the
// board's random placement would deal it, sunk ships included.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/field.h"
#include "engine/grid.h"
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
    // What the weights of the drawn fleets make them stand for.
    enum class Prior {
        Drawn,    // none: fleets as this sampler lays them
        Uniform,  // every fleet that agrees with the answers alike
        Dealt,    // as likely as a random fleet of the board deals it
        Blend,    // as likely as either, half the prior each
    };

    // Every placement on an empty field, by length.
    static const std::array<std::vector<Placement>, kLongest + 1>& placements();
    // Builds the tables behind the samplers now, not in the middle of a move.
    static void prepare();

    // A factor for fleets by where they put ships: the log of each cell's,
    // by bit (see grid.h).
    using Tilt = std::array<double, 128>;

    // With `tilt` given, each fleet's weight is multiplied by the factors of
    // the cells its ships afloat cover.
    explicit FleetSampler(const ShotMap& map, Prior prior = Prior::Dealt,
                          const Tilt* tilt = nullptr);

    // False when no fleet can agree with the answers at all.
    bool possible() const { return possible_; }
    // One fleet into `fleet`, the hit ships first; false when the draw ran
    // into a dead end (the fleet is then incomplete). Adds to `work` the
    // ships it laid, the places of hit ships it looked at and, for the dealt
    // weight, the fleet's ten ships laid again: a bound on its time.
    bool draw(std::mt19937& rng, std::vector<Ship>& fleet, long& work) const;
    // The weighted share of drawn fleets that put a ship on each open cell,
    // from at most `draws` draws and about `work` as `draw` counts it,
    // whichever ends first; all zero when no draw succeeded.
    std::array<double, kCells> heat(std::mt19937& rng, int draws, long work) const;

private:
    struct Laid {
        grid::Bits body = 0;
        grid::Bits zone = 0;
        int length = 0;
        bool horizontal = true;
        int start = 0;  // bit of the first cell
    };
    // A run of hits and the places of a ship afloat that cover it.
    struct Run {
        std::vector<Laid> options;
    };

    // A quicker generator for the many small draws of a move, seeded from
    // the shooter's own so that a game still replays from its seed.
    class Dice {
    public:
        explicit Dice(std::mt19937& rng)
            : state_((static_cast<std::uint64_t>(rng()) << 32 | rng()) | 1) {}
        // A number in [0, n), n < 2^16.
        int below(int n) {
            state_ ^= state_ >> 12;
            state_ ^= state_ << 25;
            state_ ^= state_ >> 27;
            const std::uint64_t x = (state_ * 0x2545F4914F6CDD1DULL) >> 32;
            return static_cast<int>((x * static_cast<std::uint64_t>(n)) >> 32);
        }

    private:
        std::uint64_t state_;
    };

    // Lays one fleet into `out`, returns its ship count, 0 at a dead end;
    // `weight` is the fleet's weight.
    int lay(Dice& dice, Laid* out, double& weight, long& work) const;
    // The chance a random fleet of the board is dealt as `ships` (sunk ones
    // included), the ships of one length taken in a random order.
    double dealt(Dice& dice, const Laid* ships, int n) const;

    std::vector<Run> runs_;
    std::vector<Laid> sunk_;
    std::array<int, kLongest + 1> left_{};
    grid::Bits open_ = 0;
    Prior prior_;
    const Tilt* tilt_;
    bool possible_ = true;
};

}  // namespace flotisa
