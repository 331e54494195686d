/*
 * Runs the game as a set of phases, each call refused outside its own. The placement calls edit
 * the player's fleet, start sets up the opponent, and the two fire methods then pass the turn
 * until one fleet is sunk. One generator feeds the random placements and the shooter's seed, so
 * the order of calls shapes the game.
 */
#include "engine/game.h"

namespace flotisa {

Game::Game(std::uint32_t seed) : rng_(seed) {}

bool Game::set_level(Level level) {
    if (phase_ != Phase::Placement) return false;
    level_ = level;
    return true;
}

// A refused ship leaves dealt_ alone, so a failed try does not turn a dealt fleet into one laid by
// hand.
PlaceError Game::place_own(const Ship& ship) {
    if (phase_ != Phase::Placement) return PlaceError::Locked;
    const PlaceError error = own_.place(ship);
    if (error == PlaceError::None) dealt_ = false;
    return error;
}

std::optional<Ship> Game::remove_own(int cell) {
    if (phase_ != Phase::Placement) return std::nullopt;
    std::optional<Ship> removed = own_.remove_at(cell);
    if (removed) dealt_ = false;
    return removed;
}

bool Game::place_own_randomly() {
    if (phase_ != Phase::Placement) return false;
    own_.place_randomly(rng_);
    dealt_ = true;
    return true;
}

bool Game::start() {
    if (phase_ != Phase::Placement || !own_.complete()) return false;
    enemy_.place_randomly(rng_);
    // The seed is drawn after the enemy fleet; swapping the two would change the game a given seed
    // replays.
    shooter_ = make_shooter(level_, static_cast<std::uint32_t>(rng_()), provenance(), &habits_);
    player_shots_ = 0;
    computer_shots_ = 0;
    phase_ = Phase::PlayerTurn;
    return true;
}

std::optional<ShotResult> Game::player_fire(int cell) {
    if (phase_ != Phase::PlayerTurn) return std::nullopt;
    std::optional<ShotResult> result = enemy_.fire(cell);
    if (!result) return result;
    ++player_shots_;
    // A sinking that leaves other ships afloat matches neither branch, so the phase stays and the
    // player shoots again.
    if (enemy_.all_sunk()) {
        phase_ = Phase::Won;
        remember_fleet();
    } else if (result->answer == Answer::Miss) {
        phase_ = Phase::ComputerTurn;
    }
    return result;
}

std::optional<ShotResult> Game::computer_fire() {
    if (phase_ != Phase::ComputerTurn) return std::nullopt;
    const int cell = shooter_->next_shot();
    std::optional<ShotResult> result = own_.fire(cell);
    if (!result) {
        // A shooter that repeats itself would stall the game: let it lose
        // the turn instead.
        phase_ = Phase::PlayerTurn;
        return result;
    }
    ++computer_shots_;
    shooter_->observe(cell, result->answer);
    if (own_.all_sunk()) {
        phase_ = Phase::Lost;
        remember_fleet();
    } else if (result->answer == Answer::Miss) {
        phase_ = Phase::PlayerTurn;
    }
    return result;
}

void Game::remember_fleet() {
    // A dealt fleet shows the dealing, not the player.
    if (provenance() == Provenance::ByHand) habits_.add(own_.ships());
}

// The level, the habits and the generator's state carry over, so the next game does not restart
// the random sequence.
void Game::new_game() {
    own_.clear();
    dealt_ = false;
    enemy_.clear();
    shooter_.reset();
    player_shots_ = 0;
    computer_shots_ = 0;
    phase_ = Phase::Placement;
}

}  // namespace flotisa
