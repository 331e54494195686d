// One table of Картуна: the player against the dealer, round after round
// from one deck. No widgets: the window, the tests and the simulation all
// drive this.
#pragma once

#include <vector>

#include "card.h"
#include "deck.h"

namespace kartuna {

enum class Outcome { None, Win, Loss, Draw };

struct Score {
    int wins = 0;
    int losses = 0;
    int draws = 0;

    void add(Outcome outcome);
    bool operator==(const Score& other) const {
        return wins == other.wins && losses == other.losses && draws == other.draws;
    }
};

class KartunaGame {
public:
    static constexpr int kTarget = 21;
    static constexpr int kDealerStands = 17;

    explicit KartunaGame(Deck deck);

    // Starts a round: two cards each, player first, the dealer's second face
    // down. Refused (false) while the player is still to move. A player who
    // is dealt 21 stands at once (any card would go over); one dealt two
    // Aces is over 21 and has lost.
    bool deal();
    // The player takes a card. Over 21 loses at once; exactly 21 stands.
    bool hit();
    // The player ends the turn: the dealer shows the hidden card and draws
    // while under 17, and the round is settled.
    bool stand();

    bool player_turn() const { return in_round_ && !finished_; }
    bool finished() const { return finished_; }
    Outcome outcome() const { return outcome_; }

    const std::vector<Card>& player_cards() const { return player_; }
    const std::vector<Card>& dealer_cards() const { return dealer_; }
    int player_total() const { return hand_total(player_); }
    // The whole hand, the hidden card included.
    int dealer_total() const { return hand_total(dealer_); }
    // What the player may see: the face-up cards only while the second is down.
    int dealer_shown_total() const;
    bool dealer_hidden() const { return player_turn(); }
    bool player_bust() const { return player_total() > kTarget; }
    bool dealer_bust() const { return dealer_total() > kTarget; }
    // 21 with the first two cards.
    bool natural() const { return player_.size() == 2 && player_total() == kTarget; }

    const Deck& deck() const { return deck_; }

private:
    void finish_player_turn();
    void settle();

    Deck deck_;
    std::vector<Card> player_;
    std::vector<Card> dealer_;
    bool in_round_ = false;
    bool finished_ = false;
    Outcome outcome_ = Outcome::None;
};

}  // namespace kartuna
