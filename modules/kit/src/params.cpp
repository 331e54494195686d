/*
 * Moves values between a form's widgets and a JSON record. set_key() tags a widget with a key and
 * an optional block; write_fields() and restore_fields() then collect the tagged widgets through
 * keyed_fields() and handle them by widget type. A stored value that a number, text or choice
 * widget cannot take is kept on that widget as a "not restored" mark, for not_restored() to return
 * until clear_not_restored() removes it.
 */
#include <tronvel/json_map.h>
#include <tronvel/kit/json_number.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/params.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>
#include <string>

namespace tronvel::kit {

namespace {

const char* const NOT_RESTORED = "tronvel_not_restored";
const char* const KEY = "tronvel_key";
const char* const BLOCK = "tronvel_key_block";
const char* const REAL = "tronvel_key_real";

// A string is given bare, without JSON quotes; other values as compact JSON. Bytes that are not
// UTF-8 are replaced, since dump() throws on them by default.
QString stored_text(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string&>());
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

void mark_not_restored(QWidget* widget, const QString& stored) {
    if (widget) widget->setProperty(NOT_RESTORED, stored);
}

std::optional<QString> not_restored(const QWidget* widget) {
    const QVariant v = widget ? widget->property(NOT_RESTORED) : QVariant();
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

void clear_not_restored(QWidget* widget) {
    // An invalid QVariant removes the dynamic property, so not_restored() returns nullopt again;
    // an empty string would still count as a mark.
    if (widget) widget->setProperty(NOT_RESTORED, QVariant());
}

// The reads every reader of a record shares (tronvel/json_map.h).
std::optional<double> read_number(const Json& params, const char* key) {
    return json_map::number(params, key);
}

std::optional<long long> read_integer(const Json& params, const char* key) {
    return json_map::integer(params, key);
}

std::optional<bool> read_flag(const Json& params, const char* key) {
    // Read as the shell's message reads a flag, so that the form shows what
    // the message counts.
    return json_map::flag(params, key);
}

std::optional<QString> read_text(const Json& params, const char* key) {
    return json_map::text(params, key);
}

// A key holding null says nothing, as a missing one.
const Json* given(const Json& params, const char* key) {
    const Json* v = json_map::find(params, key);
    return v && !v->is_null() ? v : nullptr;
}

// A missing or null key leaves the field alone, an unreadable value leaves it and marks it, and a
// value the rule refuses is shown and marked. All three return false.
bool restore_number(NumberField* field, const Json& params, const char* key) {
    const Json* v = given(params, key);
    if (!field || !v) return false;
    const auto d = read_number(params, key);
    if (!d) {
        mark_not_restored(field, stored_text(*v));
        return false;
    }
    // Shown as stored even when the field refuses it (2.5 trips): the field
    // then says why, and nothing is worked out from a number it never took.
    field->set_value(*d);
    if (!field->is_valid()) {
        mark_not_restored(field, stored_text(*v));
        return false;
    }
    return true;
}

bool restore_flag(QAbstractButton* box, const Json& params, const char* key) {
    const auto flag = read_flag(params, key);
    if (!box || !flag) return false;
    box->setChecked(*flag);
    return true;
}

bool restore_text(QLineEdit* edit, const Json& params, const char* key) {
    const Json* v = given(params, key);
    if (!edit || !v) return false;
    const auto text = read_text(params, key);
    if (!text) {
        mark_not_restored(edit, stored_text(*v));
        return false;
    }
    edit->setText(*text);
    return true;
}

bool restore_choice(QComboBox* combo, const Json& params, const char* key) {
    const Json* v = given(params, key);
    if (!combo || !v) return false;
    const auto text = read_text(params, key);
    // Items may show more than their key (a density beside a name): the key
    // is the item's data when it has one.
    int index = text ? combo->findData(*text) : -1;
    // An item without data of its own is stored by its shown text, which findData() does not
    // match.
    if (text && index < 0) index = combo->findText(*text, Qt::MatchExactly);
    if (index < 0) {
        mark_not_restored(combo, stored_text(*v));
        return false;
    }
    combo->setCurrentIndex(index);
    return true;
}

void set_key(QWidget* widget, const char* key, NumberKind kind) {
    set_key(widget, "", key, kind);
}

// With block "a" and key "b" the object name is "a/b"; without a block it is just "b". The
// properties, not this name, are what keyed_fields() reads.
void set_key(QWidget* widget, const char* block, const char* key, NumberKind kind) {
    if (!widget) return;
    const QString b = QString::fromUtf8(block);
    const QString k = QString::fromUtf8(key);
    // Keys repeat across blocks (a forecast's distance and a fact's).
    widget->setObjectName(b.isEmpty() ? k : b + QLatin1Char('/') + k);
    widget->setProperty(KEY, k);
    widget->setProperty(BLOCK, b);
    widget->setProperty(REAL, kind == NumberKind::real);
}

namespace {

struct Keyed {
    QWidget* widget;
    std::string block;
    std::string key;
    bool real;
};

QList<Keyed> keyed_fields(const QWidget* form) {
    QList<Keyed> out;
    if (!form) return out;
    // The search goes through nested children too, so containers between the form and its fields
    // need no key.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const QVariant key = w->property(KEY);
        if (!key.isValid()) continue;
        out.push_back({w, w->property(BLOCK).toString().toStdString(), key.toString().toStdString(),
                       w->property(REAL).toBool()});
    }
    return out;
}

Json field_value(const Keyed& f) {
    // NumberField has to be tried before QLineEdit, its base class, or its number would be stored
    // as text; restore_fields() keeps the same order.
    if (auto* number = qobject_cast<NumberField*>(f.widget)) {
        // A field whose text is refused is stored as its default value.
        const double v = number->value().value_or(number->default_value());
        // A field of the real kind stores 25 as the floating-point 25.0; the others, and those
        // with an integer rule, go through json_number().
        return f.real && !number->rule().integer ? Json(v) : json_number(v);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(f.widget))
        return edit->text().trimmed().toStdString();
    if (auto* box = qobject_cast<QAbstractButton*>(f.widget)) return box->isChecked();
    if (auto* combo = qobject_cast<QComboBox*>(f.widget)) {
        // The data, when there is some, is the key restore_choice() looks up first.
        const QVariant data = combo->currentData();
        return (data.isValid() ? data.toString() : combo->currentText()).toStdString();
    }
    return nullptr;
}

}  // namespace

void write_fields(const QWidget* form, Json& params) {
    // Keys that the form does not own stay in params; a value that is no map is replaced by an
    // empty one.
    if (!params.is_object()) params = Json::object();
    for (const Keyed& f : keyed_fields(form)) {
        Json* into = &params;
        if (!f.block.empty()) {
            into = &params[f.block];
            // operator[] creates a missing block as null; that, or a value of another type, must
            // become a map before a key can be set in it.
            if (!into->is_object()) *into = Json::object();
        }
        (*into)[f.key] = field_value(f);
    }
}

void restore_fields(QWidget* form, const Json& params) {
    // Declared outside the loop because from may point to it; fields of a missing block find no
    // key here and stay as they are.
    const Json none = Json::object();
    for (const Keyed& f : keyed_fields(form)) {
        const Json* from = &params;
        if (!f.block.empty()) {
            // A block that is missing or not a map holds nothing.
            const Json* block = json_map::map(params, f.block.c_str());
            from = block ? block : &none;
        }
        const char* key = f.key.c_str();
        if (auto* number = qobject_cast<NumberField*>(f.widget))
            restore_number(number, *from, key);
        else if (auto* edit = qobject_cast<QLineEdit*>(f.widget))
            restore_text(edit, *from, key);
        else if (auto* box = qobject_cast<QAbstractButton*>(f.widget))
            restore_flag(box, *from, key);
        else if (auto* combo = qobject_cast<QComboBox*>(f.widget))
            restore_choice(combo, *from, key);
    }
}

}  // namespace tronvel::kit
