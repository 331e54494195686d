#include <tronvel/kit/number_text.h>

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

}  // namespace

// What shows for a figure that is no finite number, never "inf" or "nan".
const QString NO_FIGURE = QStringLiteral("—");

QString format_fixed(double value, int decimals) {
    if (!std::isfinite(value)) return NO_FIGURE;
    return QString::fromStdString(fixed(value, decimals));
}

QString format_money(double value) {
    if (!std::isfinite(value)) return NO_FIGURE;
    const std::string text = fixed(value, 2);
    const bool negative = !text.empty() && text.front() == '-';
    const std::size_t begin = negative ? 1 : 0;
    const std::size_t point = text.find('.');
    std::string out = negative ? "-" : "";
    const std::string whole = text.substr(begin, point - begin);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    out += text.substr(point);
    return QString::fromStdString(out);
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
