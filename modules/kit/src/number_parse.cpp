#include <tronvel/kit/number_parse.h>

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tronvel::kit {

namespace {

// Blanks a user may put between digit groups: a space, a non-breaking one
// (what a Russian locale groups with) and the narrow one.
bool is_blank(QChar c) {
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}

// Limits read the Russian way, groups kept on one line: "20 000".
QString limit_text(double value) {
    QString text = field_text(value);
    const int point = text.indexOf(QLatin1Char(','));
    const int begin = text.startsWith(QChar(0x2212)) ? 1 : 0;
    for (int i = (point < 0 ? text.size() : point) - 3; i > begin; i -= 3)
        text.insert(i, QChar(0x00A0));
    return text;
}

bool bounded(double maximum) {
    return maximum < std::numeric_limits<double>::max();
}

NumberCheck refused(const QString& why) {
    NumberCheck check;
    check.error = why;
    return check;
}

}  // namespace

NumberCheck check_number(const QString& input, const NumberRule& rule) {
    QString text;
    text.reserve(input.size());
    for (QChar c : input) text += is_blank(c) ? QLatin1Char(' ') : c;
    text = text.trimmed();
    if (text.isEmpty()) {
        if (rule.optional) return NumberCheck{true, rule.empty_value, {}};
        return refused(QStringLiteral("введите число"));
    }
    // A minus typed as a dash or the true minus sign.
    if (text.startsWith(QChar(0x2212)) || text.startsWith(QChar(0x2013)))
        text[0] = QLatin1Char('-');

    // Digits grouped by blanks in threes, or not at all; one decimal point or
    // comma; or "1,234.5" as the shell's money format writes it; then an
    // exponent, as in "1e20" or "2,5E3".
    static const QRegularExpression plain(
        QStringLiteral("^([+-]?)([0-9]{1,3}(?: [0-9]{3})+|[0-9]+|(?=[.,][0-9]))(?:[.,]([0-9]+))?"
                       "(?:[eE]([+-]?[0-9]{1,4}))?$"));
    static const QRegularExpression grouped(
        QStringLiteral("^([+-]?)([0-9]{1,3}(?:,[0-9]{3})+)(?:\\.([0-9]+))?()$"));
    QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch()) m = grouped.match(text);
    if (!m.hasMatch()) return refused(QStringLiteral("не число"));

    QString digits = m.captured(2);
    digits.remove(QLatin1Char(' '));
    digits.remove(QLatin1Char(','));
    if (digits.isEmpty()) digits = QStringLiteral("0");
    std::string c_text = (m.captured(1) == QLatin1String("-") ? "-" : "") + digits.toStdString();
    if (!m.captured(3).isEmpty()) c_text += "." + m.captured(3).toStdString();
    if (!m.captured(4).isEmpty()) c_text += "e" + m.captured(4).toStdString();

    // What is out of range is refused by saying the range, a number too
    // large for a double included.
    const QString out_of_range = QStringLiteral("допустимо ") + range_text(rule);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(c_text.data(), c_text.data() + c_text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold reads as 0; too large is out of any range.
        const std::size_t e = c_text.find('e');
        if (e == std::string::npos || c_text[e + 1] != '-') return refused(out_of_range);
        value = 0.0;
    } else if (ec != std::errc() || end != c_text.data() + c_text.size() || !std::isfinite(value)) {
        return refused(out_of_range);
    }
    if (value == 0.0) value = 0.0;  // no "-0"

    const bool in_range = !(value < rule.minimum) &&
                          !(rule.above_minimum && value == rule.minimum) && !(value > rule.maximum);
    if (rule.integer && value != std::floor(value))
        return refused(QStringLiteral("нужно целое число, ") + range_text(rule));
    if (!in_range) return refused(out_of_range);
    return NumberCheck{true, value, {}};
}

QString range_text(const NumberRule& rule) {
    const QString unit = rule.unit.isEmpty() ? QString() : QLatin1Char(' ') + rule.unit;
    const bool low = rule.minimum > -std::numeric_limits<double>::max();
    const bool high = bounded(rule.maximum);
    if (rule.above_minimum)
        return QStringLiteral("больше ") + limit_text(rule.minimum) +
               (high ? QStringLiteral(" и не больше ") + limit_text(rule.maximum) : QString()) +
               unit;
    if (low && high)
        return QStringLiteral("от ") + limit_text(rule.minimum) + QStringLiteral(" до ") +
               limit_text(rule.maximum) + unit;
    if (low) return QStringLiteral("от ") + limit_text(rule.minimum) + unit;
    if (high) return QStringLiteral("до ") + limit_text(rule.maximum) + unit;
    return QStringLiteral("любое число");
}

QString field_text(double value) {
    if (!std::isfinite(value)) return QString();
    if (value == 0.0) return QStringLiteral("0");
    // Room for any double written out in full (the largest has 309 digits,
    // the smallest 324 zeros after the point before its own).
    char buffer[400];
    // Shortest round-trip digits, then at most 10 decimals so that a sum
    // like 0.1 + 0.2 does not show its binary tail.
    std::string text;
    const auto shortest =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (shortest.ec == std::errc()) text.assign(buffer, shortest.ptr);
    const auto point = text.find('.');
    if (text.empty() || (point != std::string::npos && text.size() - point - 1 > 10)) {
        const auto rounded =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 10);
        if (rounded.ec != std::errc()) return QString();
        text.assign(buffer, rounded.ptr);
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
        if (text == "-0") text = "0";  // a tiny negative rounds to no sign
    }
    QString out = QString::fromStdString(text);
    out.replace(QLatin1Char('.'), QLatin1Char(','));
    out.replace(QLatin1Char('-'), QChar(0x2212));  // the one minus sign of the windows
    return out;
}

}  // namespace tronvel::kit
