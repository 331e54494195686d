#include "app/heap_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tronvel {

void tune_heap_growth() {
#if defined(__GLIBC__)
    // 2 MiB a step instead of 128 KiB: untouched pages cost no memory, and
    // at most this much stays with a heap after frees.
    mallopt(M_TOP_PAD, 2 * 1024 * 1024);
#endif
}

}  // namespace tronvel
