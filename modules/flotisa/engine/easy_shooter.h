// "Легкий": fires at random among the cells not yet tried.
#pragma once

#include "engine/shooter.h"

namespace flotisa {

class EasyShooter : public Shooter {
public:
    using Shooter::Shooter;

protected:
    int choose() override { return pick(map_.open_cells()); }
};

}  // namespace flotisa
