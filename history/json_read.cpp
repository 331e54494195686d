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

#include "history/json_huge_numbers.h"
#include "history/json_io.h"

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

}  // namespace tronvel::json_io
