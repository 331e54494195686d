#pragma once

// The two lists that the crash test's child saves in turn: a short one and
// one long enough that a kill often lands in the middle of writing it.
#include <tronvel/module_sdk.h>

#include <string>

namespace save_crash {

inline tronvel::RecordList make_list(int count, const std::string& tag) {
    tronvel::RecordList list;
    for (int i = 0; i < count; ++i) {
        list.push_back(tronvel::make_record({
            {"id", std::to_string(20260314153005LL + i)},
            {"date", "14.03.2026 15:30"},
            {"module", "🚛 Вельтран"},
            {"description", tag + " рейс № " + std::to_string(i)},
            {"result", "Итого: 12 345.5 ₽"},
            {"params", {{"distance", 700.0 + i}, {"trips", i}, {"note", "«груз» \"хрупкий\"\n"}}},
            {"favorite", true},
        }));
    }
    return list;
}

inline tronvel::RecordList short_list() {
    return make_list(5, "короткий");
}
inline tronvel::RecordList long_list() {
    return make_list(8000, "длинный");
}

}  // namespace save_crash
