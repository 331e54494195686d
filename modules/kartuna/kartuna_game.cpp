/*
 * Runs a round from the deal to its outcome. The moves check player_turn() first and return false
 * when out of turn, leaving the round untouched. A total of 21 or more, or a stand, leads through
 * finish_player_turn to settle, which fixes the outcome until the next deal.
 */
#include "kartuna_game.h"

#include <climits>
#include <utility>

namespace kartuna {

namespace {

// A count that has reached the top stays there rather than wrapping to a
// negative one.
void count(int& n) {
    if (n < INT_MAX) ++n;
}

}  // namespace

void Score::add(Outcome outcome) {
    switch (outcome) {
        case Outcome::Win:
            count(wins);
            break;
        case Outcome::Loss:
            count(losses);
            break;
        case Outcome::Draw:
            count(draws);
            break;
        case Outcome::None:
            break;
    }
}

KartunaGame::KartunaGame(Deck deck) : deck_(std::move(deck)) {}

bool KartunaGame::deal() {
    if (player_turn()) return false;
    // The deck is topped up only here, before the first card, so the low mark must cover a whole
    // round.
    deck_.refill_if_low();
    player_.clear();
    dealer_.clear();
    outcome_ = Outcome::None;
    finished_ = false;
    in_round_ = true;
    for (int i = 0; i < 2; ++i) {
        player_.push_back(deck_.draw());
        dealer_.push_back(deck_.draw());
    }
    // Catches both 10 + Ace = 21 and Ace + Ace = 22.
    if (player_total() >= kTarget) finish_player_turn();
    return true;
}

bool KartunaGame::hit() {
    if (!player_turn()) return false;
    player_.push_back(deck_.draw());
    if (player_total() >= kTarget) finish_player_turn();
    return true;
}

bool KartunaGame::stand() {
    if (!player_turn()) return false;
    finish_player_turn();
    return true;
}

int KartunaGame::dealer_shown_total() const {
    if (!dealer_hidden() || dealer_.size() < 2) return dealer_total();
    // With a King and a hidden 9 the total is 13, and 13 - 9 leaves 4 to show.
    return dealer_total() - card_value(dealer_[1].rank);
}

void KartunaGame::finish_player_turn() {
    // A player over 21 has lost whatever the dealer holds: the dealer does
    // not draw.
    if (!player_bust())
        while (dealer_total() < kDealerStands) dealer_.push_back(deck_.draw());
    settle();
}

void KartunaGame::settle() {
    finished_ = true;
    const int mine = player_total();
    const int theirs = dealer_total();
    // The player's bust is tested first: if both were dealt two Aces, 22 against 22 is a loss, not
    // a draw.
    if (mine > kTarget)
        outcome_ = Outcome::Loss;
    else if (theirs > kTarget || mine > theirs)
        outcome_ = Outcome::Win;
    else if (mine < theirs)
        outcome_ = Outcome::Loss;
    else
        outcome_ = Outcome::Draw;
}

}  // namespace kartuna
