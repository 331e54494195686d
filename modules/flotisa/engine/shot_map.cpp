/*
 * Keeps one mark per cell and a count of ships afloat by length, both changed by record as answers
 * come in. The queries read those marks to tell a shooter where a ship may still lie. Hits stay
 * Hit until their ship sinks, which is how a wounded ship is told from a finished one.
 */
#include "engine/shot_map.h"

#include <algorithm>

namespace flotisa {

namespace {

constexpr int kSides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int kCorners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

}  // namespace

ShotMap::ShotMap() {
    marks_.fill(Mark::Unknown);
    left_ = kFleet;
}

// Looking for Hit alone is enough, since the water around a sunk ship is no longer open.
bool ShotMap::ruled_out(int cell) const {
    if (!open(cell)) return false;
    for (const auto& d : kCorners) {
        const int r = row_of(cell) + d[0];
        const int c = col_of(cell) + d[1];
        if (inside(r, c) && marks_[cell_at(r, c)] == Mark::Hit) return true;
    }
    return false;
}

std::vector<int> ShotMap::run_of_hits(int cell) const {
    std::vector<int> run{cell};
    // Goes by index because push_back may move the vector's storage while the run grows.
    for (std::size_t i = 0; i < run.size(); ++i) {
        for (const auto& d : kSides) {
            const int r = row_of(run[i]) + d[0];
            const int c = col_of(run[i]) + d[1];
            if (!inside(r, c)) continue;
            const int n = cell_at(r, c);
            if (marks_[n] == Mark::Hit && std::find(run.begin(), run.end(), n) == run.end())
                run.push_back(n);
        }
    }
    std::sort(run.begin(), run.end());
    return run;
}

void ShotMap::record(int cell, Answer answer) {
    if (cell < 0 || cell >= kCells) return;
    if (answer == Answer::Miss) {
        marks_[cell] = Mark::Miss;
        return;
    }
    marks_[cell] = Mark::Hit;
    if (answer == Answer::Hit) return;
    // With hits in row 2 at columns 3 and 4, a sinking shot at column 5 gives a run of three:
    // those cells turn Sunk and left_[3] drops by one.
    const std::vector<int> ship = run_of_hits(cell);
    for (int c : ship) marks_[c] = Mark::Sunk;
    for (int c : ring_around(ship))
        if (marks_[c] == Mark::Unknown) marks_[c] = Mark::Miss;
    // The cap keeps an overlong run from indexing past the end of left_.
    const int length = std::min<int>(static_cast<int>(ship.size()), kLongest);
    if (left_[length] > 0) --left_[length];
}

int ShotMap::ships_left() const {
    int n = 0;
    for (int length = 1; length <= kLongest; ++length) n += left_[length];
    return n;
}

std::vector<int> ShotMap::open_cells() const {
    std::vector<int> out;
    for (int c = 0; c < kCells; ++c)
        if (open(c)) out.push_back(c);
    return out;
}

std::vector<int> ShotMap::wounded() const {
    for (int c = 0; c < kCells; ++c)
        if (marks_[c] == Mark::Hit) return run_of_hits(c);
    return {};
}

bool ShotMap::fits(const Ship& ship) const {
    if (!ship.within_field()) return false;
    const std::vector<int> cells = ship.cells();
    for (int c : cells)
        if (marks_[c] == Mark::Miss || marks_[c] == Mark::Sunk) return false;
    // A hit beside the ship would belong to it or to one touching it, so a place covering just
    // part of a run is refused.
    for (int c : ring_around(cells))
        if (marks_[c] == Mark::Hit || marks_[c] == Mark::Sunk) return false;
    return true;
}

}  // namespace flotisa
