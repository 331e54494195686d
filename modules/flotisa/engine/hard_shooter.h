// "Сложный": random hunting until a hit, then around the hit and along the
// line of hits until the ship sinks; cells the no-touch rule settles are
// never fired at.
#pragma once

#include "engine/shooter.h"

namespace flotisa {

class HardShooter : public Shooter {
public:
    using Shooter::Shooter;

protected:
    int choose() override;
};

}  // namespace flotisa
