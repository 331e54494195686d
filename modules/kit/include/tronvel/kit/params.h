#pragma once

// A form's fields in a record's `params`, and read back. A key that is
// missing or holds a value of another kind leaves the widget as it is (the
// form has been reset to its defaults before), and nothing here throws.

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

// Fields the kit saves and restores by their key. set_key() names the widget
// after its key (its object name); `block` puts the entry in a map of that
// name inside params. A NumberField is saved as json_number() (a whole number
// as an integer), or as a real with NumberKind::real unless its rule takes
// whole numbers only; a checkable
// button as true/false, a line edit as its trimmed text, a combo box as the
// chosen item's data, or else its text.
enum class NumberKind { as_typed, real };
void set_key(QWidget* widget, const char* key, NumberKind kind = NumberKind::as_typed);
void set_key(QWidget* widget, const char* block, const char* key,
             NumberKind kind = NumberKind::as_typed);

// Every keyed field below `form`, in the order the widgets were made, into
// `params` (an entry already there keeps its place). A number field that is
// wrong gives its default.
void write_fields(const QWidget* form, Json& params);
// Every keyed field below `form` from `params`, with the restore_* rules.
void restore_fields(QWidget* form, const Json& params);

}  // namespace tronvel::kit
