// The computer's three levels against random fleets: shots to sink the whole
// fleet (mean and 95th percentile) and the time a move takes. The table is
// measured first, then Google Benchmark times whole games per move.
//
//   bench_flotisa [--games=N] [benchmark flags...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/shooter.h"

namespace {

using flotisa::Level;
using Clock = std::chrono::steady_clock;

struct GameStats {
    int shots = 0;
    double seconds = 0;  // spent choosing moves
    double slowest = 0;
};

// One game with the fleet drawn from `fleet_seed` and the shooter from
// `shooter_seed`; the fleet of a seed is the same for every level.
GameStats play(Level level, std::uint32_t fleet_seed, std::uint32_t shooter_seed) {
    std::mt19937 rng(fleet_seed);
    flotisa::Board board;
    board.place_randomly(rng);
    auto shooter = flotisa::make_shooter(level, shooter_seed);
    GameStats stats;
    while (!board.all_sunk()) {
        const auto begin = Clock::now();
        const int cell = shooter->next_shot();
        const double took = std::chrono::duration<double>(Clock::now() - begin).count();
        stats.seconds += took;
        stats.slowest = std::max(stats.slowest, took);
        const auto result = board.fire(cell);
        if (!result) {
            std::fprintf(stderr, "level %d fired at a cell it could not fire at\n",
                         static_cast<int>(level));
            std::exit(1);
        }
        shooter->observe(cell, result->answer);
        ++stats.shots;
    }
    return stats;
}

struct LevelRow {
    const char* name;
    Level level;
    double mean = 0;
    int p95 = 0;
    int worst = 0;
    double us_per_move = 0;
    double slowest_ms = 0;
};

void measure(LevelRow& row, int games) {
    std::vector<int> shots;
    shots.reserve(games);
    double seconds = 0;
    for (int g = 0; g < games; ++g) {
        const GameStats s = play(row.level, 1000u + g, 7000000u + g);
        shots.push_back(s.shots);
        seconds += s.seconds;
        row.slowest_ms = std::max(row.slowest_ms, s.slowest * 1e3);
    }
    const double total = std::accumulate(shots.begin(), shots.end(), 0.0);
    row.mean = total / games;
    std::sort(shots.begin(), shots.end());
    row.p95 = shots[static_cast<std::size_t>(0.95 * (games - 1))];
    row.worst = shots.back();
    row.us_per_move = seconds / total * 1e6;
}

// Pads to `width` characters, not bytes: the level names are Cyrillic.
std::string padded(const char* text, int width) {
    std::string out = text;
    int chars = 0;
    for (const char* p = text; *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++chars;
    if (chars < width) out.append(static_cast<std::size_t>(width - chars), ' ');
    return out;
}

void print_table(int games) {
    LevelRow rows[] = {
        {"Легкий", Level::Easy}, {"Сложный", Level::Hard}, {"Супер-сложный", Level::Super}};
    for (LevelRow& row : rows) measure(row, games);
    std::printf("Флотиса: %d games per level, the same random fleets for each level\n", games);
    std::printf("%-15s %10s %6s %6s %14s %16s\n", "level", "mean shots", "p95", "worst",
                "us per move", "slowest move ms");
    for (const LevelRow& row : rows)
        std::printf("%s %10.2f %6d %6d %14.2f %16.3f\n", padded(row.name, 15).c_str(), row.mean,
                    row.p95, row.worst, row.us_per_move, row.slowest_ms);
    const double hard_vs_easy = rows[1].mean / rows[0].mean;
    const double super_vs_hard = rows[2].mean / rows[1].mean;
    std::printf("Сложный / Легкий        = %.3f (target <= 0.85): %s\n", hard_vs_easy,
                hard_vs_easy <= 0.85 ? "met" : "MISSED");
    std::printf("Супер-сложный / Сложный = %.3f (target <= 0.95): %s\n", super_vs_hard,
                super_vs_hard <= 0.95 ? "met" : "MISSED");
    std::printf("Супер-сложный mean      = %.2f (target < 55): %s\n", rows[2].mean,
                rows[2].mean < 55 ? "met" : "MISSED");
    std::printf("Супер-сложный slowest move = %.3f ms (target < 5 ms): %s\n\n", rows[2].slowest_ms,
                rows[2].slowest_ms < 5 ? "met" : "MISSED");
    std::fflush(stdout);
}

void BM_Game(benchmark::State& state) {
    const Level level = static_cast<Level>(state.range(0));
    std::uint32_t seed = 1;
    double moves = 0;
    for (auto _ : state) {
        const GameStats s = play(level, seed, seed + 99991u);
        benchmark::DoNotOptimize(s.shots);
        moves += s.shots;
        ++seed;
    }
    state.counters["time_per_move"] =
        benchmark::Counter(moves, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["shots"] = benchmark::Counter(moves, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Game)->ArgName("level")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    int games = 10000;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--games=", 8) == 0)
            games = std::max(1, std::atoi(argv[i] + 8));
        else
            rest.push_back(argv[i]);
    }
    print_table(games);
    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
