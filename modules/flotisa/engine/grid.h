// A set of cells as the bits of one 128-bit word, eleven bits a row: the
// eleventh is never a cell, so that a shift along a row stops at the row's
// end. Where every place of a ship lies is then a few shifts and ANDs, not a
// walk through a list of places.
#pragma once

#include <cstdint>

#include "engine/field.h"

namespace flotisa::grid {

__extension__ typedef unsigned __int128 Bits;

constexpr int kStride = kSize + 1;

constexpr int bit_of(int cell) {
    return row_of(cell) * kStride + col_of(cell);
}
constexpr int cell_of(int bit) {
    return cell_at(bit / kStride, bit % kStride);
}
constexpr Bits one(int bit) {
    return Bits{1} << bit;
}

constexpr Bits field() {
    Bits out = 0;
    for (int c = 0; c < kCells; ++c) out |= one(bit_of(c));
    return out;
}

// Bits set in each byte of `w`, a byte apiece: the popcount instruction is
// not in the baseline instruction set, and the library's call is slower.
constexpr std::uint64_t byte_counts(std::uint64_t w) {
    w = w - ((w >> 1) & 0x5555555555555555ULL);
    w = (w & 0x3333333333333333ULL) + ((w >> 2) & 0x3333333333333333ULL);
    return (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
}
constexpr int count(std::uint64_t w) {
    return static_cast<int>((byte_counts(w) * 0x0101010101010101ULL) >> 56);
}
constexpr int count(Bits b) {
    return count(static_cast<std::uint64_t>(b)) + count(static_cast<std::uint64_t>(b >> 64));
}

inline int lowest(Bits b) {
    const auto low = static_cast<std::uint64_t>(b);
    return low ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<std::uint64_t>(b >> 64));
}

// The bit of the `rank`-th set bit counted from 0; `rank` < count(b).
inline int select(Bits b, int rank) {
    auto word = static_cast<std::uint64_t>(b);
    int base = 0;
    const int low = count(word);
    if (rank >= low) {
        rank -= low;
        word = static_cast<std::uint64_t>(b >> 64);
        base = 64;
    }
    // Byte i of `upto` holds the bits set in bytes 0 … i.
    const std::uint64_t upto = byte_counts(word) * 0x0101010101010101ULL;
    int byte = 0;
    while (static_cast<int>((upto >> (8 * byte)) & 0xFF) <= rank) ++byte;
    if (byte > 0) rank -= static_cast<int>((upto >> (8 * (byte - 1))) & 0xFF);
    word >>= 8 * byte;
    for (; rank > 0; --rank) word &= word - 1;
    return base + 8 * byte + __builtin_ctzll(word);
}

// The first bits of every place a ship of `length` has inside `allowed`.
inline Bits starts(Bits allowed, int length, bool horizontal) {
    const int step = horizontal ? 1 : kStride;
    Bits out = allowed;
    for (int i = 1; i < length; ++i) out &= allowed >> (i * step);
    return out;
}

inline Bits body(int start, int length, bool horizontal) {
    const int step = horizontal ? 1 : kStride;
    Bits out = 0;
    for (int i = 0; i < length; ++i) out |= one(start + i * step);
    return out;
}

// `cells` and every cell touching them, corners included.
inline Bits around(Bits cells) {
    const Bits row = cells | cells << 1 | cells >> 1;
    return (row | row << kStride | row >> kStride) & field();
}

}  // namespace flotisa::grid
