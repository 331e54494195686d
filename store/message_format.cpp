#include "store/message_format.h"

#include <charconv>
#include <cmath>
#include <string>

#include "store/json_io.h"
#include "store/number_format.h"

namespace tronvel::message_format {

namespace {

QString non_finite(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
}

// std::to_chars is correctly rounded from the exact binary value and does
// not depend on the C library's printf.
std::string fixed_digits(double value, int decimals) {
    // The largest double has 309 integer digits.
    char buf[400];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // A negative value keeps its sign even when its digits round to zero
    // (-0.0004 → "-0.000"); only the zero itself, -0.0 from arithmetic
    // included, is shown without one.
    if (value == 0.0 && buf[0] == '-') return std::string(buf + 1, res.ptr);
    return std::string(buf, res.ptr);
}

}  // namespace

QString fixed(double value, int decimals) {
    if (!std::isfinite(value)) return non_finite(value);
    return QString::fromStdString(fixed_digits(value, decimals));
}

QString money(double value) {
    if (!std::isfinite(value)) return non_finite(value);
    const std::string plain = fixed_digits(value, 2);
    const size_t sign = plain[0] == '-' ? 1 : 0;
    const size_t point = plain.find('.');
    std::string out = plain.substr(0, sign);
    for (size_t i = sign; i < point; ++i) {
        if (i > sign && (point - i) % 3 == 0) out.push_back(',');
        out.push_back(plain[i]);
    }
    out.append(plain, point, std::string::npos);
    return QString::fromStdString(out);
}

double to_kopeck(double value) {
    if (!std::isfinite(value)) return value;
    const std::string text = fixed_digits(value, 2);
    double rounded = value;
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded == 0.0 ? 0.0 : rounded;
}

QString as_stored(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return {};
        case Json::value_t::string:
            return QString::fromStdString(value.get_ref<const std::string&>());
        case Json::value_t::number_integer:
            return QString::number(value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return QString::number(value.get<std::uint64_t>());
        case Json::value_t::number_float:
            return QString::fromStdString(format_real(value.get<double>()));
        case Json::value_t::binary:
            if (json_io::is_big_integer(value))
                return QString::fromStdString(json_io::big_integer_digits(value));
            [[fallthrough]];
        default:
            // Text that is not UTF-8 must not make the dump throw.
            return QString::fromStdString(
                value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

QString as_shown(const Json& value) {
    QString text;
    if (value.is_string() && value.get_ref<const std::string&>().size() > 4 * SHOWN_LIMIT) {
        // Enough bytes for SHOWN_LIMIT + 1 characters, cut where one begins.
        const std::string& whole = value.get_ref<const std::string&>();
        size_t end = 4 * SHOWN_LIMIT;
        while (end > 0 && (static_cast<unsigned char>(whole[end]) & 0xC0) == 0x80) --end;
        text = QString::fromUtf8(whole.data(), static_cast<int>(end));
    } else {
        text = as_stored(value);
    }
    if (text.size() <= SHOWN_LIMIT) return text;
    int cut = SHOWN_LIMIT;
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QChar(0x2026);
}

}  // namespace tronvel::message_format
