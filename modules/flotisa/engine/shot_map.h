// What the shooting side knows of the other field: only the answers to its
// own shots, and what the rules make of them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/field.h"

namespace flotisa {

enum class Mark : std::uint8_t { Unknown, Miss, Hit, Sunk };

class ShotMap {
public:
    ShotMap();

    Mark at(int cell) const { return marks_[cell]; }
    bool open(int cell) const { return marks_[cell] == Mark::Unknown; }
    // Open, yet water by the no-touch rule: it touches a hit at a corner.
    bool ruled_out(int cell) const;
    // A sunk ship is the run of hits through `cell`; the water around it is
    // marked as missed.
    void record(int cell, Answer answer);

    int left(int length) const { return left_[length]; }
    int ships_left() const;
    std::vector<int> open_cells() const;
    // Hits of the first ship hit but not sunk, in field order; empty if none.
    std::vector<int> wounded() const;
    // The ship could lie there: no shot water on it and no other hit or sunk
    // ship beside it.
    bool fits(const Ship& ship) const;

private:
    std::vector<int> run_of_hits(int cell) const;

    std::array<Mark, kCells> marks_{};
    std::array<int, kLongest + 1> left_{};
};

}  // namespace flotisa
