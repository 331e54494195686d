#pragma once

// Numbers in the forms the shell's messages use, independent of the process
// locale, so that a window and the message it is copied into agree.

#include <QString>

namespace tronvel::kit {

// Two decimals after a point, the integer part grouped by three with commas:
// 207000 gives "207,000.00". Ties round to the even digit of the exact value.
QString format_money(double value);

// `decimals` after a point, no grouping: format_fixed(75, 1) gives "75.0".
QString format_fixed(double value, int decimals);

// The Russian word for `count` things given its three forms:
// plural(3, "рейс", "рейса", "рейсов") gives "рейса".
QString plural(long long count, const QString& one, const QString& few, const QString& many);

}  // namespace tronvel::kit
