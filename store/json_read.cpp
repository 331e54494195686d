// The reader scans strings and blanks sixteen bytes at a time where the
// processor can; its aligned loads stay within the buffer's padding.
#if defined(__SSE2__) || defined(_M_X64)
#define RAPIDJSON_SSE2
#elif defined(__ARM_NEON)
#define RAPIDJSON_NEON
#endif

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/json_huge_numbers.h"
#include "store/json_io.h"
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

// In place: the reader then decodes strings and
// hands over numbers where they lie, instead of pushing every byte through
// its own stack (which the compiler leaves as a call per byte).
constexpr unsigned kParseFlags =
    rapidjson::kParseNanAndInfFlag | rapidjson::kParseFullPrecisionFlag |
    rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
    rapidjson::kParseInsituFlag;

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

// Where the first byte 0x1A-0x1F lies, or `size`. The reader's sixteen-byte
// string scan compares against 0x19 and lets these control characters
// through, its byte-wise scan does not: whether a text holding one was
// refused depended on where in memory it lay. No JSON text holds them raw,
// in a string or out of one, so they are looked for here.
size_t first_late_control(const char* data, size_t size) {
    size_t i = 0;
    // Eight bytes at a time: a byte 0x18-0x1F is 0x18 under the mask 0xF8.
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        const std::uint64_t m = (word & 0xF8F8F8F8F8F8F8F8ULL) ^ 0x1818181818181818ULL;
        if ((m - 0x0101010101010101ULL) & ~m & 0x8080808080808080ULL) break;
    }
    for (; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x1A &&
            static_cast<unsigned char>(data[i]) <= 0x1F)
            return i;
    return size;
}

class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
public:
    Json root;
    std::string error;                    // set when the builder itself stops the parse
    size_t error_at = std::string::npos;  // where, when it knows better

    // The start of the bytes read; numbers hidden from the reader (see
    // hide_huge_numbers), by offset from it.
    const char* base = nullptr;
    const std::unordered_map<size_t, std::string>* hidden = nullptr;
    // Levels around the value read, counted against the nesting limit: 1
    // for an element read on its own out of a list.
    size_t outer_levels = 0;

    // Ready for another value after one that stopped half-way.
    void reset() {
        root = Json();
        error.clear();
        error_at = std::string::npos;
        frames_.clear();
        pending_.clear();
        key_ = {};
    }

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
        if (!valid_utf8(str, len)) return false;
        return add(Json(std::string(str, len)));
    }
    bool Key(const char* str, rapidjson::SizeType len, bool) {
        if (!valid_utf8(str, len)) return false;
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
        // Small maps: a bit per key's length and last byte; a key whose bit
        // is not yet set cannot be a repeat, and is not searched for.
        std::uint64_t seen = 0;
        for (size_t i = frame.start; i < pending_.size(); ++i) {
            const std::string_view key = pending_[i].first;
            Json& value = pending_[i].second;
            // A repeated key keeps its first place and takes the last value.
            Json* existing = nullptr;
            if (count > kIndexFrom) {
                auto it = index.find(key);
                if (it != index.end()) existing = &out[it->second].second;
            } else if (const std::uint64_t bit = key_bit(key); !(seen & bit)) {
                seen |= bit;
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

    static std::uint64_t key_bit(std::string_view key) {
        const unsigned last = key.empty() ? 0 : static_cast<unsigned char>(key.back());
        return std::uint64_t{1} << ((key.size() * 5 + last) & 63);
    }

    bool open() {
        if (frames_.size() + outer_levels >= static_cast<size_t>(MAX_DEPTH)) {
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

    // Strings are checked here rather than by the reader, which checks a
    // character at a time: runs of ASCII pass eight bytes at a time, and so
    // do runs of two-byte characters (Cyrillic text). This also refuses
    // what the reader makes of a lone \uDC00-\uDFFF escape (ED B0..BF xx),
    // text that could never be written again.
    bool valid_utf8(const char* str, size_t len) {
        const auto* p = reinterpret_cast<const unsigned char*>(str);
        const auto* end = p + len;
        while (p < end) {
            if (end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                if (!(word & 0x8080808080808080ULL)) {
                    p += 8;
                    continue;
                }
                if (four_pairs(p)) {
                    p += 8;
                    continue;
                }
            }
            if (*p < 0x80) {
                ++p;
                continue;
            }
            const size_t n = utf8_sequence_length(p, end);
            if (!n) {
                error = "текст не в UTF-8";
                error_at = static_cast<size_t>(reinterpret_cast<const char*>(p) - base);
                return false;
            }
            p += n;
        }
        return true;
    }

    // Whether the eight bytes at `p` are four two-byte sequences C2..DF
    // 80..BF. Read as a little-endian word, leads are the even bytes.
    static bool four_pairs(const unsigned char* p) {
        std::uint64_t word = 0;
        for (int i = 7; i >= 0; --i) word = word << 8 | p[i];
        // Leads 110xxxxx, tails 10xxxxxx; no lead C0 or C1 (overlong).
        const std::uint64_t low = word & 0x001E001E001E001EULL;
        return (word & 0xC0E0C0E0C0E0C0E0ULL) == 0x80C080C080C080C0ULL &&
               !((low - 0x0001000100010001ULL) & ~low & 0x8000800080008000ULL);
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
        bool real = false;
        for (const char c : text) real |= c == '.' || c == 'e' || c == 'E';
        if (real) {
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

// One pass over `data`, in place; `huge` tells that the reader stopped at a
// number near the double limit.
ParseResult read(char* data, size_t size, bool& huge,
                 const std::unordered_map<size_t, std::string>* hidden = nullptr) {
    // The in-place stream reads a NUL byte as its end.
    std::memset(data + size, 0, PARSE_PADDING);
    // The reader stops at the first control character it might let through,
    // made its end, unless it finds a fault before.
    const size_t control = first_late_control(data, size);
    if (control < size) data[control] = '\0';
    const QString control_error =
        QStringLiteral("недопустимый управляющий символ (байт %1)").arg(control);
    Builder builder;
    builder.base = data;
    builder.hidden = hidden;
    rapidjson::InsituStringStream stream(data);
    rapidjson::Reader reader;
    const rapidjson::ParseResult ok = reader.Parse<kParseFlags>(stream, builder);
    huge = !ok && ok.Code() == rapidjson::kParseErrorNumberTooBig;
    if (!ok) {
        const bool own = ok.Code() == rapidjson::kParseErrorTermination && !builder.error.empty();
        if (!own && control < size && ok.Offset() >= control) return {std::nullopt, control_error};
        const std::string why = own ? builder.error : rapidjson::GetParseError_En(ok.Code());
        const size_t at =
            own && builder.error_at != std::string::npos ? builder.error_at : ok.Offset();
        return {std::nullopt,
                QStringLiteral("%1 (байт %2)").arg(QString::fromStdString(why)).arg(at)};
    }
    // The stream reads a NUL byte as its end, so "[1]\0junk" would pass.
    if (stream.Tell() == control && control < size) return {std::nullopt, control_error};
    if (stream.Tell() != size)
        return {std::nullopt,
                QStringLiteral("лишние данные после документа (байт %1)").arg(stream.Tell())};
    return {std::move(builder.root), QString()};
}

}  // namespace

ParseResult parse_in_place(char* data, size_t size) {
    bool huge = false;
    ParseResult result = read(data, size, huge);
    result.huge_number = huge;
    return result;
}

std::optional<RecordList> read_list(const ReadAt& read_at, size_t piece) {
    // The piece, with the padding the in-place reader needs after the bytes.
    std::vector<char> buffer(std::max<size_t>(piece, 1) + PARSE_PADDING);
    qint64 from = 0;    // where in the file buffer[0] stands
    size_t have = 0;    // bytes in the buffer
    bool last = false;  // the buffer ends where the file does
    auto fill = [&](qint64 at) {
        const size_t room = buffer.size() - PARSE_PADDING;
        const qint64 got = read_at(at, buffer.data(), static_cast<qint64>(room));
        if (got < 0 || static_cast<size_t>(got) > room) return false;
        from = at;
        have = static_cast<size_t>(got);
        last = have < room;
        // The in-place stream reads a NUL byte as its end.
        std::memset(buffer.data() + have, 0, PARSE_PADDING);
        // Such a byte is a fault wherever it lies; the whole reader names it.
        return first_late_control(buffer.data(), have) == have;
    };
    size_t p = 0;  // the next byte to look at
    // The next byte that is not a blank, past the piece's end if need be:
    // -1 at the file's end, -2 when the read failed.
    auto next = [&]() -> int {
        for (;;) {
            while (p < have && (buffer[p] == ' ' || buffer[p] == '\n' || buffer[p] == '\r' ||
                                buffer[p] == '\t'))
                ++p;
            if (p < have) return static_cast<unsigned char>(buffer[p]);
            if (last) return -1;
            if (!fill(from + static_cast<qint64>(p))) return -2;
            p = 0;
        }
    };

    if (!fill(0) || next() != '[') return std::nullopt;
    ++p;
    RecordList list;
    int c = next();
    if (c == ']') {
        ++p;
        return next() == -1 ? std::optional<RecordList>(std::move(list)) : std::nullopt;
    }
    Builder builder;
    builder.outer_levels = 1;  // the list
    rapidjson::Reader reader;
    for (;;) {
        if (c < 0) return std::nullopt;
        // One element, from p. It counts as read only when the reader
        // stopped short of the piece's end, or the piece ends the file: a
        // number at the very end may go on in the next piece, and a fault
        // there may be only the cut. Such an element is read again from its
        // start with a piece that begins there, twice as long if it began
        // the piece already.
        for (;;) {
            builder.base = buffer.data();
            rapidjson::InsituStringStream stream(buffer.data() + p);
            const bool ok =
                !reader.Parse<kParseFlags | rapidjson::kParseStopWhenDoneFlag>(stream, builder)
                     .IsError();
            const size_t stop = p + stream.Tell();
            if (ok && (stop < have || last)) {
                p = stop;
                break;
            }
            if (!ok && (stop < have || last)) return std::nullopt;  // a fault of the text
            builder.reset();
            if (p == 0) buffer.resize(2 * (buffer.size() - PARSE_PADDING) + PARSE_PADDING);
            if (!fill(from + static_cast<qint64>(p))) return std::nullopt;
            p = 0;
        }
        list.push_back(make_record(std::move(builder.root)));
        c = next();
        if (c == ',') {
            ++p;
            c = next();
            continue;
        }
        if (c != ']') return std::nullopt;
        ++p;
        return next() == -1 ? std::optional<RecordList>(std::move(list)) : std::nullopt;
    }
}

ParseResult parse(const char* data, size_t size) {
    std::unique_ptr<char[]> copy(new char[size + PARSE_PADDING]);
    if (size) std::memcpy(copy.get(), data, size);
    bool huge = false;
    ParseResult result = read(copy.get(), size, huge);
    if (!huge) return result;
    // Rare: read a fresh copy again with such numbers kept out of the
    // reader's way.
    if (size) std::memcpy(copy.get(), data, size);
    const std::unordered_map<size_t, std::string> hidden = hide_huge_numbers(copy.get(), size);
    return read(copy.get(), size, huge, &hidden);
}

}  // namespace tronvel::json_io
