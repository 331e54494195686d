/*
 * Gathers the cells worth a shot, beside the wounded ship if there is one and across the field
 * otherwise, and draws one of them at random.
 */
#include "engine/hard_shooter.h"

namespace flotisa {

namespace {

void add_if_open(const ShotMap& map, int row, int col, std::vector<int>& out) {
    if (!inside(row, col)) return;
    const int c = cell_at(row, col);
    if (map.open(c) && !map.ruled_out(c)) out.push_back(c);
}

}  // namespace

int HardShooter::choose() {
    const std::vector<int> hits = map_.wounded();
    std::vector<int> targets;
    if (hits.size() >= 2) {
        // The hits are in one line: only its two ends can carry on.
        const int first = hits.front();
        // The run comes sorted by cell, so front is its left or top end: hits in row 3 at columns
        // 4 and 5 give columns 3 and 6 as targets.
        const int last = hits.back();
        if (row_of(first) == row_of(last)) {
            add_if_open(map_, row_of(first), col_of(first) - 1, targets);
            add_if_open(map_, row_of(last), col_of(last) + 1, targets);
        } else {
            add_if_open(map_, row_of(first) - 1, col_of(first), targets);
            add_if_open(map_, row_of(last) + 1, col_of(last), targets);
        }
    } else if (hits.size() == 1) {
        const int r = row_of(hits.front());
        const int c = col_of(hits.front());
        add_if_open(map_, r - 1, c, targets);
        add_if_open(map_, r + 1, c, targets);
        add_if_open(map_, r, c - 1, targets);
        add_if_open(map_, r, c + 1, targets);
    }
    if (!targets.empty()) return pick(targets);

    // Also reached when a wounded ship has no target left; with nothing to hunt either, pick
    // returns -1.
    std::vector<int> hunt;
    for (int c : map_.open_cells())
        if (!map_.ruled_out(c)) hunt.push_back(c);
    return pick(hunt);
}

}  // namespace flotisa
