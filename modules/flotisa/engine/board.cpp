/*
 * Places ships and answers shots by keeping a per-cell index in step with the ship list. owner_
 * maps a cell to a position shared by ships_ and hits_, or to -1 where no ship lies. Placing and
 * removing both rebuild that index through reindex(). fire() works only on a complete fleet, and
 * its first shot locks placement until clear().
 */
#include "engine/board.h"

#include <algorithm>

namespace flotisa {

Board::Board() {
    clear();
}

void Board::clear() {
    state_.fill(CellState::Water);
    owner_.fill(-1);
    ships_.clear();
    hits_.clear();
    sunk_ = 0;
    locked_ = false;
}

PlaceError Board::check(const Ship& ship) const {
    if (locked_) return PlaceError::Locked;
    // This has to pass before the ship's cells are used below, as they index owner_ without a
    // bounds check.
    if (!ship.within_field()) return PlaceError::OutOfField;
    if (left_to_place(ship.length) == 0) return PlaceError::NoneLeft;
    const std::vector<int> cells = ship.cells();
    for (int c : cells)
        if (owner_[c] >= 0) return PlaceError::Touches;
    for (int c : ring_around(cells))
        if (owner_[c] >= 0) return PlaceError::Touches;
    return PlaceError::None;
}

PlaceError Board::place(const Ship& ship) {
    const PlaceError error = check(ship);
    if (error != PlaceError::None) return error;
    ships_.push_back(ship);
    hits_.push_back(0);
    reindex();
    return PlaceError::None;
}

std::optional<Ship> Board::remove_at(int cell) {
    if (locked_ || cell < 0 || cell >= kCells || owner_[cell] < 0) return std::nullopt;
    const int index = owner_[cell];
    const Ship ship = ships_[index];
    // Erasing moves every later ship down by one, so hits_ must lose the same position and owner_
    // must be rebuilt.
    ships_.erase(ships_.begin() + index);
    hits_.erase(hits_.begin() + index);
    reindex();
    return ship;
}

std::optional<Ship> Board::ship_at(int cell) const {
    if (cell < 0 || cell >= kCells || owner_[cell] < 0) return std::nullopt;
    return ships_[owner_[cell]];
}

int Board::left_to_place(int length) const {
    // Guards the kFleet index. With one three-cell ship placed, length 3 gives 2 - 1 = 1.
    if (length < 1 || length > kLongest) return 0;
    const auto placed = std::count_if(ships_.begin(), ships_.end(),
                                      [length](const Ship& s) { return s.length == length; });
    return kFleet[length] - static_cast<int>(placed);
}

int Board::next_length() const {
    for (int length = kLongest; length >= 1; --length)
        if (left_to_place(length) > 0) return length;
    return 0;
}

// Lays the longest ships first, each picked evenly from all places legal at that moment. When a
// ship has no place left, the whole field is cleared and dealt again.
void Board::place_randomly(std::mt19937& rng) {
    std::vector<Ship> options;
    for (;;) {
        clear();
        bool stuck = false;
        while (!complete() && !stuck) {
            const int length = next_length();
            options.clear();
            for (int horizontal = 0; horizontal <= 1; ++horizontal) {
                for (int c = 0; c < kCells; ++c) {
                    const Ship ship{row_of(c), col_of(c), length, horizontal == 1};
                    // A one-cell ship is listed once, not once per direction.
                    if (length == 1 && horizontal == 0) continue;
                    if (check(ship) == PlaceError::None) options.push_back(ship);
                }
            }
            if (options.empty()) {
                stuck = true;
                break;
            }
            std::uniform_int_distribution<std::size_t> pick(0, options.size() - 1);
            place(options[pick(rng)]);
        }
        if (!stuck) return;
    }
}

void Board::reindex() {
    owner_.fill(-1);
    for (std::size_t i = 0; i < ships_.size(); ++i)
        for (int c : ships_[i].cells()) owner_[c] = static_cast<std::int8_t>(i);
    // Only Water and Ship cells follow owner_; shot marks are left alone.
    for (int c = 0; c < kCells; ++c)
        if (state_[c] == CellState::Water || state_[c] == CellState::Ship)
            state_[c] = owner_[c] >= 0 ? CellState::Ship : CellState::Water;
}

bool Board::can_fire(int cell) const {
    if (cell < 0 || cell >= kCells) return false;
    return state_[cell] == CellState::Water || state_[cell] == CellState::Ship;
}

std::optional<ShotResult> Board::fire(int cell) {
    if (!complete() || !can_fire(cell)) return std::nullopt;
    locked_ = true;
    ShotResult result;
    result.cell = cell;
    const int index = owner_[cell];
    if (index < 0) {
        state_[cell] = CellState::Miss;
        result.answer = Answer::Miss;
        return result;
    }
    state_[cell] = CellState::Hit;
    // can_fire() lets each cell be hit once, so this counts distinct cells: a three-cell ship
    // answers Hit at 1 and 2, and Sunk at 3.
    if (++hits_[index] < ships_[index].length) {
        result.answer = Answer::Hit;
        return result;
    }
    ++sunk_;
    result.answer = Answer::Sunk;
    result.ship = ships_[index].cells();
    for (int c : result.ship) state_[c] = CellState::Sunk;
    // No ship can lie in this ring, since check() forbids touching. Cells missed earlier are
    // skipped, so marks holds only new ones.
    for (int c : ring_around(result.ship)) {
        if (state_[c] == CellState::Water) {
            state_[c] = CellState::Miss;
            result.marks.push_back(c);
        }
    }
    return result;
}

}  // namespace flotisa
