#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "store/record.h"

namespace tronvel::json_io {

// Deeper nesting than this is refused as a parse error, so that nothing
// after the reader has to recurse that deep. The writer refuses it too, so
// that every file written can be read back.
inline constexpr int MAX_DEPTH = 1000;

struct ParseResult {
    std::optional<Json> value;  // empty on failure
    QString error;              // why it failed, for the log
    bool huge_number = false;   // parse_in_place only: see there
};

// Reads one JSON document. A number without point or exponent becomes an
// integer, any other a real; NaN, Infinity and -Infinity are accepted; bytes
// that are not UTF-8 are an error. An integer beyond 64 bits keeps its
// digits as a big integer (see below). Duplicate keys keep the first key's
// place and the last value.
ParseResult parse(const char* data, size_t size);
inline ParseResult parse(const QByteArray& bytes) {
    return parse(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Bytes that a buffer handed to parse_in_place has beyond the document: the
// reader marks the end there, and reads up to the next 16-byte boundary.
inline constexpr size_t PARSE_PADDING = 16;

// The same, without a copy: `data` holds the document in its first `size`
// bytes, followed by PARSE_PADDING bytes of any content, and is changed
// (strings are decoded where they lie). A document holding a number near
// or beyond the double limit is not read this way: `huge_number` is then
// set, the bytes are spoiled, and parse() of the original bytes reads it.
ParseResult parse_in_place(char* data, size_t size);

// Bytes of a file from `offset`: fills `into` with up to `size` bytes, fewer
// only at the file's end; -1 when it cannot.
using ReadAt = std::function<qint64(qint64 offset, char* into, qint64 size)>;

// Piece by piece as big as `piece` (an element longer than that gets a
// buffer as long as it): reads a document that is one array into its
// elements, each a record, as parse() would read them. For anything else
// (not an array, a fault anywhere, a number beyond the double range, a
// failed read) it gives nothing, and the caller reads the whole document
// with parse() instead, which also says what is wrong: this is the quick
// way for what lists of records nearly always are.
inline constexpr size_t LIST_PIECE = 64 << 10;
std::optional<RecordList> read_list(const ReadAt& read_at, size_t piece = LIST_PIECE);

// Writes `value` exactly as python3's json.dumps(value, ensure_ascii=False,
// indent=2) does, with `newline` as the line end. Throws std::runtime_error
// for what JSON cannot hold (a string that is not UTF-8, binary data,
// nesting deeper than MAX_DEPTH).
std::string dump(const Json& value, const char* newline = "\n");

// Writes a list of records as one JSON array, in the same form. A null
// pointer in the list is written as null.
std::string dump_list(const RecordList& list, const char* newline = "\n");

// The same, handed to `sink` in pieces of about `chunk` bytes (0: all at
// once) so that a large list is never held whole; `sink` may take the
// string's content. Stops and returns false when `sink` does; throws as
// dump does.
bool dump_list_to(const RecordList& list, const char* newline, size_t chunk,
                  const std::function<bool(std::string&)>& sink);

// The platform's text line end: CR LF on Windows.
const char* platform_newline();

// Integers beyond 64 bits. Json has no number kind for them, so the reader
// keeps their digits in a binary value of this subtype; the writer writes
// the digits back as they were, so such a number survives a load and a save.
inline constexpr std::uint64_t BIG_INTEGER_SUBTYPE = 0x4249;  // "BI"
Json make_big_integer(const std::string& digits);
bool is_big_integer(const Json& value);
std::string big_integer_digits(const Json& value);  // "" when not one

// Deep equality of two values: maps equal with the same keys in any order,
// arrays element by element, numbers by value whatever their kind (3 equals
// 3.0; NaN equals nothing), text exactly. Iterative: any depth is safe.
bool values_equal(const Json& a, const Json& b);

}  // namespace tronvel::json_io
