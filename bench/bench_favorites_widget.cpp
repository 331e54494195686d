// Filling the favourites panel, which the main window does once at start-up
// and again after each change: at 200 and 10,000 favourites the fill alone
// (narrow) and the fill with the first paint of the panel (what the user
// waits for). Start-up with 10,000 favourites must stay within 1.3 times
// start-up with 200 (bench/startup_runner).
#include <benchmark/benchmark.h>
#include <tronvel/known_names.h>

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <string>

#include "app/emoji_font.h"
#include "app/startup.h"
#include "base/user_folders.h"
#include "history/favorites_widget.h"
#include "store/history_manager.h"

namespace {

void fill(HistoryManager& store, int count) {
    store.favorites.clear();
    for (int i = 0; i < count; ++i)
        store.favorites.push_back(tronvel::make_record(tronvel::Json{
            {"module", i % 2 ? tronvel::names::merilan : tronvel::names::veltran},
            {"description", "Рейс №" + std::to_string(i) + ": Екатеринбург — Челябинск"},
            {"result", "Итого: 15 000 ₽"},
            {"params", {{"distance", 120 + i}, {"tonnage", 20.0}}},
            {"id", std::to_string(20260314100000LL + i)},
            {"date", "14.03.2026 15:30"},
            {"favorite", true}}));
}

void BM_refresh(benchmark::State& state) {
    HistoryManager store;
    fill(store, static_cast<int>(state.range(0)));
    FavoritesWidget panel(&store, nullptr);
    for (auto _ : state) {
        panel.refresh();
        benchmark::DoNotOptimize(panel.favorites_list->count());
    }
}
BENCHMARK(BM_refresh)->Arg(200)->Arg(10000)->Unit(benchmark::kMillisecond);

// Constructed, shown at the main page's width, laid out and painted.
void BM_panel_first_paint(benchmark::State& state) {
    HistoryManager store;
    fill(store, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        FavoritesWidget panel(&store, nullptr);
        panel.resize(1500, 290);
        QPixmap frame = panel.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
}
BENCHMARK(BM_panel_first_paint)->Arg(200)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;  // the store makes the user folders
    tronvel::testing::set_home_folder(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    tronvel::use_bundled_emoji_font();
    QApplication app(argc, argv);
    set_app_font(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
