// The card game measured: 100,000 rounds with the fixed strategy "take
// while under 17", the player's share of wins, losses and draws, set beside
// what the card values predict when worked out exactly; then the same for
// each total the player could stand at, to find the best such strategy (the
// rules window names it); then the engine's speed per round.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "kartuna_game.h"

namespace {

using kartuna::Deck;
using kartuna::KartunaGame;
using kartuna::Outcome;

constexpr int kRounds = 100000;
constexpr int kStrategyStands = 17;

struct Shares {
    double win = 0, loss = 0, draw = 0;
};

void play_round(KartunaGame& game, int stands = kStrategyStands) {
    game.deal();
    while (game.player_turn() && game.player_total() < stands) game.hit();
    if (game.player_turn()) game.stand();
}

Shares shares_of(const kartuna::Score& s) {
    const double n = s.wins + s.losses + s.draws;
    return {s.wins / n, s.losses / n, s.draws / n};
}

// Rounds from one deck as the window plays them: the deck runs down and is
// replaced when low.
kartuna::Score simulate_as_played(std::uint32_t seed, int rounds, int stands = kStrategyStands) {
    KartunaGame game{Deck(kartuna::seeded_source(seed))};
    kartuna::Score score;
    for (int i = 0; i < rounds; ++i) {
        play_round(game, stands);
        score.add(game.outcome());
    }
    return score;
}

// Every round from a fresh full deck: what the exact figure below describes.
kartuna::Score simulate_fresh_decks(std::uint32_t seed, int rounds) {
    const kartuna::RandomSource random = kartuna::seeded_source(seed);
    kartuna::Score score;
    for (int i = 0; i < rounds; ++i) {
        KartunaGame game{Deck(random)};
        play_round(game);
        score.add(game.outcome());
    }
    return score;
}

// Exact shares by walking every way the cards can fall, weighted by its
// chance. Cards are grouped by what they count (2, 3, 4 for eight cards
// each, 5 to 11 for four); the walk deals player, dealer, player, dealer,
// then the player takes while under 17, then the dealer while under 17.
// With `replace` each card is put back: the endless-deck figure.
class ExactRounds {
public:
    explicit ExactRounds(bool replace, int stands = kStrategyStands)
        : replace_(replace), stands_(stands) {
        for (const kartuna::Card& card : kartuna::ordered_deck())
            ++counts_[static_cast<std::size_t>(kartuna::card_value(card.rank) - 2)];
    }

    Shares solve() { return walk(counts_, 0, 0, 0); }

private:
    static constexpr std::size_t kKinds = 10;  // values 2 to 11
    using Counts = std::array<int, kKinds>;

    Shares walk(Counts& counts, int stage, int player, int dealer) {
        // Stages 0-3 deal, 4 is the player's turn, 5 the dealer's.
        if (stage == 4) {
            if (player > 21) return {0, 1, 0};
            if (player >= stands_) stage = 5;
        }
        if (stage == 5 && dealer >= 17) {
            if (dealer > 21 || player > dealer) return {1, 0, 0};
            if (player < dealer) return {0, 1, 0};
            return {0, 0, 1};
        }

        const std::uint64_t key = pack(counts, stage, player, dealer);
        if (auto hit = memo_.find(key); hit != memo_.end()) return hit->second;

        int total = 0;
        for (int c : counts) total += c;
        Shares result;
        for (std::size_t kind = 0; kind < kKinds; ++kind) {
            if (counts[kind] == 0) continue;
            const double chance = double(counts[kind]) / total;
            const int value = int(kind) + 2;
            if (!replace_) --counts[kind];
            const bool to_player = stage == 0 || stage == 2 || stage == 4;
            const int next_stage = stage < 4 ? stage + 1 : stage;
            const Shares s = walk(counts, next_stage, player + (to_player ? value : 0),
                                  dealer + (to_player ? 0 : value));
            if (!replace_) ++counts[kind];
            result.win += chance * s.win;
            result.loss += chance * s.loss;
            result.draw += chance * s.draw;
        }
        memo_.emplace(key, result);
        return result;
    }

    static std::uint64_t pack(const Counts& counts, int stage, int player, int dealer) {
        std::uint64_t key = 0;
        for (int c : counts) key = key << 4 | std::uint64_t(c);
        return ((key << 3 | std::uint64_t(stage)) << 6 | std::uint64_t(player)) << 6 |
               std::uint64_t(dealer);
    }

    bool replace_;
    int stands_;
    Counts counts_{};
    std::unordered_map<std::uint64_t, Shares> memo_;
};

void print_row(const char* what, const Shares& s) {
    std::printf("  %-44s %7.3f%% %7.3f%% %7.3f%%\n", what, 100 * s.win, 100 * s.loss, 100 * s.draw);
}

// How many standard errors of a share measured over n rounds lie between
// the measured and the predicted share.
double sigmas(double measured, double predicted, int n) {
    const double error = std::sqrt(predicted * (1 - predicted) / n);
    return (measured - predicted) / error;
}

void report() {
    const Shares exact = ExactRounds(false).solve();
    const Shares endless = ExactRounds(true).solve();
    const Shares played = shares_of(simulate_as_played(20261221, kRounds));
    const Shares fresh = shares_of(simulate_fresh_decks(20261221, kRounds));

    std::printf("Картуна, %d rounds, the player takes while under 17:\n", kRounds);
    std::printf("  %-44s %8s %8s %8s\n", "", "wins", "losses", "draws");
    print_row("measured, one deck run down as in the window", played);
    print_row("measured, a fresh deck every round", fresh);
    print_row("exact, a fresh deck every round", exact);
    print_row("exact, an endless deck", endless);
    std::printf("  fresh decks against exact, in standard errors: %+.2f %+.2f %+.2f\n",
                sigmas(fresh.win, exact.win, kRounds), sigmas(fresh.loss, exact.loss, kRounds),
                sigmas(fresh.draw, exact.draw, kRounds));
    std::printf("  as played against exact, in standard errors:   %+.2f %+.2f %+.2f\n",
                sigmas(played.win, exact.win, kRounds), sigmas(played.loss, exact.loss, kRounds),
                sigmas(played.draw, exact.draw, kRounds));
    const double sum = exact.win + exact.loss + exact.draw;
    std::printf("  exact shares add up to %.12f\n\n", sum);

    // The simple strategies: take while under N. What a round loses is the
    // share of losses less the share of wins (a draw returns the stake).
    std::printf("Картуна, taking while under N, %d rounds each as played, and exact:\n", kRounds);
    std::printf("  %4s %8s %8s %8s %16s %16s\n", "N", "wins", "losses", "draws", "lost/round meas.",
                "lost/round exact");
    int best = 0;
    double best_loss = 2;
    for (int stands = 12; stands <= 21; ++stands) {
        const Shares m = shares_of(simulate_as_played(20261221 + stands, kRounds, stands));
        const Shares e = ExactRounds(false, stands).solve();
        const double lost = m.loss - m.win;
        // Two standard errors of the difference of two shares of one sample.
        const double error = 2 * std::sqrt((m.win + m.loss - lost * lost) / kRounds);
        std::printf("  %4d %7.3f%% %7.3f%% %7.3f%% %9.2f%% ±%.2f %15.2f%%\n", stands, 100 * m.win,
                    100 * m.loss, 100 * m.draw, 100 * lost, 100 * error, 100 * (e.loss - e.win));
        if (e.loss - e.win < best_loss) {
            best_loss = e.loss - e.win;
            best = stands;
        }
    }
    std::printf(
        "  best simple strategy, worked out exactly: take while under %d (loses %.2f%% "
        "a round)\n\n",
        best, 100 * best_loss);
    std::fflush(stdout);
}

void BM_kartuna_rounds(benchmark::State& state) {
    KartunaGame game{Deck(kartuna::seeded_source(7))};
    kartuna::Score score;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            play_round(game);
            score.add(game.outcome());
        }
        benchmark::DoNotOptimize(score);
    }
    const Shares s = shares_of(score);
    state.counters["win%"] = 100 * s.win;
    state.counters["loss%"] = 100 * s.loss;
    state.counters["draw%"] = 100 * s.draw;
    state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_kartuna_rounds)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    report();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
