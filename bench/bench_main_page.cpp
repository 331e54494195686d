// Building the main page with seven module cards: the widgets alone
// (narrow), the widgets laid out and grabbed once, and the page shown as a
// window of a maximised main window's size until its first frame is painted
// (what the user waits for).
//
// Every text on the page starts with an emoji, drawn from the bundled emoji
// font as in the program. bench/emoji_cost.sh runs this beside the same with
// every colour font hidden from fontconfig: target at most 1.5 times that.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/emoji_font.h"
#include "app/startup.h"
#include "bench/first_paint.h"
#include "shell/main_page.h"

namespace {

class BenchModule : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString display_name MEMBER display_name)
    Q_PROPERTY(QString description MEMBER description)
public:
    explicit BenchModule(const QString& name)
        : display_name(name), description(QStringLiteral("Описание: ") + name) {}
    Q_INVOKABLE void run() {}
    QString display_name;
    QString description;
};

QList<QObject*> seven_modules() {
    static std::vector<std::unique_ptr<BenchModule>> owned;
    if (owned.empty()) {
        // Reversed, so that the display order has work to do.
        QStringList names =
            tronvel::main_page::calculators_order() + tronvel::main_page::games_order();
        std::reverse(names.begin(), names.end());
        for (const QString& name : names) owned.push_back(std::make_unique<BenchModule>(name));
    }
    QList<QObject*> out;
    for (const auto& m : owned) out << m.get();
    return out;
}

std::unique_ptr<QWidget> build_page(const QList<QObject*>& modules) {
    auto container = std::make_unique<QWidget>();
    auto* favorites = new QWidget;  // the panel's own cost is measured with the panel
    tronvel::main_page::build_main_page(container.get(), QStringLiteral("0.3.0"), favorites,
                                        modules, [](QObject*, const QString&) {});
    return container;
}

void BM_main_page_build(benchmark::State& state) {
    const QList<QObject*> modules = seven_modules();
    for (auto _ : state) {
        auto page = build_page(modules);
        benchmark::DoNotOptimize(page.get());
    }
}
BENCHMARK(BM_main_page_build)->Unit(benchmark::kMillisecond);

// Built, polished, laid out at a maximised window's size and painted once.
void BM_main_page_first_frame(benchmark::State& state) {
    const QList<QObject*> modules = seven_modules();
    for (auto _ : state) {
        auto page = build_page(modules);
        page->resize(1584, 860);
        QPixmap frame = page->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
}
BENCHMARK(BM_main_page_first_frame)->Unit(benchmark::kMillisecond);

void BM_main_page_to_first_paint(benchmark::State& state) {
    const QList<QObject*> modules = seven_modules();
    for (auto _ : state) {
        auto page = build_page(modules);
        page->resize(1584, 860);
        bench_paint::show_and_paint(page.get());
        state.PauseTiming();
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_main_page_to_first_paint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    tronvel::use_bundled_emoji_font();
    QApplication app(argc, argv);
    set_app_font(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_main_page.moc"
