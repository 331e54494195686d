#pragma once

// Calculation records: shared JSON maps (see tronvel/module_sdk.h).
#include <tronvel/module_sdk.h>

#include <QString>

namespace tronvel {

// The text of a record's key when it is a string, else `fallback`.
inline QString text_of(const Json& record, const char* key, const QString& fallback = {}) {
    if (!record.is_object()) return fallback;
    auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return fallback;
    return QString::fromStdString(it->get_ref<const std::string&>());
}

}  // namespace tronvel
