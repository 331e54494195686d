// libFuzzer target: the JSON reader on arbitrary bytes. Whatever it accepts
// must be writable, and what is written must read back to the same text.
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "store/json_io.h"

namespace json_io = tronvel::json_io;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const json_io::ParseResult first = json_io::parse(reinterpret_cast<const char*>(data), size);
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
