#include "engine/game.h"

namespace flotisa {

Game::Game(std::uint32_t seed) : rng_(seed) {}

bool Game::set_level(Level level) {
    if (phase_ != Phase::Placement) return false;
    level_ = level;
    return true;
}

PlaceError Game::place_own(const Ship& ship) {
    if (phase_ != Phase::Placement) return PlaceError::Locked;
    return own_.place(ship);
}

std::optional<Ship> Game::remove_own(int cell) {
    if (phase_ != Phase::Placement) return std::nullopt;
    return own_.remove_at(cell);
}

bool Game::place_own_randomly() {
    if (phase_ != Phase::Placement) return false;
    own_.place_randomly(rng_);
    return true;
}

bool Game::start() {
    if (phase_ != Phase::Placement || !own_.complete()) return false;
    enemy_.place_randomly(rng_);
    shooter_ = make_shooter(level_, static_cast<std::uint32_t>(rng_()), &habits_);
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
    if (enemy_.all_sunk()) {
        phase_ = Phase::Won;
        habits_.add(own_.ships());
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
        habits_.add(own_.ships());
    } else if (result->answer == Answer::Miss) {
        phase_ = Phase::PlayerTurn;
    }
    return result;
}

void Game::new_game() {
    own_.clear();
    enemy_.clear();
    shooter_.reset();
    player_shots_ = 0;
    computer_shots_ = 0;
    phase_ = Phase::Placement;
}

}  // namespace flotisa
