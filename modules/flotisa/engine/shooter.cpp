#include "engine/shooter.h"

#include "engine/easy_shooter.h"
#include "engine/hard_shooter.h"
#include "engine/super_shooter.h"

namespace flotisa {

int Shooter::next_shot() {
    if (map_.ships_left() == 0) return -1;
    return choose();
}

int Shooter::pick(const std::vector<int>& cells) {
    if (cells.empty()) return -1;
    std::uniform_int_distribution<std::size_t> index(0, cells.size() - 1);
    return cells[index(rng_)];
}

std::unique_ptr<Shooter> make_shooter(Level level, std::uint32_t seed, Provenance provenance,
                                      const Habits* habits) {
    switch (level) {
        case Level::Easy:
            return std::make_unique<EasyShooter>(seed);
        case Level::Hard:
            return std::make_unique<HardShooter>(seed);
        case Level::Super:
            break;
    }
    // A fleet the game dealt is as likely as its dealing makes it, and says
    // nothing of where the player likes ships.
    if (provenance == Provenance::Dealt)
        return std::make_unique<SuperShooter>(seed, FleetSampler::Prior::Dealt);
    return std::make_unique<SuperShooter>(seed, FleetSampler::Prior::Uniform, habits);
}

}  // namespace flotisa
