/*
 * Scans a raw JSON buffer once, copies out each number of about 1e300 or more, and overwrites it
 * so that a reader meets a plain zero of the same width. The returned map is keyed by the offset
 * of the number's first byte, sign included, which is how a caller puts the real text back. The
 * rest carries an integer's text inside a binary Json value, told from other binary by its
 * subtype.
 */
#include "store/json_huge_numbers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "store/json_io.h"

namespace tronvel::json_io {
namespace {

// Whether `text` is a number as JSON writes it.
bool json_number_syntax(std::string_view t) {
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i > from;
    };
    if (i < t.size() && t[i] == '-') ++i;
    // A leading zero stands alone: for "012" the scan stops at the 1 and the final length test
    // refuses it.
    if (i < t.size() && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == t.size();
}

// Whether a valid number reaches 1e300 or beyond, where the reader gives up
// ("number too big") although python reads it: as Infinity when it has a
// point or an exponent, else as the integer it is.
bool near_double_limit(std::string_view t) {
    // Needs text that passed json_number_syntax: the first characters of the number and of its
    // exponent are read unchecked.
    if (t[0] == '-') t.remove_prefix(1);
    const size_t e = t.find_first_of("eE");
    const std::string_view mantissa = t.substr(0, e);
    const std::string_view int_part = mantissa.substr(0, mantissa.find('.'));
    long long exp = 0;
    if (e != std::string_view::npos) {
        std::string_view et = t.substr(e + 1);
        const bool neg = et[0] == '-';
        if (et[0] == '+' || et[0] == '-') et.remove_prefix(1);
        while (et.size() > 1 && et[0] == '0') et.remove_prefix(1);
        // Beyond 15 digits the exponent outweighs any mantissa that fits in memory, so its sign
        // alone decides, and from_chars cannot overflow.
        if (et.size() > 15) return !neg;
        std::from_chars(et.data(), et.data() + et.size(), exp);
        if (neg) exp = -exp;
    }
    // The decimal exponent of the leading digit.
    long long lead = static_cast<long long>(int_part.size()) - 1;
    if (int_part == "0") {
        const std::string_view frac = mantissa.substr(std::min(mantissa.size(), size_t(2)));
        const size_t first = frac.find_first_not_of('0');
        // For "0.00123", first is 2 and lead is -3, as in 1.23e-3.
        lead = first == std::string_view::npos ? 0 : -static_cast<long long>(first) - 1;
    }
    // "12.5e299" has lead 1, so 1 + 299 reaches 300 and it counts.
    return lead + exp >= 300;
}

}  // namespace

std::unordered_map<size_t, std::string> hide_huge_numbers(char* buffer, size_t size) {
    std::unordered_map<size_t, std::string> hidden;
    size_t i = 0;
    while (i < size) {
        const char c = buffer[i];
        if (c == '"') {
            for (++i; i < size && buffer[i] != '"'; ++i)
                if (buffer[i] == '\\') ++i;
            ++i;
            continue;
        }
        const bool starts =
            (c >= '0' && c <= '9') ||
            (c == '-' && i + 1 < size && buffer[i + 1] >= '0' && buffer[i + 1] <= '9');
        if (!starts) {
            ++i;
            continue;
        }
        // Takes the longest run of number characters; one such as "1-2" fails the syntax test and
        // stays as it was for the reader.
        size_t end = i + 1;
        while (end < size && std::strchr("0123456789.eE+-", buffer[end]) && buffer[end]) ++end;
        const std::string_view token(buffer + i, end - i);
        if (json_number_syntax(token) && near_double_limit(token)) {
            hidden.emplace(i, std::string(token));
            // Blanks fill the token's full width, so all later offsets still match the original
            // text.
            buffer[i] = '0';
            std::memset(buffer + i + 1, ' ', end - i - 1);
        }
        i = end;
    }
    return hidden;
}

Json make_big_integer(const std::string& digits) {
    // The digits are stored as given, unchecked, with any minus sign.
    return Json::binary(Json::binary_t::container_type(digits.begin(), digits.end()),
                        BIG_INTEGER_SUBTYPE);
}

bool is_big_integer(const Json& value) {
    if (!value.is_binary()) return false;
    const auto& bin = value.get_binary();
    return bin.has_subtype() && bin.subtype() == BIG_INTEGER_SUBTYPE;
}

std::string big_integer_digits(const Json& value) {
    if (!is_big_integer(value)) return {};
    const auto& bin = value.get_binary();
    return std::string(bin.begin(), bin.end());
}

}  // namespace tronvel::json_io
