// Saves the favourites over and over, alternating two lists, until killed.
// Says "ready" once both lists have been written.
#include <cstdio>

#include "crash/save_crash_lists.h"
#include "history/history_manager.h"

int main() {
    HistoryManager store;
    const tronvel::RecordList lists[2] = {save_crash::short_list(), save_crash::long_list()};
    for (long n = 0;; ++n) {
        store.favorites = lists[n % 2];
        store.save_favorites();
        if (n == 1) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }
}
