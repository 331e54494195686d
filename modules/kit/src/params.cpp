#include <tronvel/kit/number_field.h>
#include <tronvel/kit/params.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <cmath>

namespace tronvel::kit {

namespace {

const Json* find(const Json& params, const char* key) {
    if (!params.is_object()) return nullptr;
    auto it = params.find(key);
    return it == params.end() ? nullptr : &*it;
}

}  // namespace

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

bool restore_number(NumberField* field, const Json& params, const char* key) {
    if (!field) return false;
    if (field->rule().integer) {
        const auto n = read_integer(params, key);
        if (!n) return false;
        field->set_value(static_cast<double>(*n));
        return true;
    }
    const auto d = read_number(params, key);
    if (!d) return false;
    field->set_value(*d);
    return true;
}

bool restore_flag(QAbstractButton* box, const Json& params, const char* key) {
    const auto flag = read_flag(params, key);
    if (!box || !flag) return false;
    box->setChecked(*flag);
    return true;
}

bool restore_text(QLineEdit* edit, const Json& params, const char* key) {
    const auto text = read_text(params, key);
    if (!edit || !text) return false;
    edit->setText(*text);
    return true;
}

bool restore_choice(QComboBox* combo, const Json& params, const char* key) {
    const auto text = read_text(params, key);
    if (!combo || !text) return false;
    // Items may show more than their key (a density beside a name): the key
    // is the item's data when it has one.
    int index = combo->findData(*text);
    if (index < 0) index = combo->findText(*text, Qt::MatchExactly);
    if (index < 0) return false;
    combo->setCurrentIndex(index);
    return true;
}

}  // namespace tronvel::kit
