#pragma once

#include <string>

namespace tronvel {

// A real number in the shortest form that reads back to the same value,
// always with a point or an exponent: 700.0, 3.5, 1e-05, 1e+16, -0.0;
// NaN, Infinity and -Infinity as bare words. The JSON files and the
// customer messages share this form.
std::string format_real(double value);

// The same form appended to `out`, without a temporary string (the JSON
// writer calls it once per number).
void append_real(std::string& out, double value);

// The same written at `out`, which must have room for kRealBufferSize
// bytes; returns the end of what was written.
inline constexpr int kRealBufferSize = 32;
char* write_real(char* out, double value);

}  // namespace tronvel
