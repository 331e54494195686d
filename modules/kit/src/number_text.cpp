#include <tronvel/kit/number_text.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace tronvel::kit {

namespace {

std::string fixed(double value, int decimals) {
    // to_chars rounds the exact binary value, ties to even, in no locale.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// The Russian way: a decimal comma, the minus sign U+2212, and, when
// grouped, the integer digits in threes split by no-break spaces (a number
// never breaks across lines). A value that rounds to zero shows no sign.
QString russian(double value, int decimals, bool grouped) {
    // A figure that is no finite number shows as a dash, never "inf" or "nan".
    if (!std::isfinite(value)) return QStringLiteral("—");
    std::string text = fixed(value, decimals);
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.erase(0, 1);
    if (text.find_first_not_of("0.") == std::string::npos) negative = false;
    const std::size_t point = std::min(text.find('.'), text.size());
    QString out = negative ? QString(QChar(0x2212)) : QString();
    for (std::size_t i = 0; i < point; ++i) {
        if (grouped && i > 0 && (point - i) % 3 == 0) out += QChar(0x00A0);
        out += QLatin1Char(text[i]);
    }
    if (point < text.size())
        out += QLatin1Char(',') + QString::fromLatin1(text.c_str() + point + 1);
    return out;
}

}  // namespace

QString format_fixed(double value, int decimals) {
    return russian(value, decimals, false);
}

QString format_money(double value) {
    return russian(value, 2, true);
}

QString plural(long long count, const QString& one, const QString& few, const QString& many) {
    const long long n = count < 0 ? -count : count;
    const long long last_two = n % 100;
    const long long last = n % 10;
    if (last_two >= 11 && last_two <= 14) return many;
    if (last == 1) return one;
    if (last >= 2 && last <= 4) return few;
    return many;
}

}  // namespace tronvel::kit
