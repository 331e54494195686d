// Saves the favourites over and over, alternating two lists, until killed.
// Says "ready" once both lists have been written. Its argument is the home
// folder that the user root is built on.
#include <QCoreApplication>
#include <cstdio>

#include "base/user_folders.h"
#include "crash/save_crash_lists.h"
#include "store/history_manager.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: save_crash_child <home folder>\n", stderr);
        return 2;
    }
    // arguments() rather than argv: Windows hands argv over in the ANSI code page.
    QCoreApplication app(argc, argv);
    tronvel::testing::set_home_folder(QCoreApplication::arguments().at(1));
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
