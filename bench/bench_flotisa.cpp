// The computer's three levels against random fleets: shots to sink the whole
// fleet (mean and 95th percentile) and the time a move takes. The table is
// measured first, then Google Benchmark times whole games per move.
//
//   bench_flotisa [--games=N] [--first=K] [--shots=FILE] [--deal=short-first]
//                 [--super-only] [--no-blend]
//                 [--habits=N] [--players=edges,left,game,uniform]
//                 [benchmark flags...]
//
// The hardest level is told how each fleet came about, as the game tells
// it: a fleet of the game's deal as dealt (the player pressed 🎲 and kept
// it), any other as laid by hand. Beside it plays the same level told
// nothing, weighing fleets half one way, half the other, as it did before it
// was told ("blend"); --no-blend leaves that row out.
//
// --first picks the games from K on, so that a long run can be split;
// --shots writes each game's shots ("deal level game shots" a line, level 3
// the blend), so that two shooters can be compared game by game on the same
// fleets; --deal lays the fleets shortest ship first; --habits plays N games
// against each simulated player with and without the memory of its earlier
// games, --players picks which of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/board.h"
#include "engine/habits.h"
#include "engine/shooter.h"
#include "engine/super_shooter.h"
#include "engine/uniform_deal.h"

namespace {

using flotisa::Level;
using flotisa::Provenance;
using Clock = std::chrono::steady_clock;

// A move's own processor time: on a machine shared with other builds the
// wall clock also counts the time the thread sat preempted.
double thread_seconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#else
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
#endif
}

struct GameStats {
    int shots = 0;
    std::vector<double> cpu;   // processor seconds each move took to choose
    std::vector<double> wall;  // and wall-clock seconds, preemption included
};

// How the fleets shot at are laid: as the board's random placement deals
// them; every legal fleet alike; or shortest ship first. The last two check
// that the hardest level does well against fleets not laid the board's way.
enum class Deal { Board, Uniform, ShortFirst };

const char* deal_name(Deal deal) {
    switch (deal) {
        case Deal::Board:
            return "dealt as the game deals";
        case Deal::Uniform:
            return "every legal fleet alike";
        case Deal::ShortFirst:
            break;
    }
    return "dealt shortest first";
}

void deal_short_first(flotisa::Board& board, std::mt19937& rng) {
    for (;;) {
        board.clear();
        bool stuck = false;
        for (int length = 1; length <= flotisa::kLongest && !stuck; ++length) {
            for (int i = 0; i < flotisa::kFleet[length] && !stuck; ++i) {
                std::vector<flotisa::Ship> options;
                for (int across = 0; across <= 1; ++across)
                    for (int c = 0; c < flotisa::kCells; ++c) {
                        const flotisa::Ship ship{flotisa::row_of(c), flotisa::col_of(c), length,
                                                 across == 1};
                        if (length == 1 && across == 0) continue;
                        if (board.check(ship) == flotisa::PlaceError::None) options.push_back(ship);
                    }
                if (options.empty()) {
                    stuck = true;
                    break;
                }
                std::uniform_int_distribution<std::size_t> pick(0, options.size() - 1);
                board.place(options[pick(rng)]);
            }
        }
        if (!stuck) return;
    }
}

// One game with the fleet drawn from `fleet_seed` and the shooter from
// `shooter_seed`; the fleet of a seed is the same for every level. With
// `last` given, the game stops after that move.
// The uniform deal keeps one layout in so many; the bound over that share
// is the number of ordered layouts, 288 (1!·2!·3!·4!) to a fleet: an
// estimate of how many legal fleets the field holds, which the hardest
// level's weights take as given.
const flotisa::UniformDeal g_uniform;
long g_layouts = 0;
long g_uniform_fleets = 0;

void deal_fleet(Deal deal, flotisa::Board& board, std::uint32_t seed) {
    std::mt19937 rng(seed);
    switch (deal) {
        case Deal::Board:
            board.place_randomly(rng);
            return;
        case Deal::ShortFirst:
            deal_short_first(board, rng);
            return;
        case Deal::Uniform:
            break;
    }
    board.clear();
    for (const flotisa::Ship& ship : g_uniform.deal(rng, &g_layouts)) board.place(ship);
    ++g_uniform_fleets;
}

// Only the game's own deal is one the player could have kept from 🎲.
Provenance provenance_of(Deal deal) {
    return deal == Deal::Board ? Provenance::Dealt : Provenance::ByHand;
}

// The hardest level told nothing of how the fleet came about.
std::unique_ptr<flotisa::Shooter> blend_shooter(std::uint32_t seed) {
    return std::make_unique<flotisa::SuperShooter>(seed, flotisa::FleetSampler::Prior::Blend);
}

GameStats play(Level level, bool blend, Deal deal, std::uint32_t fleet_seed,
               std::uint32_t shooter_seed, int last = -1) {
    flotisa::Board board;
    deal_fleet(deal, board, fleet_seed);
    auto shooter = blend ? blend_shooter(shooter_seed)
                         : flotisa::make_shooter(level, shooter_seed, provenance_of(deal));
    GameStats stats;
    while (!board.all_sunk()) {
        const Clock::time_point wall = Clock::now();
        const double cpu = thread_seconds();
        const int cell = shooter->next_shot();
        stats.cpu.push_back(thread_seconds() - cpu);
        stats.wall.push_back(std::chrono::duration<double>(Clock::now() - wall).count());
        const auto result = board.fire(cell);
        if (!result) {
            std::fprintf(stderr, "level %d fired at a cell it could not fire at\n",
                         static_cast<int>(level));
            std::exit(1);
        }
        shooter->observe(cell, result->answer);
        if (stats.shots++ == last) break;
    }
    return stats;
}

struct LevelRow {
    const char* name;
    Level level;
    bool blend = false;
    std::vector<int> shots;  // by game
    double mean = 0;
    int p95 = 0;
    int worst = 0;
    double us_per_move = 0;  // processor time
    double p99_ms = 0;
    double slowest_ms = 0;
    double wall_p99_ms = 0;
    double wall_slowest_ms = 0;
    // Every move that took more than kRecheck of processor time, played
    // again from its seeds: the least of those times is the move's own work,
    // and what it took beyond that in the run, the machine took (on a virtual
    // machine, time the host gives elsewhere still counts as the thread's).
    // A move is never quicker than its own work, so no move's own work is
    // above the larger of kRecheck and the most found among them.
    int rechecked = 0;
    int unchecked = 0;      // past the cap of replays
    double own_max_ms = 0;  // the most own work among those played again
    std::uint32_t own_game = 0;
    int own_move = 0;
};

constexpr double kRecheck = 2e-3;
constexpr std::size_t kRecheckCap = 400;

double p99(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(0.99 * (v.size() - 1))];
}

void measure(LevelRow& row, Deal deal, int games, int first, std::FILE* out) {
    std::vector<int> shots;
    std::vector<double> cpu;
    std::vector<double> wall;
    shots.reserve(games);
    struct Move {
        double cpu;
        std::uint32_t game;
        int move;
    };
    std::vector<Move> slow;
    for (int g = 0; g < games; ++g) {
        const std::uint32_t game = static_cast<std::uint32_t>(first + g);
        const GameStats s = play(row.level, row.blend, deal, 1000u + game, 7000000u + game);
        shots.push_back(s.shots);
        for (std::size_t m = 0; m < s.cpu.size(); ++m)
            if (s.cpu[m] > kRecheck) slow.push_back({s.cpu[m], game, static_cast<int>(m)});
        if (out)
            std::fprintf(out, "%d %d %u %d\n", static_cast<int>(deal),
                         row.blend ? 3 : static_cast<int>(row.level), game, s.shots);
        cpu.insert(cpu.end(), s.cpu.begin(), s.cpu.end());
        wall.insert(wall.end(), s.wall.begin(), s.wall.end());
    }
    row.shots = shots;
    row.mean = std::accumulate(shots.begin(), shots.end(), 0.0) / games;
    std::sort(shots.begin(), shots.end());
    row.p95 = shots[static_cast<std::size_t>(0.95 * (games - 1))];
    row.worst = shots.back();
    row.us_per_move = std::accumulate(cpu.begin(), cpu.end(), 0.0) / cpu.size() * 1e6;
    row.p99_ms = p99(cpu) * 1e3;
    row.slowest_ms = cpu.back() * 1e3;
    row.wall_p99_ms = p99(wall) * 1e3;
    row.wall_slowest_ms = wall.back() * 1e3;
    std::sort(slow.begin(), slow.end(), [](const Move& x, const Move& y) { return x.cpu > y.cpu; });
    if (slow.size() > kRecheckCap) {
        row.unchecked = static_cast<int>(slow.size() - kRecheckCap);
        slow.resize(kRecheckCap);
    }
    for (const Move& m : slow) {
        double least = m.cpu;
        for (int i = 0; i < 7; ++i)
            least = std::min(
                least, play(row.level, row.blend, deal, 1000u + m.game, 7000000u + m.game, m.move)
                           .cpu.back());
        ++row.rechecked;
        if (least * 1e3 <= row.own_max_ms) continue;
        row.own_max_ms = least * 1e3;
        row.own_game = m.game;
        row.own_move = m.move;
    }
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

// The hardest level's mean shots may be at most this on each kind of fleet.
double super_target(Deal deal) {
    switch (deal) {
        case Deal::Board:
            return 54.0;
        case Deal::Uniform:
            return 55.9;
        case Deal::ShortFirst:
            break;
    }
    return 55.9;
}

// The mean and two standard errors of a - b, game by game.
std::pair<double, double> paired(const std::vector<int>& a, const std::vector<int>& b) {
    double sum = 0, sum2 = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = a[i] - b[i];
        sum += d;
        sum2 += d * d;
    }
    const double n = static_cast<double>(a.size());
    const double mean = sum / n;
    return {mean, 2 * std::sqrt(std::max(0.0, sum2 / n - mean * mean) / n)};
}

void print_table(Deal deal, bool all_levels, bool with_blend, int games, int first,
                 std::FILE* out) {
    std::vector<LevelRow> rows;
    if (all_levels) rows = {{"Легкий", Level::Easy}, {"Сложный", Level::Hard}};
    if (with_blend) rows.push_back({"Супер, blend", Level::Super, true});
    rows.push_back({"Супер-сложный", Level::Super});
    for (LevelRow& row : rows) measure(row, deal, games, first, out);
    std::printf(
        "Флотиса: %d games per level from game %d, fleets %s, the same for each level; "
        "Супер-сложный told the fleet was %s\n",
        games, first, deal_name(deal),
        provenance_of(deal) == Provenance::Dealt ? "dealt" : "laid by hand");
    std::printf("%-15s %10s %6s %6s %11s %9s %9s %10s %10s\n", "level", "mean shots", "p95",
                "worst", "cpu us/move", "cpu p99ms", "cpu maxms", "wall p99ms", "wall maxms");
    for (const LevelRow& row : rows)
        std::printf("%s %10.2f %6d %6d %11.2f %9.3f %9.3f %10.3f %10.3f\n",
                    padded(row.name, 15).c_str(), row.mean, row.p95, row.worst, row.us_per_move,
                    row.p99_ms, row.slowest_ms, row.wall_p99_ms, row.wall_slowest_ms);
    const LevelRow& super = rows.back();
    if (all_levels) {
        const double hard_vs_easy = rows[1].mean / rows[0].mean;
        const double super_vs_hard = super.mean / rows[1].mean;
        std::printf("Сложный / Легкий        = %.3f (target <= 0.85): %s\n", hard_vs_easy,
                    hard_vs_easy <= 0.85 ? "met" : "MISSED");
        std::printf("Супер-сложный / Сложный = %.3f (target <= 0.95): %s\n", super_vs_hard,
                    super_vs_hard <= 0.95 ? "met" : "MISSED");
    }
    const double target = super_target(deal);
    std::printf("Супер-сложный mean      = %.2f (target <= %.1f): %s\n", super.mean, target,
                super.mean <= target ? "met" : "MISSED");
    if (with_blend) {
        const LevelRow& blend = rows[rows.size() - 2];
        const std::pair<double, double> d = paired(super.shots, blend.shots);
        std::printf("  told against the blend, game by game: %+.3f ±%.3f (2se)\n", d.first,
                    d.second);
    }
    std::printf(
        "Супер-сложный slowest move = %.3f ms wall clock (target < 5 ms): %s; p99 %.3f ms "
        "(target < 50 ms): %s\n",
        super.wall_slowest_ms, super.wall_slowest_ms < 5 ? "met" : "MISSED", super.wall_p99_ms,
        super.wall_p99_ms < 50 ? "met" : "MISSED");
    std::printf(
        "  and %.3f ms of processor time; moves over %.1f ms of it played again 7 times "
        "each: %d",
        super.slowest_ms, kRecheck * 1e3, super.rechecked);
    if (super.rechecked > 0)
        std::printf(", their own work at most %.3f ms (game %u, shot %d)", super.own_max_ms,
                    super.own_game, super.own_move + 1);
    if (super.unchecked > 0) std::printf(", %d more not played again", super.unchecked);
    std::printf("\n");
    if (deal == Deal::Uniform && g_layouts > 0) {
        const double per_fleet = double(g_layouts) / g_uniform_fleets;
        std::printf(
            "  legal fleets on the field, by the uniform deal: %.3g (%.1f layouts a fleet)\n",
            g_uniform.bound() / per_fleet / 288, per_fleet);
    }
    std::printf("\n");
    std::fflush(stdout);
}

// Simulated players with habits, each laying ships longest first: most
// ships along the field's edges; most in its left half; or as the game's own
// random placement does. The last player lays every legal fleet alike, which
// puts ships on the edges more often than the game's deal does.
enum class Habit { Edges, LeftHalf, Dealt, Uniform };

const char* habit_name(Habit habit) {
    switch (habit) {
        case Habit::Edges:
            return "ships along the edges";
        case Habit::LeftHalf:
            return "ships in the left half";
        case Habit::Dealt:
            return "the game's own deal";
        case Habit::Uniform:
            break;
    }
    return "every legal fleet alike";
}

bool to_habit(Habit habit, const flotisa::Ship& ship) {
    using flotisa::kSize;
    for (int c : ship.cells()) {
        const int r = flotisa::row_of(c);
        const int k = flotisa::col_of(c);
        if (habit == Habit::LeftHalf ? k >= kSize / 2
                                     : r != 0 && r != kSize - 1 && k != 0 && k != kSize - 1)
            return false;
    }
    return true;
}

// Each ship goes where the habit wants it five times in six, if it can.
void deal_habit(Habit habit, flotisa::Board& board, std::uint32_t seed) {
    std::mt19937 rng(seed);
    if (habit == Habit::Dealt) {
        board.place_randomly(rng);
        return;
    }
    if (habit == Habit::Uniform) {
        board.clear();
        for (const flotisa::Ship& ship : g_uniform.deal(rng)) board.place(ship);
        return;
    }
    for (;;) {
        board.clear();
        bool stuck = false;
        while (!board.complete() && !stuck) {
            const int length = board.next_length();
            std::vector<flotisa::Ship> all;
            std::vector<flotisa::Ship> liked;
            for (int across = 0; across <= 1; ++across)
                for (int c = 0; c < flotisa::kCells; ++c) {
                    if (length == 1 && across == 0) continue;
                    const flotisa::Ship ship{flotisa::row_of(c), flotisa::col_of(c), length,
                                             across == 1};
                    if (board.check(ship) != flotisa::PlaceError::None) continue;
                    all.push_back(ship);
                    if (to_habit(habit, ship)) liked.push_back(ship);
                }
            const bool keep = !liked.empty() && rng() % 6 != 0;
            const std::vector<flotisa::Ship>& from = keep ? liked : all;
            if (from.empty()) {
                stuck = true;
                break;
            }
            board.place(from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)]);
        }
        if (!stuck) return;
    }
}

std::vector<Habit> g_habits{Habit::Edges, Habit::LeftHalf, Habit::Dealt, Habit::Uniform};

// The game's-deal player presses 🎲 and keeps the fleet; the others lay
// theirs by hand.
Provenance provenance_of(Habit habit) {
    return habit == Habit::Dealt ? Provenance::Dealt : Provenance::ByHand;
}

int shots_against(flotisa::Board board, std::uint32_t seed, Provenance provenance,
                  const flotisa::Habits* habits) {
    auto shooter = flotisa::make_shooter(Level::Super, seed, provenance, habits);
    int shots = 0;
    while (!board.all_sunk()) {
        const int cell = shooter->next_shot();
        shooter->observe(cell, board.fire(cell)->answer);
        ++shots;
    }
    return shots;
}

// For each habit and each number of games played before, `games` games on
// fresh fleets of that player, each earlier fleet fresh too and remembered
// as the game remembers it (only a fleet laid by hand): the hardest level
// with the memory, and without it on the same fleets with the same seeds.
void print_habits(int games, int first) {
    std::printf(
        "Флотиса: the hardest level against players with habits, %d games a row from "
        "game %d, with its memory of the games before and without, on the same fleets "
        "(the game's-deal player presses 🎲, the others lay by hand)\n",
        games, first);
    std::printf("%-24s %6s %12s %12s %16s\n", "player", "games", "with memory", "no memory",
                "difference ±2se");
    for (Habit habit : g_habits) {
        for (int known : {0, 5, 20, 50}) {
            double with = 0, without = 0, diff = 0, diff2 = 0;
            for (int g = first; g < first + games; ++g) {
                const std::uint32_t base = 50000000u + 1000u * static_cast<std::uint32_t>(g);
                flotisa::Habits habits;
                flotisa::Board board;
                const Provenance provenance = provenance_of(habit);
                for (int i = 0; i < known && provenance == Provenance::ByHand; ++i) {
                    deal_habit(habit, board, base + 1u + static_cast<std::uint32_t>(i));
                    habits.add(board.ships());
                }
                deal_habit(habit, board, base);
                const int a = shots_against(board, base + 999u, provenance, &habits);
                const int b = shots_against(board, base + 999u, provenance, nullptr);
                with += a;
                without += b;
                diff += a - b;
                diff2 += double(a - b) * (a - b);
            }
            const double n = games;
            const double mean = diff / n;
            const double se = std::sqrt(std::max(0.0, diff2 / n - mean * mean) / n);
            std::printf("%s %6d %12.2f %12.2f %+9.2f ±%.2f\n",
                        padded(habit_name(habit), 24).c_str(), known, with / n, without / n, mean,
                        2 * se);
            std::fflush(stdout);
        }
    }
    std::printf("\n");
}

// Whole games of one level against fleets drawn beforehand by the game's
// deal, so that only the shooting is timed: the time per move is the game's
// time over its shots.
void BM_Game(benchmark::State& state) {
    const Level level = static_cast<Level>(state.range(0));
    std::vector<flotisa::Board> fleets(256);
    for (std::size_t i = 0; i < fleets.size(); ++i) {
        std::mt19937 rng(static_cast<std::uint32_t>(i + 1));
        fleets[i].place_randomly(rng);
    }
    std::uint32_t game = 0;
    double moves = 0;
    for (auto _ : state) {
        flotisa::Board board = fleets[game % fleets.size()];
        auto shooter = flotisa::make_shooter(level, game + 99991u, Provenance::Dealt);
        while (!board.all_sunk()) {
            const int cell = shooter->next_shot();
            shooter->observe(cell, board.fire(cell)->answer);
            ++moves;
        }
        benchmark::DoNotOptimize(board);
        ++game;
    }
    state.counters["time_per_move"] =
        benchmark::Counter(moves, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["shots"] = benchmark::Counter(moves, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Game)->ArgName("level")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    int games = 10000;
    int first = 0;
    std::FILE* shots = nullptr;
    std::vector<Deal> deals{Deal::Board, Deal::Uniform};
    bool all_levels = true;
    bool with_blend = true;
    int habit_games = 0;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--games=", 8) == 0) {
            games = std::max(1, std::atoi(argv[i] + 8));
        } else if (std::strncmp(argv[i], "--first=", 8) == 0) {
            first = std::max(0, std::atoi(argv[i] + 8));
        } else if (std::strncmp(argv[i], "--deal=", 7) == 0) {
            deals.clear();
            const std::string list = argv[i] + 7;
            if (list.find("game") != std::string::npos) deals.push_back(Deal::Board);
            if (list.find("uniform") != std::string::npos) deals.push_back(Deal::Uniform);
            if (list.find("short-first") != std::string::npos) deals.push_back(Deal::ShortFirst);
        } else if (std::strncmp(argv[i], "--habits=", 9) == 0) {
            habit_games = std::max(0, std::atoi(argv[i] + 9));
        } else if (std::strncmp(argv[i], "--players=", 10) == 0) {
            g_habits.clear();
            const std::string list = argv[i] + 10;
            if (list.find("edges") != std::string::npos) g_habits.push_back(Habit::Edges);
            if (list.find("left") != std::string::npos) g_habits.push_back(Habit::LeftHalf);
            if (list.find("game") != std::string::npos) g_habits.push_back(Habit::Dealt);
            if (list.find("uniform") != std::string::npos) g_habits.push_back(Habit::Uniform);
        } else if (std::strcmp(argv[i], "--super-only") == 0) {
            all_levels = false;
        } else if (std::strcmp(argv[i], "--no-blend") == 0) {
            with_blend = false;
        } else if (std::strncmp(argv[i], "--shots=", 8) == 0 && !shots) {
            shots = std::fopen(argv[i] + 8, "w");
        } else {
            rest.push_back(argv[i]);
        }
    }
    for (Deal deal : deals) print_table(deal, all_levels, with_blend, games, first, shots);
    if (habit_games > 0) print_habits(habit_games, first);
    if (shots) std::fclose(shots);
    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
