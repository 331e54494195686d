// The workbook export: 50 history records and a growing list of favourites.
//   bench_export [benchmark flags]            the figures
//   bench_export --write-records FILE N       the same records as JSON, for
//                                             the openpyxl side of the
//                                             comparison script
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/user_folders.h"
#include "store/history_manager.h"

using tronvel::Json;
using tronvel::RecordList;

namespace {

// The favourites count varies between runs, while this stays fixed, so an export has HISTORY +
// favourites rows.
constexpr int HISTORY = 50;

// A record as the calculators make them; a third have real results.
Json make_record(int i) {
    Json r = Json::object();
    // Ids differ for each i: 0 gives 20260314153005 and 50 gives 20260314153055. The sum needs LL
    // because it doesn't fit in 32 bits.
    r["id"] = std::to_string(20260314153005LL + i);
    r["date"] = "14.03.2026 15:30";
    r["module"] = i % 2 ? "🚚 Калькулятор рейса" : "⛽ Расход топлива";
    r["description"] = "Москва → Казань, " + std::to_string(500 + i % 900) + " км, тент 20 т";
    // i = 3 gives the real 1237.5, i = 4 the integer 1504.
    if (i % 3 == 0)
        r["result"] = 1234.5 + i;
    else
        r["result"] = 1500 + i;
    r["params"] = {{"distance", 820}, {"rate", 65.5}, {"cargo", "строительные материалы"}};
    r["favorite"] = true;
    return r;
}

// `first` shifts the record numbers, so lists built on separate ranges share no ids: history takes
// 0 to 49, favourites start at 50.
RecordList make_list(int count, int first) {
    RecordList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) list.push_back(tronvel::make_record(make_record(first + i)));
    return list;
}

// Set by main before the benchmarks run; the temporary folder it names lasts until main returns.
QString g_folder;

void BM_export(benchmark::State& state) {
    const int favourites = static_cast<int>(state.range(0));
    HistoryManager store;
    store.history = make_list(HISTORY, 0);
    // Every fifth history record is a favourite too.
    store.favorites = make_list(favourites, HISTORY);
    // Replaces entries instead of adding them, so the row count stays the same; the second bound
    // keeps the index inside a short favourites list.
    for (int i = 0; i < HISTORY && i < favourites; i += 5) store.favorites[i] = store.history[i];
    const QString path = QDir(g_folder).filePath(QStringLiteral("bench.xlsx"));
    for (auto _ : state) store.export_to_excel(path);
    state.counters["rows"] = HISTORY + favourites;
    state.counters["file_bytes"] = static_cast<double>(QFile(path).size());
}
BENCHMARK(BM_export)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int write_records(const char* file, int favourites) {
    Json history = Json::array(), favs = Json::array();
    for (int i = 0; i < HISTORY; ++i) history.push_back(make_record(i));
    // The same mix as in BM_export: i = 5 repeats history record 5, i = 6 gives record 56.
    for (int i = 0; i < favourites; ++i)
        favs.push_back(i < HISTORY && i % 5 == 0 ? make_record(i) : make_record(HISTORY + i));
    const std::string text = Json{{"history", history}, {"favorites", favs}}.dump();
    FILE* f = std::fopen(file, "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) return 1;
    // Buffered bytes may reach the disk only on closing, so a failed close also counts as a failed
    // write.
    return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Handled before any Qt or benchmark set-up; a count that isn't a number becomes 0 and gives
    // an empty favourites array.
    if (argc == 4 && std::strcmp(argv[1], "--write-records") == 0)
        return write_records(argv[2], std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Must come before the first HistoryManager, which makes the user folders.
    tronvel::testing::set_home_folder(home.path());
    g_folder = home.path();
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so whatever remains is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
