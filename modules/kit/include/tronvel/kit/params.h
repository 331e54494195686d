#pragma once

// Reading a saved record's `params` back into a form. A key that is missing
// or holds a value of another kind leaves the widget as it is (the form has
// been reset to its defaults before), and nothing here throws.

#include <tronvel/module_sdk.h>

#include <QString>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLineEdit;

namespace tronvel::kit {

class NumberField;

// Plain reads, by the rules of tronvel/json_map.h that the shell's message
// follows too: a number, or a text holding exactly one finite number
// ("1500"); a whole number (3, 3.0, "3"); any value as a flag; a text.
std::optional<double> read_number(const Json& params, const char* key);
std::optional<long long> read_integer(const Json& params, const char* key);
std::optional<bool> read_flag(const Json& params, const char* key);
std::optional<QString> read_text(const Json& params, const char* key);

// Into widgets; true when the widget was set.
bool restore_number(NumberField* field, const Json& params, const char* key);
bool restore_flag(QAbstractButton* box, const Json& params, const char* key);
bool restore_text(QLineEdit* edit, const Json& params, const char* key);
// Selects the item whose data, or else whose text, equals the saved text.
bool restore_choice(QComboBox* combo, const Json& params, const char* key);

}  // namespace tronvel::kit
