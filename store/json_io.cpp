#include "store/json_io.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "store/number_format.h"
#include "store/utf8.h"

namespace tronvel::json_io {
namespace {

using ObjectVector = std::vector<std::pair<const std::string, Json>>;

// The vector under an ordered_map: appending to it skips the map's linear
// search for an existing key, which the reader does itself.
ObjectVector& members(Json& object) {
    return static_cast<ObjectVector&>(object.get_ref<Json::object_t&>());
}

// ---------------------------------------------------------------- reading

// In place, on a copy of the bytes: the reader then decodes strings and
// hands over numbers where they lie, instead of pushing every byte through
// its own stack (which the compiler leaves as a call per byte).
constexpr unsigned kParseFlags =
    rapidjson::kParseNanAndInfFlag | rapidjson::kParseFullPrecisionFlag |
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag |
    rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;

// Beyond this many members, a map is checked for repeated keys through a
// hash index, so that a huge hand-made map still reads in linear time.
constexpr size_t kIndexFrom = 16;

// The number's decimal magnitude sign, for a text that from_chars found out
// of range: true when it overflows, false when it underflows.
bool overflows(std::string_view text) {
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    const size_t e = text.find_first_of("eE");
    std::string_view mantissa = text.substr(0, e);
    long long exp = 0;
    if (e != std::string_view::npos) {
        std::string_view et = text.substr(e + 1);
        bool neg = false;
        if (!et.empty() && (et[0] == '+' || et[0] == '-')) {
            neg = et[0] == '-';
            et.remove_prefix(1);
        }
        while (et.size() > 1 && et[0] == '0') et.remove_prefix(1);
        if (et.size() > 15) {
            exp = 1000000000000000LL;  // far beyond any double either way
        } else {
            std::from_chars(et.data(), et.data() + et.size(), exp);
        }
        if (neg) exp = -exp;
    }
    const size_t point = mantissa.find('.');
    std::string_view int_part = mantissa.substr(0, point);
    if (int_part != "0") return exp + static_cast<long long>(int_part.size()) > 0;
    std::string_view frac =
        point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    const size_t first = frac.find_first_not_of('0');
    if (first == std::string_view::npos) return false;  // zero: cannot be out of range
    return exp - static_cast<long long>(first) > 0;
}

// Whether `text` is a number as JSON writes it.
bool json_number_syntax(std::string_view t) {
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i > from;
    };
    if (i < t.size() && t[i] == '-') ++i;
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
        if (et.size() > 15) return !neg;
        std::from_chars(et.data(), et.data() + et.size(), exp);
        if (neg) exp = -exp;
    }
    // The decimal exponent of the leading digit.
    long long lead = static_cast<long long>(int_part.size()) - 1;
    if (int_part == "0") {
        const std::string_view frac = mantissa.substr(std::min(mantissa.size(), size_t(2)));
        const size_t first = frac.find_first_not_of('0');
        lead = first == std::string_view::npos ? 0 : -static_cast<long long>(first) - 1;
    }
    return lead + exp >= 300;
}

// Finds the numbers near or beyond the double limit outside strings and
// puts "0" and blanks in their place in `buffer`; returns their texts by
// offset.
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
        size_t end = i + 1;
        while (end < size && std::strchr("0123456789.eE+-", buffer[end]) && buffer[end]) ++end;
        const std::string_view token(buffer + i, end - i);
        if (json_number_syntax(token) && near_double_limit(token)) {
            hidden.emplace(i, std::string(token));
            buffer[i] = '0';
            std::memset(buffer + i + 1, ' ', end - i - 1);
        }
        i = end;
    }
    return hidden;
}

class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
public:
    Json root;
    std::string error;  // set when the builder itself stops the parse

    // Numbers hidden from the reader (see hide_huge_numbers), by offset
    // from `base`.
    const char* base = nullptr;
    const std::unordered_map<size_t, std::string>* hidden = nullptr;

    bool Null() { return add(Json(nullptr)); }
    bool Bool(bool b) { return add(Json(b)); }
    bool RawNumber(const char* str, rapidjson::SizeType len, bool) {
        Json number;
        std::string_view text(str, len);
        if (hidden) {
            auto it = hidden->find(static_cast<size_t>(str - base));
            if (it != hidden->end()) text = it->second;
        }
        if (!read_number(text, number)) return false;
        return add(std::move(number));
    }
    bool String(const char* str, rapidjson::SizeType len, bool) {
        if (!surrogate_free(str, len)) return false;
        return add(Json(std::string(str, len)));
    }
    bool Key(const char* str, rapidjson::SizeType len, bool) {
        if (!surrogate_free(str, len)) return false;
        // The text stays in the parse buffer until the end: keys wait on
        // the stack as views and become strings once, in their map.
        key_ = std::string_view(str, len);
        return true;
    }
    bool StartObject() { return open(); }
    bool StartArray() { return open(); }

    // A container is built once it is complete, from the members waiting on
    // the stack, so each is allocated once at its final size.
    bool EndObject(rapidjson::SizeType) {
        Frame frame = close();
        Json object(Json::value_t::object);
        ObjectVector& out = members(object);
        const size_t count = pending_.size() - frame.start;
        out.reserve(count);
        std::unordered_map<std::string_view, size_t> index;  // for large maps only
        for (size_t i = frame.start; i < pending_.size(); ++i) {
            const std::string_view key = pending_[i].first;
            Json& value = pending_[i].second;
            // A repeated key keeps its first place and takes the last value.
            Json* existing = nullptr;
            if (count > kIndexFrom) {
                auto it = index.find(key);
                if (it != index.end()) existing = &out[it->second].second;
            } else {
                for (auto& member : out) {
                    if (std::string_view(member.first) == key) {
                        existing = &member.second;
                        break;
                    }
                }
            }
            if (existing) {
                *existing = std::move(value);
                continue;
            }
            out.emplace_back(std::string(key), std::move(value));
            if (count > kIndexFrom) index.emplace(out.back().first, out.size() - 1);
        }
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(frame.start), pending_.end());
        key_ = frame.key;
        return add(std::move(object));
    }
    bool EndArray(rapidjson::SizeType) {
        Frame frame = close();
        Json array(Json::value_t::array);
        auto& out = array.get_ref<Json::array_t&>();
        out.reserve(pending_.size() - frame.start);
        for (size_t i = frame.start; i < pending_.size(); ++i)
            out.push_back(std::move(pending_[i].second));
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(frame.start), pending_.end());
        key_ = frame.key;
        return add(std::move(array));
    }

private:
    struct Frame {
        size_t start;          // where its members begin on the stack
        std::string_view key;  // the key it will stand under in its parent
    };

    bool open() {
        if (frames_.size() >= static_cast<size_t>(MAX_DEPTH)) {
            error = QStringLiteral("вложенность глубже %1 уровней").arg(MAX_DEPTH).toStdString();
            return false;
        }
        frames_.push_back({pending_.size(), key_});
        return true;
    }

    Frame close() {
        Frame frame = frames_.back();
        frames_.pop_back();
        return frame;
    }

    bool add(Json&& value) {
        if (frames_.empty())
            root = std::move(value);
        else
            pending_.emplace_back(key_, std::move(value));  // ignored for array members
        return true;
    }

    // The reader turns a lone \uDC00-\uDFFF escape into bytes that are not
    // UTF-8 (ED B0..BF xx); such text could never be written again.
    bool surrogate_free(const char* str, size_t len) {
        const char* p = str;
        const char* end = str + len;
        while (
            (p = static_cast<const char*>(std::memchr(p, '\xED', static_cast<size_t>(end - p))))) {
            if (p + 1 < end && static_cast<unsigned char>(p[1]) >= 0xA0) {
                error = "одиночный суррогатный код в строке";
                return false;
            }
            ++p;
        }
        return true;
    }

    bool read_number(std::string_view text, Json& out) {
        const char* begin = text.data();
        const char* end = begin + text.size();
        const char first = text.empty() ? '\0' : text[text.size() > 1 && text[0] == '-' ? 1 : 0];
        if (first == 'N' || first == 'I') {
            // The reader also lets "Inf" and "-NaN" through; only the three
            // words are JSON's (and python's).
            if (text == "NaN") {
                out = std::numeric_limits<double>::quiet_NaN();
            } else if (text == "Infinity") {
                out = std::numeric_limits<double>::infinity();
            } else if (text == "-Infinity") {
                out = -std::numeric_limits<double>::infinity();
            } else {
                error = "недопустимое значение " + std::string(text);
                return false;
            }
            return true;
        }
        if (text.find_first_of(".eE") != std::string_view::npos) {
            double d = 0;
            const auto res = std::from_chars(begin, end, d);
            if (res.ec == std::errc::result_out_of_range) {
                const double big = overflows(text) ? std::numeric_limits<double>::infinity() : 0.0;
                d = text[0] == '-' ? -big : big;
            } else if (res.ec != std::errc() || res.ptr != end) {
                error = "недопустимое число " + std::string(text);
                return false;
            }
            out = d;
            return true;
        }
        std::int64_t i = 0;
        auto res = std::from_chars(begin, end, i);
        if (res.ec == std::errc() && res.ptr == end) {
            out = i;
            return true;
        }
        if (text[0] != '-') {
            std::uint64_t u = 0;
            res = std::from_chars(begin, end, u);
            if (res.ec == std::errc() && res.ptr == end) {
                out = u;
                return true;
            }
        }
        out = make_big_integer(std::string(text));
        return true;
    }

    std::vector<Frame> frames_;
    std::vector<std::pair<std::string_view, Json>> pending_;
    std::string_view key_;
};

// ---------------------------------------------------------------- writing

// What follows a backslash for the bytes below 0x20, '"' and '\\'; 'u' for
// the \u00XX form; 0 for bytes written as they are.
struct EscapeTable {
    char code[256] = {};
    constexpr EscapeTable() {
        for (int c = 0; c < 0x20; ++c) code[c] = 'u';
        code[static_cast<unsigned char>('\b')] = 'b';
        code[static_cast<unsigned char>('\f')] = 'f';
        code[static_cast<unsigned char>('\n')] = 'n';
        code[static_cast<unsigned char>('\r')] = 'r';
        code[static_cast<unsigned char>('\t')] = 't';
        code[static_cast<unsigned char>('"')] = '"';
        code[static_cast<unsigned char>('\\')] = '\\';
    }
};
constexpr EscapeTable kEscape;

class Writer {
public:
    Writer(std::string& out, const char* newline) : out_(out), newline_(newline) {
        indent_.assign(newline_);
        indent_.append(static_cast<size_t>(MAX_DEPTH) * 2, ' ');
        resume();
    }

    // Trims the string to what was written; call resume() before writing on.
    void finish() { out_.resize(static_cast<size_t>(p_ - out_.data())); }
    void resume() { p_ = end_ = out_.data() + out_.size(); }
    size_t written() const { return static_cast<size_t>(p_ - out_.data()); }

    void value(const Json& v, int depth) {
        switch (v.type()) {
            case Json::value_t::null:
                put("null", 4);
                break;
            case Json::value_t::boolean:
                if (*v.get_ptr<const Json::boolean_t*>())
                    put("true", 4);
                else
                    put("false", 5);
                break;
            case Json::value_t::number_integer:
                integer(*v.get_ptr<const Json::number_integer_t*>());
                break;
            case Json::value_t::number_unsigned:
                integer(*v.get_ptr<const Json::number_unsigned_t*>());
                break;
            case Json::value_t::number_float:
                reserve(kRealBufferSize);
                p_ = write_real(p_, *v.get_ptr<const Json::number_float_t*>());
                break;
            case Json::value_t::string:
                string(*v.get_ptr<const Json::string_t*>());
                break;
            case Json::value_t::array:
                array(*v.get_ptr<const Json::array_t*>(), depth + 1);
                break;
            case Json::value_t::object:
                object(*v.get_ptr<const Json::object_t*>(), depth + 1);
                break;
            case Json::value_t::binary: {
                if (!is_big_integer(v))
                    throw std::runtime_error("двоичные данные не пишутся в JSON");
                const auto& digits = v.get_binary();
                put(reinterpret_cast<const char*>(digits.data()), digits.size());
                break;
            }
            case Json::value_t::discarded:
                throw std::runtime_error("значение не задано");
        }
    }

    // `each` writes one item; `after` runs between items (the streaming
    // save hands the text on there).
    template <typename List, typename Each, typename After>
    void list(const List& items, int depth, Each&& each, After&& after) {
        check_depth(depth);
        if (items.empty()) {
            put("[]", 2);
            return;
        }
        put('[');
        bool first = true;
        for (const auto& item : items) {
            if (!first) put(',');
            first = false;
            line(depth);
            each(item);
            after();
        }
        line(depth - 1);
        put(']');
    }

private:
    void array(const Json::array_t& items, int depth) {
        list(
            items, depth, [&](const Json& item) { value(item, depth); }, [] {});
    }

    void object(const Json::object_t& map, int depth) {
        check_depth(depth);
        if (map.empty()) {
            put("{}", 2);
            return;
        }
        put('{');
        bool first = true;
        for (const auto& [key, item] : map) {
            if (!first) put(',');
            first = false;
            line(depth);
            string(key);
            put(": ", 2);
            value(item, depth);
        }
        line(depth - 1);
        put('}');
    }

    static void check_depth(int depth) {
        if (depth > MAX_DEPTH)
            throw std::runtime_error("вложенность глубже " + std::to_string(MAX_DEPTH) +
                                     " уровней");
    }

    // Room for `n` more bytes. The string is kept larger than the text and
    // trimmed by finish(), so that each byte is not a separate append.
    void reserve(size_t n) {
        if (static_cast<size_t>(end_ - p_) >= n) return;
        const size_t used = written();
        out_.resize(std::max({used + n, out_.size() * 2, size_t(4096)}));
        p_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }
    void put(char c) {
        reserve(1);
        *p_++ = c;
    }
    void put(const char* text, size_t n) {
        reserve(n);
        std::memcpy(p_, text, n);
        p_ += n;
    }

    // A line end and the indentation of `depth`.
    void line(int depth) { put(indent_.data(), newline_.size() + static_cast<size_t>(depth) * 2); }

    template <typename T>
    void integer(T n) {
        reserve(24);
        p_ = std::to_chars(p_, p_ + 24, n).ptr;
    }

    void string(const std::string& s) {
        static const char hex[] = "0123456789abcdef";
        // At most six bytes out for one in, plus the quotes.
        reserve(s.size() * 6 + 2);
        // A local cursor: stores through char* could alias the member, which
        // would then be reloaded at every byte.
        char* p = p_;
        *p++ = '"';
        const auto* in = reinterpret_cast<const unsigned char*>(s.data());
        const auto* end = in + s.size();
        while (in < end) {
            const unsigned char c = *in;
            if (c < 0x80) {
                const char code = kEscape.code[c];
                if (!code) {
                    *p++ = static_cast<char>(c);
                    ++in;
                    continue;
                }
                *p++ = '\\';
                *p++ = code;
                if (code == 'u') {
                    *p++ = '0';
                    *p++ = '0';
                    *p++ = hex[c >> 4];
                    *p++ = hex[c & 0xF];
                }
                ++in;
                continue;
            }
            const size_t n = utf8_sequence_length(in, end);
            if (!n)
                throw std::runtime_error(
                    "текст не в UTF-8 (байт " +
                    std::to_string(in - reinterpret_cast<const unsigned char*>(s.data())) + ")");
            for (size_t i = 0; i < n; ++i) p[i] = static_cast<char>(in[i]);
            p += n;
            in += n;
        }
        *p++ = '"';
        p_ = p;
    }

    std::string& out_;
    const std::string_view newline_;
    std::string indent_;
    char* p_ = nullptr;
    char* end_ = nullptr;
};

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

// The whole document on this thread.
ParseResult parse_whole(const char* data, size_t size) {
    // NUL-terminated, as the in-place stream reads a NUL byte as its end.
    // Three more: its UTF-8 check takes a lead byte's continuation bytes
    // without looking for the end, so "\"\xF0" at the end reads three past.
    constexpr size_t kPad = 4;
    std::unique_ptr<char[]> copy(new char[size + kPad]);
    std::unordered_map<size_t, std::string> hidden;
    auto fresh_copy = [&] {
        if (size) std::memcpy(copy.get(), data, size);
        std::memset(copy.get() + size, 0, kPad);
    };
    fresh_copy();
    Builder builder;
    rapidjson::InsituStringStream stream(copy.get());
    rapidjson::Reader reader;
    rapidjson::ParseResult ok = reader.Parse<kParseFlags>(stream, builder);
    if (!ok && ok.Code() == rapidjson::kParseErrorNumberTooBig) {
        // Rare: read again with such numbers kept out of the reader's way.
        fresh_copy();
        hidden = hide_huge_numbers(copy.get(), size);
        builder = Builder();
        builder.base = copy.get();
        builder.hidden = &hidden;
        stream = rapidjson::InsituStringStream(copy.get());
        ok = reader.Parse<kParseFlags>(stream, builder);
    }
    if (!ok) {
        std::string why = ok.Code() == rapidjson::kParseErrorTermination && !builder.error.empty()
                              ? builder.error
                              : rapidjson::GetParseError_En(ok.Code());
        return {std::nullopt,
                QStringLiteral("%1 (байт %2)").arg(QString::fromStdString(why)).arg(ok.Offset())};
    }
    // The stream reads a NUL byte as its end, so "[1]\0junk" would pass.
    if (stream.Tell() != size)
        return {std::nullopt,
                QStringLiteral("лишние данные после документа (байт %1)").arg(stream.Tell())};
    return {std::move(builder.root), QString()};
}

// ------------------------------------------------------ reading in parts

// A large list is read in parts on threads of their own: a favourites file
// of thousands of records is otherwise most of the start-up. Each part holds
// whole elements of the list and is read as a list of its own; the parts'
// elements, one after another, are the list's.
constexpr size_t kPartBytes = 256 * 1024;  // at least this much a part
constexpr size_t kMaxParts = 8;

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the list may be cut: after the lines that close an element of the
// top-level list, found by the blanks that open its first element's line
// (our writer's "\n  ", another's "\n    "): deeper lines have more of them.
// A raw line break never stands inside a string; should a cut still fall
// inside an element (a file laid out by hand), that part does not read and
// the whole document is read instead. Returns the parts' [begin, end)
// between the brackets, or nothing when the bytes are no list worth cutting.
std::vector<std::pair<size_t, size_t>> cut_list(const char* data, size_t size) {
    size_t open = 0;
    while (open < size && blank(data[open])) ++open;
    size_t close = size;
    while (close > open && blank(data[close - 1])) --close;
    if (open >= size || data[open] != '[' || close - open < 2 || data[close - 1] != ']') return {};
    --close;  // at the closing bracket
    const size_t parts = std::min(kMaxParts, (close - open) / kPartBytes);
    if (parts < 2) return {};

    size_t first = open + 1;
    while (first < close && blank(data[first])) ++first;
    const std::string_view lead(data + open + 1, first - open - 1);
    const size_t line = lead.rfind('\n');
    if (line == std::string_view::npos) return {};
    const std::string element_end = std::string(lead.substr(line)) + "},";

    const std::string_view text(data, close);
    std::vector<std::pair<size_t, size_t>> out;
    size_t begin = open + 1;
    for (size_t j = 1; j < parts; ++j) {
        const size_t target = std::max(begin, open + j * (close - open) / parts);
        const size_t found = text.find(element_end, target);
        if (found == std::string_view::npos) break;
        const size_t comma = found + element_end.size() - 1;
        out.emplace_back(begin, comma);
        begin = comma + 1;
    }
    if (out.empty()) return {};
    out.emplace_back(begin, close);
    return out;
}

// One part as a list of its own: its elements, or nothing when it does not
// read (the whole document is then read again, which says why).
std::optional<Json::array_t> read_part(const char* data, size_t begin, size_t end) {
    try {
        const size_t length = end - begin + 2;
        constexpr size_t kPad = 4;  // as for the whole document
        std::unique_ptr<char[]> copy(new char[length + kPad]);
        copy[0] = '[';
        std::memcpy(copy.get() + 1, data + begin, end - begin);
        copy[length - 1] = ']';
        std::memset(copy.get() + length, 0, kPad);
        Builder builder;
        rapidjson::InsituStringStream stream(copy.get());
        rapidjson::Reader reader;
        if (!reader.Parse<kParseFlags>(stream, builder) || stream.Tell() != length) return {};
        auto& elements = builder.root.get_ref<Json::array_t&>();
        // An empty part would stand for two commas in a row.
        if (elements.empty()) return {};
        return std::move(elements);
    } catch (const std::exception&) {
        return {};  // out of memory: the whole read reports it
    }
}

}  // namespace

ParseResult parse(const char* data, size_t size) {
    const std::vector<std::pair<size_t, size_t>> cuts = cut_list(data, size);
    if (cuts.empty()) return parse_whole(data, size);
    std::vector<std::optional<Json::array_t>> parts(cuts.size());
    {
        std::vector<std::thread> threads;
        threads.reserve(cuts.size());  // no reallocation while threads run
        try {
            for (size_t i = 1; i < cuts.size(); ++i)
                threads.emplace_back(
                    [&, i] { parts[i] = read_part(data, cuts[i].first, cuts[i].second); });
        } catch (const std::exception&) {
            // No more threads to be had: the rest is read here.
        }
        parts[0] = read_part(data, cuts[0].first, cuts[0].second);
        for (size_t i = threads.size() + 1; i < cuts.size(); ++i)
            parts[i] = read_part(data, cuts[i].first, cuts[i].second);
        for (std::thread& t : threads) t.join();
    }
    size_t count = 0;
    for (const auto& part : parts) {
        if (!part) return parse_whole(data, size);
        count += part->size();
    }
    Json list(Json::value_t::array);
    auto& out = list.get_ref<Json::array_t&>();
    out.reserve(count);
    for (auto& part : parts)
        for (Json& element : *part) out.push_back(std::move(element));
    return {std::move(list), QString()};
}

std::string dump(const Json& value, const char* newline) {
    std::string out;
    Writer writer(out, newline);
    writer.value(value, 0);
    writer.finish();
    return out;
}

std::string dump_list(const RecordList& list, const char* newline) {
    std::string out;
    dump_list_to(list, newline, 0, [&](std::string& piece) {
        out = std::move(piece);
        return true;
    });
    return out;
}

bool dump_list_to(const RecordList& list, const char* newline, size_t chunk,
                  const std::function<bool(std::string&)>& sink) {
    std::string out;
    bool ok = true;
    Writer writer(out, newline);
    auto hand_on = [&] {
        if (ok && chunk && writer.written() >= chunk) {
            writer.finish();
            ok = sink(out);
            out.clear();
            writer.resume();
        }
    };
    writer.list(
        list, 1,
        [&](const Record& record) {
            if (record)
                writer.value(*record, 1);
            else
                writer.value(Json(), 1);
        },
        hand_on);
    writer.finish();
    return ok && sink(out);
}

const char* platform_newline() {
#ifdef Q_OS_WIN
    return "\r\n";
#else
    return "\n";
#endif
}

Json make_big_integer(const std::string& digits) {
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
