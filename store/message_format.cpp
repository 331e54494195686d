#include "store/message_format.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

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

// Enough bytes for SHOWN_LIMIT + 1 characters of any kind.
constexpr size_t SHOWN_BYTES = 4 * SHOWN_LIMIT;

// How much of `text` to decode for at most `limit` bytes: all of it when it
// is shorter, else cut where a character begins.
size_t head_length(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text.size();
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

std::string dump_leaf(const Json& value) {
    // Text that is not UTF-8 must not make the dump throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A text leaf or key as the dump writes it, of its head only when it is long.
std::string dump_text(const std::string& text, size_t limit) {
    if (text.size() <= limit) return dump_leaf(Json(text));
    return dump_leaf(Json(text.substr(0, head_length(text, limit))));
}

// The compact JSON text of a map or an array as Json::dump writes it, but
// only its first `limit` bytes or a little more: a value of megabytes costs
// no more to show than a short one. Walked without recursion: a module may
// hand the store nesting of any depth.
std::string dump_head(const Json& value, size_t limit) {
    struct Level {
        const Json* node;
        size_t next;
    };
    std::vector<Level> open{{&value, 0}};
    std::string out(value.is_object() ? "{" : "[");
    while (!open.empty() && out.size() <= limit) {
        const Json& node = *open.back().node;
        const size_t index = open.back().next++;
        if (index == node.size()) {
            out += node.is_object() ? '}' : ']';
            open.pop_back();
            continue;
        }
        if (index > 0) out += ',';
        const Json* child = nullptr;
        if (node.is_object()) {
            const auto& entry = *(node.get_ref<const Json::object_t&>().begin() +
                                  static_cast<std::ptrdiff_t>(index));
            out += dump_text(entry.first, limit);
            out += ':';
            child = &entry.second;
        } else {
            child = &node[index];
        }
        if (child->is_object() || child->is_array()) {
            out += child->is_object() ? '{' : '[';
            open.push_back({child, 0});
        } else if (child->is_string()) {
            out += dump_text(child->get_ref<const std::string&>(), limit);
        } else if (child->is_binary() && child->get_binary().size() > limit) {
            // Each byte writes at least one digit: the head's dump is as long.
            const auto& bytes = child->get_binary();
            out += dump_leaf(Json::binary(Json::binary_t::container_type(
                bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(limit))));
        } else {
            out += dump_leaf(*child);
        }
    }
    return out;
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
            return QString::fromStdString(dump_leaf(value));
    }
}

QString as_shown(const Json& value) {
    QString text;
    if (value.is_string() && value.get_ref<const std::string&>().size() > SHOWN_BYTES) {
        const std::string& whole = value.get_ref<const std::string&>();
        text = QString::fromUtf8(whole.data(), static_cast<int>(head_length(whole, SHOWN_BYTES)));
    } else if (value.is_object() || value.is_array()) {
        const std::string head = dump_head(value, SHOWN_BYTES);
        text = QString::fromUtf8(head.data(), static_cast<int>(head_length(head, SHOWN_BYTES)));
    } else {
        text = as_stored(value);
    }
    if (text.size() <= SHOWN_LIMIT) return text;
    int cut = SHOWN_LIMIT;
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QChar(0x2026);
}

}  // namespace tronvel::message_format
