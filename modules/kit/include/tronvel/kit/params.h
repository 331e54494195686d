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
class QWidget;

namespace tronvel::kit {

class NumberField;

// Plain reads, by the rules of tronvel/json_map.h that the shell's message
// follows too: a number, or a text holding exactly one finite number
// ("1500"); a whole number (3, 3.0, "3"); any value as a flag; a text.
std::optional<double> read_number(const Json& params, const char* key);
std::optional<long long> read_integer(const Json& params, const char* key);
std::optional<bool> read_flag(const Json& params, const char* key);
std::optional<QString> read_text(const Json& params, const char* key);

// Into widgets; true when the widget was set. A key that is there but holds
// what the widget cannot take (2.5 trips, a text that is no number, a choice the
// list lacks) marks the widget as not restored (see below); a number is
// then shown as stored, so that the field says why it is refused.
bool restore_number(NumberField* field, const Json& params, const char* key);
bool restore_flag(QAbstractButton* box, const Json& params, const char* key);
bool restore_text(QLineEdit* edit, const Json& params, const char* key);
// Selects the item whose data, or else whose text, equals the saved text.
bool restore_choice(QComboBox* combo, const Json& params, const char* key);

// A form's own restore can mark a widget the same way; `stored` is the
// saved value as text. The window names such widgets after a re-open.
void mark_not_restored(QWidget* widget, const QString& stored);
// The saved value of a marked widget; nothing when it is not marked.
std::optional<QString> not_restored(const QWidget* widget);
void clear_not_restored(QWidget* widget);

}  // namespace tronvel::kit
