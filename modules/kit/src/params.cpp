#include <tronvel/json_map.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/params.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace tronvel::kit {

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
