#include "deck.h"

#include <memory>
#include <random>
#include <utility>

namespace kartuna {

RandomSource seeded_source(std::uint32_t seed) {
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return static_cast<std::uint32_t>((*engine)()); };
}

Deck::Deck(RandomSource random) : random_(std::move(random)) {
    shuffle_fresh();
}

Deck::Deck(std::vector<Card> stacked, RandomSource random)
    : random_(std::move(random)), cards_(std::move(stacked)) {}

bool Deck::refill_if_low() {
    if (remaining() >= kLowMark) return false;
    shuffle_fresh();
    return true;
}

Card Deck::draw() {
    if (remaining() == 0) shuffle_fresh();
    return cards_[next_++];
}

void Deck::shuffle_fresh() {
    cards_ = ordered_deck();
    next_ = 0;
    // Fisher-Yates with our own bounded draw: std::shuffle and the standard
    // distributions differ between libraries, which would break replays.
    for (std::size_t i = cards_.size() - 1; i > 0; --i) {
        const std::size_t j = below(static_cast<std::uint32_t>(i + 1));
        std::swap(cards_[i], cards_[j]);
    }
    ++shuffles_;
}

std::uint32_t Deck::below(std::uint32_t bound) {
    // Rejection keeps every value equally likely: the top of the 32-bit
    // range that is not a whole multiple of `bound` is drawn again.
    const std::uint64_t range = std::uint64_t(1) << 32;
    const std::uint64_t limit = range - range % bound;
    for (;;) {
        const std::uint64_t r = random_();
        if (r < limit) return static_cast<std::uint32_t>(r % bound);
    }
}

}  // namespace kartuna
