#pragma once

#include "history/record.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

namespace tronvel::json_io {

// Deeper nesting than this is refused as a parse error, so that nothing
// after the reader has to recurse that deep.
inline constexpr int MAX_DEPTH = 1000;

struct ParseResult {
    std::optional<Json> value;  // empty on failure
    QString error;              // why it failed, for the log
};

// Reads one JSON document. A number without point or exponent becomes an
// integer, any other a real; NaN, Infinity and -Infinity are accepted; bytes
// that are not UTF-8 are an error.
ParseResult parse(const char* data, size_t size);
inline ParseResult parse(const QByteArray& bytes) {
    return parse(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Writes `value` exactly as python3's json.dumps(value, ensure_ascii=False,
// indent=2) does, with `newline` as the line end. Throws std::runtime_error
// for what JSON cannot hold (a string that is not UTF-8).
std::string dump(const Json& value, const char* newline = "\n");

// Writes a list of records as one JSON array, in the same form.
std::string dump_list(const RecordList& list, const char* newline = "\n");

// The platform's text line end: CR LF on Windows.
const char* platform_newline();

}  // namespace tronvel::json_io
