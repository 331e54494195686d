/*
 * Turns Json values and record lists into indented JSON text. Writer walks a value recursively and
 * stores bytes through a raw cursor into a caller's string that is kept longer than the text, so
 * finish() has to trim it before it is read. dump() returns the text of one value; dump_list_to()
 * drives the same Writer over a list and passes the text to a sink in pieces, and dump_list() is
 * that with a single piece. Malformed UTF-8, nesting past MAX_DEPTH and values with no JSON form
 * end in std::runtime_error.
 */
#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "store/json_io.h"
#include "store/number_format.h"
#include "store/utf8.h"

namespace tronvel::json_io {
namespace {

// What follows a backslash for the bytes below 0x20, '"' and '\\'; 'u' for
// the \u00XX form; 0 for bytes written as they are.
struct EscapeTable {
    char code[256] = {};
    constexpr EscapeTable() {
        // The whole control range comes first because the short escapes below overwrite their
        // entries; in the other order a line feed would get the six-byte form.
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
        // One newline and the deepest indentation are built once, so that line() only copies a
        // prefix: depth 2 with a one-byte newline takes the first 5 bytes.
        indent_.assign(newline_);
        indent_.append(static_cast<size_t>(MAX_DEPTH) * 2, ' ');
        resume();
    }

    // Trims the string to what was written; call resume() before writing on.
    void finish() { out_.resize(static_cast<size_t>(p_ - out_.data())); }
    // With both cursors at the end there is no spare room, so the next write goes through
    // reserve() and gets fresh pointers.
    void resume() { p_ = end_ = out_.data() + out_.size(); }
    size_t written() const { return static_cast<size_t>(p_ - out_.data()); }

    // `depth` is the level of the line the value starts on; a container writes its members one
    // level deeper and closes at `depth`. For a map at depth 0 holding an array, the key stands
    // after 2 spaces, the array's items after 4 and its closing bracket after 2.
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
                // The digits go out without quotes, so they read back as a JSON number.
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
        // Checked before the empty case, so an empty list nested too deep is refused as well. It
        // also keeps line() within the length of indent_.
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
            // This runs after the last item too, before the closing bracket, so a piece handed on
            // ends right after an item and the next one starts with the comma or the line end.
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
            // Keys get the same escaping and UTF-8 check as text values.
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
        // Doubling keeps regrowth rare. With 4096 bytes full, a request for 10 gives 8192 and a
        // request for 10000 gives 14096.
        out_.resize(std::max({used + n, out_.size() * 2, size_t(4096)}));
        // resize() may move the buffer, so both pointers are rebuilt from the saved offset.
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
        // The longest 64-bit integers take 20 characters, sign included, so to_chars cannot run
        // out of room and its error code needs no check.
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
                // Byte 0x1f ends in the hex digits 1 and f, which makes the six bytes that the
                // reservation counts on.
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
            // Zero also covers a sequence cut off by the end of the string. The member cursor has
            // not moved yet, so written() does not count the partial text.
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
    // Bytes from here up to end_ are filler left by resize(), not text.
    char* p_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace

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
        // Chunk 0 means one call with the complete text; a second call would replace what the
        // first one stored.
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
        // Pieces end only between items, so they can exceed `chunk`. With chunk 100, a one-byte
        // newline and items of 60 bytes, the text stands at 64 after the first item and at 128
        // after the second, which is then handed on.
        if (ok && chunk && writer.written() >= chunk) {
            writer.finish();
            ok = sink(out);
            // The sink may have moved the text out, so the string is brought back to a known empty
            // state before resume().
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
    // The last piece holds at least the closing bracket. Once the sink has returned false it is
    // not called again.
    return ok && sink(out);
}

const char* platform_newline() {
#ifdef Q_OS_WIN
    return "\r\n";
#else
    return "\n";
#endif
}

}  // namespace tronvel::json_io
