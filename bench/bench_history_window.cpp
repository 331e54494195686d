// Filling the history window: the whole table, four buttons a row, is
// rebuilt on every fill, so this is what each command and each opening costs.
// load_history alone is the narrow figure; what a user waits for is the fill
// with its paint, and the opening to the first painted frame.
// bench/emoji_cost.sh runs this beside the same with every colour font hidden
// from fontconfig: target at most 1.5 times that. The emoji come from the
// bundled emoji font, as in the program.
//
// The window sits over a real main window, whose style sheet reaches it as it
// does in the program. BM_floor_plain_table builds the same widgets (items,
// a container and four fixed-size buttons a row) in a table with the same
// style sheet but plain buttons, as the floor to read the figures against.

#include <benchmark/benchmark.h>
#include <tronvel/known_names.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>
#include <string>

#include "app/emoji_font.h"
#include "base/user_folders.h"
#include "bench/first_paint.h"
#include "history/history_window.h"
#include "shell/main_window.h"
#include "store/history_manager.h"

namespace {

QTemporaryDir* modules_dir = nullptr;

// `count` history records as modules save them, every third one also a
// favourite; plus `extra_favorites` favourites no longer in the history.
void fill_store(HistoryManager& store, int count, int extra_favorites) {
    store.history.clear();
    store.favorites.clear();
    for (int i = 0; i < count; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "202603141%05d", i);
        auto record = tronvel::make_record(
            tronvel::Json{{"module", tronvel::names::veltran},
                          {"description", "Москва → Казань, тент 20 т, 820 км"},
                          {"result", "Ставка: 78 500 руб. (95,73 руб./км)"},
                          {"params", {{"distance", 820}, {"rate", 95.73}, {"tonnage", 20.0}}},
                          {"id", id},
                          {"date", "14.03.2026 15:30"}});
        store.history.push_back(record);
        if (i % 3 == 0) store.favorites.push_back(record);
    }
    for (int i = 0; i < extra_favorites; ++i)
        store.favorites.push_back(tronvel::make_record(tronvel::Json{
            {"id", "2025" + std::to_string(1000000000 + i)}, {"module", tronvel::names::merilan}}));
}

struct Fixture {
    MainWindow main{modules_dir->path()};
    std::unique_ptr<HistoryWindow> window;
    Fixture(int records, int extra_favorites) {
        fill_store(*main.history_manager, records, extra_favorites);
        window = std::make_unique<HistoryWindow>(main.history_manager, &main);
        window->show();
        QApplication::processEvents();
    }
};

// load_history alone. The event loop's share (deleting the old rows, layout,
// paint) runs untimed between the fills, as it would between two commands.
void BM_load_history(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        f.window->load_history();
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_load_history)->Args({50, 0})->Args({50, 200})->Unit(benchmark::kMillisecond);

// A fill as the user waits for it: then the event loop deletes the old rows,
// polishes, lays out and paints the new ones (offscreen).
void BM_load_history_and_paint(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        f.window->load_history();
        QApplication::processEvents();
        f.window->repaint();
    }
}
BENCHMARK(BM_load_history_and_paint)->Arg(50)->Unit(benchmark::kMillisecond);

// Opening the window: constructor, first fill, shown until its first frame
// is painted.
void BM_open_window(benchmark::State& state) {
    MainWindow main(modules_dir->path());
    fill_store(*main.history_manager, static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        HistoryWindow window(main.history_manager, &main);
        bench_paint::show_and_paint(&window);
        state.PauseTiming();
        window.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_open_window)->Arg(50)->Unit(benchmark::kMillisecond);

// The floor: the same number of widgets in a table with the same style sheet
// under the same main window, without the row buttons' texts, looks or
// commands.
void BM_floor_plain_table(benchmark::State& state) {
    MainWindow main(modules_dir->path());
    QDialog dialog(&main);
    auto* layout = new QVBoxLayout(&dialog);
    auto* table = new QTableWidget(0, 6);
    // The table's own rules as the window has them; no rules for the buttons.
    table->setStyleSheet(QStringLiteral(
        "QTableWidget { font-size: 10pt; gridline-color: #c0c0c0; border: 1px solid #c0c0c0;"
        " border-radius: 5px; }"
        "QTableWidget::item { padding: 8px; }"
        "QHeaderView::section { background-color: #e0e0e0; padding: 8px; font-size: 10pt;"
        " font-weight: bold; border: 1px solid #c0c0c0; }"));
    layout->addWidget(table);
    dialog.resize(1400, 700);
    dialog.show();
    QApplication::processEvents();
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        table->setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 5; ++c) table->setItem(r, c, new QTableWidgetItem("text"));
            auto* cell = new QWidget;
            auto* buttons = new QHBoxLayout(cell);
            for (int b = 0; b < 4; ++b) {
                auto* button = new QPushButton(QStringLiteral("x"), cell);
                button->setFixedSize(42, 42);
                buttons->addWidget(button);
            }
            table->setCellWidget(r, 5, cell);
        }
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_floor_plain_table)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The store and the start-up create the user folders: keep them out of
    // the real ones.
    QTemporaryDir home;
    tronvel::testing::set_home_folder(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    tronvel::use_bundled_emoji_font();
    QApplication app(argc, argv);
    QTemporaryDir modules;  // no plug-ins: the main page builds no cards
    modules_dir = &modules;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
