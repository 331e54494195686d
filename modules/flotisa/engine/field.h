// The 10 × 10 field, the fleet it holds and the words both sides of a game
// use. Plain data, shared by the boards, the computer's shooters and the UI.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace flotisa {

constexpr int kSize = 10;
constexpr int kCells = kSize * kSize;
constexpr int kLongest = 4;
// Ships of each length in a fleet, indexed by length.
constexpr std::array<int, kLongest + 1> kFleet{0, 4, 3, 2, 1};
constexpr int kFleetShips = 10;
constexpr int kFleetCells = 20;

constexpr int cell_at(int row, int col) {
    return row * kSize + col;
}
constexpr int row_of(int cell) {
    return cell / kSize;
}
constexpr int col_of(int cell) {
    return cell % kSize;
}
constexpr bool inside(int row, int col) {
    return row >= 0 && row < kSize && col >= 0 && col < kSize;
}

// The answer to a shot: all that the shooting side learns.
enum class Answer { Miss, Hit, Sunk };

enum class Level { Easy, Hard, Super };

// How the player's fleet came about: dealt by the game's random placement
// and left as dealt, or laid by hand, wholly or in part.
enum class Provenance { Dealt, ByHand };

struct Ship {
    int row = 0;
    int col = 0;
    int length = 1;
    bool horizontal = true;

    int cell(int i) const { return horizontal ? cell_at(row, col + i) : cell_at(row + i, col); }
    bool within_field() const;
    bool covers(int cell) const;
    std::vector<int> cells() const;
    bool operator==(const Ship& other) const;
};

// The cells touching any of `cells` by a side or a corner, `cells` left out.
std::vector<int> ring_around(const std::vector<int>& cells);

// "А1" … "К10": letter of the column (no Й), number of the row.
std::string cell_name(int cell);
// The ten column letters, UTF-8.
const std::array<const char*, kSize>& column_letters();

}  // namespace flotisa
