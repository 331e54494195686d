#include <tronvel/kit/number_field.h>
#include <tronvel/kit/params.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace tronvel::kit {

namespace {

const Json* find(const Json& params, const char* key) {
    if (!params.is_object()) return nullptr;
    auto it = params.find(key);
    return it == params.end() ? nullptr : &*it;
}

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

std::optional<double> read_number(const Json& params, const char* key) {
    const Json* v = find(params, key);
    if (!v || !v->is_number()) return std::nullopt;
    const double d = v->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<long long> read_integer(const Json& params, const char* key) {
    const Json* v = find(params, key);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) {
        if (v->is_number_unsigned() && v->get<unsigned long long>() > 9007199254740992ULL)
            return std::nullopt;
        return v->get<long long>();
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 9007199254740992.0)
            return static_cast<long long>(d);
    }
    return std::nullopt;
}

std::optional<bool> read_flag(const Json& params, const char* key) {
    const Json* v = find(params, key);
    if (!v) return std::nullopt;
    // Read as the shell's message reads a flag, so that the form shows what
    // the message counts.
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0.0;
    if (v->is_string()) return !v->get_ref<const std::string&>().empty();
    if (v->is_array() || v->is_object()) return !v->empty();
    return false;  // null
}

std::optional<QString> read_text(const Json& params, const char* key) {
    const Json* v = find(params, key);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get_ref<const std::string&>());
}

// A key holding null says nothing, as a missing one.
const Json* given(const Json& params, const char* key) {
    const Json* v = find(params, key);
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
