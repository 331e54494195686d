// Saving and loading the favourites at 1,000, 10,000 and 100,000 records.
// bench/store_vs_python.sh runs this beside python3's json module on the
// same files and prints the ratios.
//
//   bench_store --write-data=DIR   writes favorites_<n>.json into DIR and exits
#include <benchmark/benchmark.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <tronvel/known_names.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/user_folders.h"
#include "store/history_manager.h"
#include "store/json_io.h"

namespace {

using tronvel::Json;
namespace json_io = tronvel::json_io;

const int kSizes[] = {1000, 10000, 100000};

// A favourite as a calculator saves it: about 750 bytes in the file.
tronvel::Record make_favorite(int i) {
    const std::string n = std::to_string(i);
    return tronvel::make_record({
        {"module", tronvel::names::veltran},
        {"description", "Москва → Казань, тент 20 т, рейс № " + n},
        {"result",
         "Итого: " + std::to_string(41250 + i) + ".5 ₽ (ставка 58.9 ₽/км, НДС 20%)"},
        {"params",
         {{"distance", 700.0 + i * 0.25},
          {"rate", 58.9},
          {"weight", 20},
          {"trips", 1 + i % 7},
          {"fuel_price", 64.35},
          {"consumption", 32.5},
          {"tolls", 1850},
          {"loading", "Москва, ул. Складская, 12"},
          {"unloading", "Казань, промзона «Восток»"},
          {"cargo", "стройматериалы \"на поддонах\""},
          {"urgent", i % 3 == 0},
          {"tariffs", Json::array({40250.5, 41250.5, 43900.0})},
          {"comment", nullptr}}},
        {"id", std::to_string(20260314000000LL + i)},
        {"date", "14.03.2026 15:30"},
        {"favorite", true},
    });
}

tronvel::RecordList make_list(int count) {
    tronvel::RecordList list;
    list.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) list.push_back(make_favorite(i));
    return list;
}

// One store in a temporary home, with each size's file written once.
struct World {
    QTemporaryDir home;
    std::unique_ptr<HistoryManager> store;
    std::map<int, tronvel::RecordList> lists;
    std::map<int, std::string> texts;

    World() {
        tronvel::testing::set_home_folder(home.path());
        store = std::make_unique<HistoryManager>();
        for (int n : kSizes) {
            lists[n] = make_list(n);
            texts[n] = json_io::dump_list(lists[n], json_io::platform_newline());
        }
    }
    static World& get() {
        static World w;
        return w;
    }
};

void BM_Dump(benchmark::State& state) {
    const auto& list = World::get().lists[static_cast<int>(state.range(0))];
    for (auto _ : state) benchmark::DoNotOptimize(json_io::dump_list(list));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(World::get().texts[state.range(0)].size()));
}

void BM_SaveFavorites(benchmark::State& state) {
    World& w = World::get();
    w.store->favorites = w.lists[static_cast<int>(state.range(0))];
    for (auto _ : state) w.store->save_favorites();
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(w.texts[state.range(0)].size()));
}

// The reader on its own, as the store calls it: in place on a buffer of the
// file's bytes (filled again outside the timing), up to the value in hand.
// What it read is freed outside the timing too: the bare pass below builds
// nothing to free. (BM_LoadFavorites frees within its timing, as python's
// json.load does in its.)
void BM_Parse(benchmark::State& state) {
    const std::string& text = World::get().texts[static_cast<int>(state.range(0))];
    std::unique_ptr<char[]> buffer(new char[text.size() + json_io::PARSE_PADDING]);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(buffer.get(), text.data(), text.size());
        state.ResumeTiming();
        auto result = std::make_unique<json_io::ParseResult>(
            json_io::parse_in_place(buffer.get(), text.size()));
        benchmark::DoNotOptimize(result);
        if (!result->value) state.SkipWithError("parse failed");
        state.PauseTiming();
        result.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The store's own reader of a list: the file's bytes taken piece by piece
// (here from memory, copied into the piece as a read would), each element
// read in place where it lies. Freed outside the timing, as above.
void BM_ReadList(benchmark::State& state) {
    const std::string& text = World::get().texts[static_cast<int>(state.range(0))];
    const json_io::ReadAt from_memory = [&text](qint64 at, char* into, qint64 size) -> qint64 {
        const qint64 n = std::max<qint64>(0, std::min<qint64>(size, text.size() - at));
        std::memcpy(into, text.data() + at, static_cast<size_t>(n));
        return n;
    };
    for (auto _ : state) {
        auto list =
            std::make_unique<std::optional<tronvel::RecordList>>(json_io::read_list(from_memory));
        benchmark::DoNotOptimize(list);
        if (!*list) state.SkipWithError("read failed");
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The same with the freeing of what it read.
void BM_ParseAndFree(benchmark::State& state) {
    const std::string& text = World::get().texts[static_cast<int>(state.range(0))];
    std::unique_ptr<char[]> buffer(new char[text.size() + json_io::PARSE_PADDING]);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(buffer.get(), text.data(), text.size());
        state.ResumeTiming();
        json_io::ParseResult result = json_io::parse_in_place(buffer.get(), text.size());
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_LoadFavorites(benchmark::State& state) {
    World& w = World::get();
    QFile::remove(w.store->favorites_file);
    QFile file(w.store->favorites_file);
    file.open(QIODevice::WriteOnly);
    const std::string& text = w.texts[static_cast<int>(state.range(0))];
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
    for (auto _ : state) {
        auto list = w.store->load_favorites();
        if (list.size() != static_cast<size_t>(state.range(0))) state.SkipWithError("wrong size");
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The floor: RapidJSON reading the same bytes with the documented flags and
// building nothing.
bool bare_sax(const std::string& text) {
    constexpr unsigned flags = rapidjson::kParseNanAndInfFlag | rapidjson::kParseFullPrecisionFlag |
                               rapidjson::kParseIterativeFlag |
                               rapidjson::kParseValidateEncodingFlag;
    rapidjson::BaseReaderHandler<> nothing;
    rapidjson::MemoryStream stream(text.data(), text.size());
    rapidjson::Reader reader;
    return !reader.Parse<flags>(stream, nothing).IsError();
}

void BM_BareSax(benchmark::State& state) {
    const std::string& text = World::get().texts[static_cast<int>(state.range(0))];
    for (auto _ : state)
        if (!bare_sax(text)) state.SkipWithError("parse failed");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// BM_Parse against BM_BareSax, the two timed in turns within each round:
// on a shared machine the load changes between two benchmarks run seconds
// apart, and that change would show as their ratio. Reports the parse's
// time and, as "ratio", the median of the rounds' parse / bare pass.
void BM_ParseToBareSax(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string& text = World::get().texts[static_cast<int>(state.range(0))];
    std::unique_ptr<char[]> buffer(new char[text.size() + json_io::PARSE_PADDING]);
    std::vector<double> ratios;
    double bare_total = 0;
    for (auto _ : state) {
        // Each pass as in its own benchmark: the bare pass after a pass
        // over the same bytes, the parse right after its buffer is filled.
        if (!bare_sax(text)) state.SkipWithError("bare pass failed");
        const auto bare_start = Clock::now();
        if (!bare_sax(text)) state.SkipWithError("bare pass failed");
        const auto bare_end = Clock::now();
        std::memcpy(buffer.get(), text.data(), text.size());
        const auto parse_start = Clock::now();
        auto result = std::make_unique<json_io::ParseResult>(
            json_io::parse_in_place(buffer.get(), text.size()));
        const auto parse_end = Clock::now();
        benchmark::DoNotOptimize(result);
        if (!result->value) state.SkipWithError("parse failed");
        result.reset();
        const std::chrono::duration<double> parse = parse_end - parse_start;
        const std::chrono::duration<double> bare = bare_end - bare_start;
        state.SetIterationTime(parse.count());
        ratios.push_back(parse / bare);
        bare_total += bare.count();
    }
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["bare_ms"] = bare_total * 1e3 / static_cast<double>(ratios.size());
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : kSizes) b->Arg(n);
    // Seven runs, of which the script reports the median: the machine is
    // shared and single runs vary by a third.
    b->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);
}

BENCHMARK(BM_Dump)->Apply(sizes);
BENCHMARK(BM_SaveFavorites)->Apply(sizes);
BENCHMARK(BM_Parse)->Apply(sizes);
BENCHMARK(BM_ReadList)->Apply(sizes);
BENCHMARK(BM_ParseAndFree)->Apply(sizes);
BENCHMARK(BM_LoadFavorites)->Apply(sizes);
BENCHMARK(BM_BareSax)->Apply(sizes);
BENCHMARK(BM_ParseToBareSax)->Apply(sizes)->UseManualTime();

int write_data(const char* dir) {
    QDir().mkpath(QString::fromUtf8(dir));
    for (int n : kSizes) {
        const std::string text = json_io::dump_list(make_list(n));
        const std::string path = std::string(dir) + "/favorites_" + std::to_string(n) + ".json";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) return 1;
        std::fclose(f);
        std::printf("%s %zu bytes\n", path.c_str(), text.size());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* prefix = "--write-data=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
            return write_data(argv[i] + std::strlen(prefix));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
