#include <tronvel/kit/number_parse.h>

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <string>

namespace tronvel::kit {

namespace {

// Blanks a user may put between digit groups: a space, a non-breaking one
// (what a Russian locale groups with) and the narrow one.
bool is_blank(QChar c) {
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}

QString limit_text(double value) {
    return field_text(value);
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
    // comma; or "1,234.5" as the shell's money format writes it.
    static const QRegularExpression plain(QStringLiteral(
        "^([+-]?)([0-9]{1,3}(?: [0-9]{3})+|[0-9]+|(?=[.,][0-9]))(?:[.,]([0-9]+))?$"));
    static const QRegularExpression grouped(
        QStringLiteral("^([+-]?)([0-9]{1,3}(?:,[0-9]{3})+)(?:\\.([0-9]+))?$"));
    QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch()) m = grouped.match(text);
    if (!m.hasMatch()) return refused(QStringLiteral("не число"));

    QString digits = m.captured(2);
    digits.remove(QLatin1Char(' '));
    digits.remove(QLatin1Char(','));
    if (digits.isEmpty()) digits = QStringLiteral("0");
    std::string c_text = (m.captured(1) == QLatin1String("-") ? "-" : "") + digits.toStdString();
    if (!m.captured(3).isEmpty()) c_text += "." + m.captured(3).toStdString();

    double value = 0.0;
    const auto [end, ec] = std::from_chars(c_text.data(), c_text.data() + c_text.size(), value);
    if (ec != std::errc() || end != c_text.data() + c_text.size() || !std::isfinite(value))
        return refused(QStringLiteral("слишком большое число"));
    if (value == 0.0) value = 0.0;  // no "-0"

    if (rule.integer && value != std::floor(value))
        return refused(QStringLiteral("нужно целое число"));
    if (value < rule.minimum || (rule.above_minimum && value == rule.minimum)) {
        if (rule.minimum == 0.0)
            return refused(rule.above_minimum ? QStringLiteral("должно быть больше 0")
                                              : QStringLiteral("не может быть отрицательным"));
        return refused((rule.above_minimum ? QStringLiteral("должно быть больше ")
                                           : QStringLiteral("не меньше ")) +
                       limit_text(rule.minimum));
    }
    if (value > rule.maximum)
        return refused(QStringLiteral("не больше ") + limit_text(rule.maximum));
    return NumberCheck{true, value, {}};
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
    return out;
}

}  // namespace tronvel::kit
