#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/json_io.h"

namespace tronvel::json_io {
namespace {

// Beyond this many members, a map's keys are looked up through a hash
// index, so that comparing huge hand-made maps stays linear.
constexpr size_t kIndexFrom = 16;

// Exact comparison of a number with another, whatever their kinds.
bool numbers_equal(const Json& a, const Json& b) {
    using T = Json::value_t;
    const T ta = a.type();
    const T tb = b.type();
    if (ta == T::binary || tb == T::binary) {
        auto digits = [](const Json& v) -> std::string {
            if (v.is_binary()) return big_integer_digits(v);
            if (v.is_number_integer()) return v.dump();  // int64 or uint64 as digits
            const double d = v.get<double>();
            if (!std::isfinite(d) || std::trunc(d) != d) return "x";  // no integer
            char buf[400];
            std::snprintf(buf, sizeof buf, "%.0f", d);  // exact for integral doubles
            return buf;
        };
        return digits(a) == digits(b);
    }
    if (ta == T::number_float && tb == T::number_float) return a.get<double>() == b.get<double>();
    if (ta == T::number_float || tb == T::number_float) {
        const Json& f = ta == T::number_float ? a : b;
        const Json& i = ta == T::number_float ? b : a;
        const double d = f.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d) return false;
        if (i.type() == T::number_integer)
            return d >= -9223372036854775808.0 && d < 9223372036854775808.0 &&
                   static_cast<std::int64_t>(d) == i.get<std::int64_t>();
        return d >= 0 && d < 18446744073709551616.0 &&
               static_cast<std::uint64_t>(d) == i.get<std::uint64_t>();
    }
    // Both integers; an int64 and a uint64 meet only at non-negative values.
    if (ta == tb)
        return ta == T::number_integer ? a.get<std::int64_t>() == b.get<std::int64_t>()
                                       : a.get<std::uint64_t>() == b.get<std::uint64_t>();
    const std::int64_t s = ta == T::number_integer ? a.get<std::int64_t>() : b.get<std::int64_t>();
    const std::uint64_t u =
        ta == T::number_integer ? b.get<std::uint64_t>() : a.get<std::uint64_t>();
    return s >= 0 && static_cast<std::uint64_t>(s) == u;
}

bool is_numeric(const Json& v) {
    return v.is_number() || is_big_integer(v);
}
}  // namespace

bool values_equal(const Json& a, const Json& b) {
    std::vector<std::pair<const Json*, const Json*>> todo{{&a, &b}};
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        if (is_numeric(*x) && is_numeric(*y)) {
            if (!numbers_equal(*x, *y)) return false;
            continue;
        }
        if (x->type() != y->type()) return false;
        switch (x->type()) {
            case Json::value_t::array: {
                const auto& xa = x->get_ref<const Json::array_t&>();
                const auto& ya = y->get_ref<const Json::array_t&>();
                if (xa.size() != ya.size()) return false;
                for (size_t i = 0; i < xa.size(); ++i) todo.emplace_back(&xa[i], &ya[i]);
                break;
            }
            case Json::value_t::object: {
                const auto& xo = x->get_ref<const Json::object_t&>();
                const auto& yo = y->get_ref<const Json::object_t&>();
                if (xo.size() != yo.size()) return false;
                // Keys are unique in either map, so equal sizes and every key
                // of one found in the other make the key sets equal.
                std::unordered_map<std::string_view, const Json*> index;
                if (yo.size() > kIndexFrom)
                    for (const auto& [k, v] : yo) index.emplace(k, &v);
                for (const auto& [k, v] : xo) {
                    const Json* other = nullptr;
                    if (!index.empty()) {
                        auto it = index.find(k);
                        if (it != index.end()) other = it->second;
                    } else {
                        auto it = yo.find(k);
                        if (it != yo.end()) other = &it->second;
                    }
                    if (!other) return false;
                    todo.emplace_back(&v, other);
                }
                break;
            }
            default:
                if (*x != *y) return false;  // null, boolean, text, other binary
        }
    }
    return true;
}

}  // namespace tronvel::json_io
