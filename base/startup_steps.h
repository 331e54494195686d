#pragma once

namespace tronvel {

// Marks the end of one start-up step for the start-up benchmark: when
// $TRONVEL_STARTUP_STEPS names a file, appends "<steady clock ns> <step>" to
// it. Otherwise it does nothing beyond one test of a flag, so the marks stay
// in the start-up path for good.
void startup_step(const char* step);

}  // namespace tronvel
