#include "base/startup_steps.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tronvel {

void startup_step(const char* step) {
    static std::FILE* const file = [] {
        const char* path = std::getenv("TRONVEL_STARTUP_STEPS");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    if (!file) return;
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    // Flushed at once: the benchmark's probe may end the process at any time.
    std::fprintf(file, "%lld %s\n", ns, step);
    std::fflush(file);
}

}  // namespace tronvel
