// One game: the player's fleet, the computer's, whose turn it is and who
// won. The computer shoots through a Shooter that gets only the answers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <utility>

#include "engine/board.h"
#include "engine/habits.h"
#include "engine/shooter.h"

namespace flotisa {

enum class Phase { Placement, PlayerTurn, ComputerTurn, Won, Lost };

class Game {
public:
    explicit Game(std::uint32_t seed);

    Phase phase() const { return phase_; }
    Level level() const { return level_; }
    // Only while placing: the level holds for the whole game.
    bool set_level(Level level);

    const Board& own() const { return own_; }
    const Board& enemy() const { return enemy_; }
    // The player's placement; refused outside the placement phase.
    PlaceError place_own(const Ship& ship);
    std::optional<Ship> remove_own(int cell);
    bool place_own_randomly();
    // Dealt while the fleet is exactly as the last random placement left it;
    // any ship placed or removed since, or a new game, makes it ByHand.
    Provenance provenance() const { return dealt_ ? Provenance::Dealt : Provenance::ByHand; }

    // Needs the player's fleet complete; the computer's is drawn at random.
    bool start();
    // A hit or a sinking shoots again; a miss passes the turn.
    std::optional<ShotResult> player_fire(int cell);
    std::optional<ShotResult> computer_fire();
    // Back to placing, both fields empty.
    void new_game();

    // Where the player's ships stood in the games played to the end with a
    // fleet laid by hand; the hardest level weighs its guesses by them.
    const Habits& habits() const { return habits_; }
    void set_habits(Habits habits) { habits_ = std::move(habits); }

    int player_shots() const { return player_shots_; }
    int computer_shots() const { return computer_shots_; }

private:
    void remember_fleet();

    std::mt19937 rng_;
    Level level_ = Level::Hard;
    Phase phase_ = Phase::Placement;
    Board own_;
    Board enemy_;
    std::unique_ptr<Shooter> shooter_;
    Habits habits_;
    bool dealt_ = false;
    int player_shots_ = 0;
    int computer_shots_ = 0;
};

}  // namespace flotisa
