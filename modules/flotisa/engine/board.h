// One side's field: its fleet, placed by hand or at random, and the shots
// fired at it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "engine/field.h"

namespace flotisa {

enum class CellState : std::uint8_t { Water, Ship, Miss, Hit, Sunk };

enum class PlaceError {
    None,
    OutOfField,  // runs off the field or has no valid length
    Touches,     // overlaps or touches another ship, corners included
    NoneLeft,    // the fleet has all its ships of that length
    Locked,      // shooting has begun
};

struct ShotResult {
    int cell = -1;
    Answer answer = Answer::Miss;
    std::vector<int> ship;   // the ship this shot sank, else empty
    std::vector<int> marks;  // water around it newly marked as missed
};

class Board {
public:
    Board();

    void clear();
    PlaceError check(const Ship& ship) const;
    PlaceError place(const Ship& ship);
    // Takes away the ship on `cell`; empty when there is none or shooting began.
    std::optional<Ship> remove_at(int cell);
    std::optional<Ship> ship_at(int cell) const;
    const std::vector<Ship>& ships() const { return ships_; }
    int left_to_place(int length) const;
    // The longest length still to place, 0 when the fleet is complete.
    int next_length() const;
    bool complete() const { return static_cast<int>(ships_.size()) == kFleetShips; }
    // A full fleet, drawn afresh.
    void place_randomly(std::mt19937& rng);

    // False for a cell already shot at or marked.
    bool can_fire(int cell) const;
    // Empty when the cell cannot be fired at or the fleet is not complete.
    std::optional<ShotResult> fire(int cell);
    CellState state(int cell) const { return state_[cell]; }
    bool all_sunk() const { return complete() && sunk_ == kFleetShips; }
    int ships_afloat() const { return static_cast<int>(ships_.size()) - sunk_; }

private:
    void reindex();

    std::array<CellState, kCells> state_{};
    std::array<std::int8_t, kCells> owner_{};
    std::vector<Ship> ships_;
    std::vector<int> hits_;
    int sunk_ = 0;
    bool locked_ = false;
};

}  // namespace flotisa
