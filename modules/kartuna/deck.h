// The dealing shoe: one 52-card deck, shuffled from an injected random
// source, replaced by a fresh shuffled deck when it runs low.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "card.h"

namespace kartuna {

// Uniform 32-bit values. A seeded std::mt19937 gives the same sequence on
// every standard library, and the shuffle below uses nothing else, so a
// seed replays the same games everywhere.
using RandomSource = std::function<std::uint32_t()>;

RandomSource seeded_source(std::uint32_t seed);

class Deck {
public:
    // A round takes at most 17 cards: before their last card the player
    // holds at most 21 and the dealer at most 16, which the 8 twos and 7 of
    // the 8 threes (Jacks and Queens included) just reach. With this many
    // left a round never runs dry.
    static constexpr std::size_t kLowMark = 17;

    explicit Deck(RandomSource random);
    // Deals `stacked` first, front first, and shuffled decks after it: fixed
    // games for tests.
    Deck(std::vector<Card> stacked, RandomSource random);

    // Before each round: a fresh shuffled deck replaces the rest when fewer
    // than kLowMark cards are left. True when it did.
    bool refill_if_low();
    // Never fails: an empty deck is replaced first.
    Card draw();

    std::size_t remaining() const { return cards_.size() - next_; }
    // How many fresh decks were shuffled in, the first one included.
    int shuffles() const { return shuffles_; }

private:
    void shuffle_fresh();
    std::uint32_t below(std::uint32_t bound);

    RandomSource random_;
    std::vector<Card> cards_;
    std::size_t next_ = 0;
    int shuffles_ = 0;
};

}  // namespace kartuna
