#include <tronvel/json_map.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/params.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace tronvel::kit {

namespace {

const char* const NOT_RESTORED = "tronvel_not_restored";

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
    if (text && index < 0) index = combo->findText(*text, Qt::MatchExactly);
    if (index < 0) {
        mark_not_restored(combo, stored_text(*v));
        return false;
    }
    combo->setCurrentIndex(index);
    return true;
}

}  // namespace tronvel::kit
