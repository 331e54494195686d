#pragma once

// The value of a key in a JSON map (a record, its params, a block of them),
// read one way by the shell and by every module. A value that is not a map,
// or a key it lacks, reads as missing; nothing here throws.
//
// Numbers: a number key holds a finite number, or a text that holds exactly
// one finite number in the C notation ("1500", " 2.5 ", "1e3"); anything
// else (a flag, null, a list, a map, "1 500", "2,5") counts as missing.

#include <tronvel/module_sdk.h>

#include <QString>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace tronvel::json_map {

// The value of `key`; null when `map` is not a map or lacks the key.
inline const Json* find(const Json& map, const char* key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);  // operator[] on a const map is undefined for a missing key
    return it == map.end() ? nullptr : &*it;
}

inline const Json* find(const Json* map, const char* key) {
    return map ? find(*map, key) : nullptr;
}

// The map under `key`; null when there is none.
inline const Json* map(const Json& map, const char* key) {
    const Json* value = find(map, key);
    return value && value->is_object() ? value : nullptr;
}

// The one finite number `text` holds, blanks around it allowed.
inline std::optional<double> number_in_text(std::string_view text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::nullopt;
    const char* begin = text.data() + first;
    const char* end = text.data() + text.find_last_not_of(blanks) + 1;
    double number = 0;
    const auto res = std::from_chars(begin, end, number);
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(number)) return std::nullopt;
    return number;
}

// The number a value holds, by the rule above.
inline std::optional<double> number_value(const Json& value) {
    if (value.is_number()) {
        const double d = value.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return d;
    }
    if (value.is_string()) return number_in_text(value.get_ref<const std::string&>());
    return std::nullopt;
}

inline std::optional<double> number(const Json& map, const char* key) {
    const Json* value = find(map, key);
    return value ? number_value(*value) : std::nullopt;
}

// A whole number: an integer that a double holds exactly (up to 2^53 when
// unsigned), or a number as above with no fraction (3.0, "3").
inline std::optional<long long> integer(const Json& map, const char* key) {
    const Json* value = find(map, key);
    if (!value) return std::nullopt;
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (value->is_number_integer()) {
        if (value->is_number_unsigned() && value->get<unsigned long long>() > 9007199254740992ULL)
            return std::nullopt;
        return value->get<long long>();
    }
    const std::optional<double> d = number_value(*value);
    if (d && *d == std::floor(*d) && std::fabs(*d) <= kExact) return static_cast<long long>(*d);
    return std::nullopt;
}

// Any value is a flag: set when true, a non-zero number or a non-empty text,
// list or map; not set when false, 0, empty or null. Nothing when missing.
inline std::optional<bool> flag(const Json& map, const char* key) {
    const Json* value = find(map, key);
    if (!value) return std::nullopt;
    switch (value->type()) {
        case Json::value_t::boolean:
            return value->get<bool>();
        case Json::value_t::number_integer:
            return value->get<std::int64_t>() != 0;
        case Json::value_t::number_unsigned:
            return value->get<std::uint64_t>() != 0;
        case Json::value_t::number_float:
            return value->get<double>() != 0.0;
        case Json::value_t::null:
        case Json::value_t::discarded:
            return false;
        default:  // text, list, map, binary
            return !value->empty() &&
                   !(value->is_string() && value->get_ref<const std::string&>().empty());
    }
}

// The text of a key that holds a text; null for any other value.
inline const std::string* string(const Json& map, const char* key) {
    const Json* value = find(map, key);
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

inline std::optional<QString> text(const Json& map, const char* key) {
    const std::string* value = string(map, key);
    if (!value) return std::nullopt;
    return QString::fromStdString(*value);
}

}  // namespace tronvel::json_map
