#pragma once

#include <QString>

#include "store/record.h"

namespace tronvel {

// How many characters of one value a table cell, a list line or a customer
// message shows; a longer one is cut and ends in "…".
inline constexpr int SHOWN_LIMIT = 1000;

}  // namespace tronvel

// The number forms of the customer messages.
namespace tronvel::message_format {

// Rounded to `decimals` places from the exact double value, an exact tie to
// the even digit; no grouping. A negative value keeps its minus sign also
// when it rounds to zero (-0.0004 → -0.000); a zero, -0.0 included, shows
// none. NaN and the infinities show as NaN, Infinity and -Infinity, the
// words of the JSON files.
QString fixed(double value, int decimals);

// Two decimals with the integer digits grouped by three with commas:
// 1234.5 → 1,234.50.
QString money(double value);

// The value rounded to two decimals as money() rounds it, as a number:
// amounts that read the same compare equal.
double to_kopeck(double value);

// A value as the record holds it: an integer as its digits, a real in the
// shortest round-trip form of the JSON files, a text unchanged, null as
// empty, a boolean, array or map as its compact JSON text.
QString as_stored(const Json& value);

// as_stored, cut to SHOWN_LIMIT characters and "…" (never inside a
// character), so that showing or copying a text of megabytes costs the same
// as a short one; only the head of a long text is decoded.
QString as_shown(const Json& value);

}  // namespace tronvel::message_format
