// Exports 50 history records and 10,000 favourites to the path it is given
// once, then waits to be killed. Says "ready" when the lists are made and
// exports on the next line of its input. Its second argument is the home
// folder that the user root is built on.
#include <QCoreApplication>
#include <cstdio>
#include <exception>

#include "base/settings.h"
#include "base/user_folders.h"
#include "crash/save_crash_lists.h"
#include "store/history_manager.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    QCoreApplication app(argc, argv);
    tronvel::testing::set_home_folder(QCoreApplication::arguments().at(2));
    tronvel::EXCEL_AVAILABLE = tronvel::spreadsheet_writer_built_in();
    HistoryManager store;
    store.history = save_crash::make_list(50, "история");
    store.favorites = save_crash::make_list(10000, "избранное");
    // arguments() rather than argv: Windows hands argv over in the ANSI code page.
    const QString path = QCoreApplication::arguments().at(1);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (int c = std::getchar(); c != '\n'; c = std::getchar())
        if (c == EOF) return 2;
    try {
        store.export_to_excel(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // Kills after the end find the complete workbook.
    while (std::getchar() != EOF) {
    }
    return 3;
}
