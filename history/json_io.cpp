// Placeholder: the real reader and writer replace this file.
#include "history/json_io.h"
namespace tronvel::json_io {
ParseResult parse(const char*, size_t) { return {std::nullopt, QStringLiteral("not implemented")}; }
std::string dump(const Json& v, const char*) { return v.dump(2); }
std::string dump_list(const RecordList&, const char*) { return "[]"; }
const char* platform_newline() { return "\n"; }
}
