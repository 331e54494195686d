// A playing card of the 52-card deck and what it counts in Картуна.
#pragma once

#include <string>
#include <vector>

namespace kartuna {

enum class Suit { Spades, Hearts, Diamonds, Clubs };

// Two to Ten count their number; the picture cards count little and the Ace
// always 11: the values of the house rules, not of the casino game.
enum class Rank {
    Two = 2,
    Three,
    Four,
    Five,
    Six,
    Seven,
    Eight,
    Nine,
    Ten,
    Jack,
    Queen,
    King,
    Ace
};

struct Card {
    Rank rank = Rank::Two;
    Suit suit = Suit::Spades;

    bool operator==(const Card& other) const { return rank == other.rank && suit == other.suit; }
    bool operator!=(const Card& other) const { return !(*this == other); }
};

int card_value(Rank rank);
int hand_total(const std::vector<Card>& cards);

bool is_red(Suit suit);
// Short index as printed in a card's corner ("10", "В", "Д", "К", "Т"), the
// suit sign and the full name, for the window and its tooltips.
std::string rank_label(Rank rank);
std::string suit_symbol(Suit suit);
std::string card_name(const Card& card);

// The 52 cards in a fixed order, suit by suit.
std::vector<Card> ordered_deck();

}  // namespace kartuna
