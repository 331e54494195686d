/*
 * Turns a card's rank and suit into points, labels and the full deck. The game adds up hands
 * through hand_total, the widgets take their text from the label functions, and Deck shuffles what
 * ordered_deck returns. Nothing here keeps state.
 */
#include "card.h"

namespace kartuna {

// Number cards reach the default because the enum starts at Two = 2, so Seven counts 7. Pictures
// need their own cases: a Jack's enum number is 11, but it counts 2.
int card_value(Rank rank) {
    switch (rank) {
        case Rank::Jack:
            return 2;
        case Rank::Queen:
            return 3;
        case Rank::King:
            return 4;
        case Rank::Ace:
            return 11;
        default:
            return static_cast<int>(rank);
    }
}

int hand_total(const std::vector<Card>& cards) {
    int total = 0;
    for (const Card& card : cards) total += card_value(card.rank);
    return total;
}

bool is_red(Suit suit) {
    return suit == Suit::Hearts || suit == Suit::Diamonds;
}

std::string rank_label(Rank rank) {
    switch (rank) {
        case Rank::Jack:
            return "В";
        case Rank::Queen:
            return "Д";
        case Rank::King:
            return "К";
        case Rank::Ace:
            return "Т";
        default:
            return std::to_string(static_cast<int>(rank));
    }
}

std::string suit_symbol(Suit suit) {
    switch (suit) {
        case Suit::Spades:
            return "♠";
        case Suit::Hearts:
            return "♥";
        case Suit::Diamonds:
            return "♦";
        case Suit::Clubs:
            return "♣";
    }
    // Reached only by a value outside the four suits.
    return "?";
}

std::string card_name(const Card& card) {
    std::string name;
    switch (card.rank) {
        case Rank::Jack:
            name = "Валет";
            break;
        case Rank::Queen:
            name = "Дама";
            break;
        case Rank::King:
            name = "Король";
            break;
        case Rank::Ace:
            name = "Туз";
            break;
        default:
            name = std::to_string(static_cast<int>(card.rank));
    }
    return name + " " + suit_symbol(card.suit);
}

std::vector<Card> ordered_deck() {
    std::vector<Card> deck;
    deck.reserve(52);
    // Ranks run from 2 to 14 without gaps, 13 for each of 4 suits. Deck shuffles from this order,
    // so changing it changes the games a seed gives.
    for (Suit suit : {Suit::Spades, Suit::Hearts, Suit::Diamonds, Suit::Clubs})
        for (int r = static_cast<int>(Rank::Two); r <= static_cast<int>(Rank::Ace); ++r)
            deck.push_back({static_cast<Rank>(r), suit});
    return deck;
}

}  // namespace kartuna
