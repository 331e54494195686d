// libFuzzer target: the JSON reader on arbitrary bytes. Whatever it accepts
// must be writable, and what is written must read back to the same text.
// The list reader, in pieces as small as the first byte says, must read
// nothing or the very elements the whole reader reads.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "store/json_io.h"

namespace json_io = tronvel::json_io;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const json_io::ParseResult first = json_io::parse(reinterpret_cast<const char*>(data), size);
    const auto list = json_io::read_list(
        [&](qint64 at, char* into, qint64 want) -> qint64 {
            const qint64 n = std::max<qint64>(0, std::min<qint64>(want, qint64(size) - at));
            if (n) std::memcpy(into, data + at, size_t(n));
            return n;
        },
        1 + (size ? data[0] % 64 : 0));
    if (list) {
        if (!first.value || !first.value->is_array() || first.value->size() != list->size())
            __builtin_trap();
        for (size_t i = 0; i < list->size(); ++i)
            if (json_io::dump(*(*list)[i]) != json_io::dump((*first.value)[i])) __builtin_trap();
    }
    if (!first.value) {
        if (first.error.isEmpty()) __builtin_trap();
        return 0;
    }
    std::string text;
    try {
        text = json_io::dump(*first.value);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "accepted but not writable: %s\n", e.what());
        __builtin_trap();
    }
    const json_io::ParseResult second = json_io::parse(text.data(), text.size());
    if (!second.value || json_io::dump(*second.value) != text) __builtin_trap();
    return 0;
}
