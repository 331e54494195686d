#pragma once

// Numbers as module windows and their workbooks show them, the Russian way
// and independent of the process locale: a decimal comma, the minus sign
// "−", money grouped by no-break spaces. (The customer message keeps its own
// format: the shell builds it.)

#include <QString>

namespace tronvel::kit {

// Two decimals after a comma, the integer part grouped by three with no-break
// spaces: 207000 gives "207 000,00", -82337.47 "−82 337,47". Ties round to the
// even digit of the exact value.
QString format_money(double value);

// `decimals` after a comma, no grouping: format_fixed(1.47, 3) gives "1,470".
QString format_fixed(double value, int decimals);

// The Russian word for `count` things given its three forms:
// plural(3, "рейс", "рейса", "рейсов") gives "рейса".
QString plural(long long count, const QString& one, const QString& few, const QString& many);

}  // namespace tronvel::kit
