/*
 * Works out which cells a ship covers and which cells surround it, as plain cell numbers that
 * placement and shooting can share. Ship::cell() does no range check, so within_field() has to
 * hold before the numbers from cells() are used as indexes.
 */
#include "engine/field.h"

#include <algorithm>

namespace flotisa {

bool Ship::within_field() const {
    if (length < 1 || length > kLongest || !inside(row, col)) return false;
    // A three-cell ship lying across from column 7 reaches 10 and fits; from column 8 it reaches
    // 11 and is refused.
    return horizontal ? col + length <= kSize : row + length <= kSize;
}

bool Ship::covers(int c) const {
    for (int i = 0; i < length; ++i)
        if (cell(i) == c) return true;
    return false;
}

std::vector<int> Ship::cells() const {
    std::vector<int> out;
    out.reserve(length);
    for (int i = 0; i < length; ++i) out.push_back(cell(i));
    return out;
}

bool Ship::operator==(const Ship& other) const {
    // A one-cell ship has no direction.
    return row == other.row && col == other.col && length == other.length &&
           (length == 1 || horizontal == other.horizontal);
}

// The given cells must lie on the field, as they index the arrays directly. The result is sorted
// and has no duplicates: cell 0 alone gives 1, 10 and 11.
std::vector<int> ring_around(const std::vector<int>& cells) {
    std::array<bool, kCells> in{};
    for (int c : cells) in[c] = true;
    std::vector<int> out;
    std::array<bool, kCells> seen{};
    for (int c : cells) {
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                const int r = row_of(c) + dr;
                const int k = col_of(c) + dc;
                if (!inside(r, k)) continue;
                const int n = cell_at(r, k);
                if (in[n] || seen[n]) continue;
                seen[n] = true;
                out.push_back(n);
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

const std::array<const char*, kSize>& column_letters() {
    static const std::array<const char*, kSize> letters{"А", "Б", "В", "Г", "Д",
                                                        "Е", "Ж", "З", "И", "К"};
    return letters;
}

std::string cell_name(int cell) {
    return std::string(column_letters()[col_of(cell)]) + std::to_string(row_of(cell) + 1);
}

}  // namespace flotisa
