/*
 * A line edit that judges its own text against a NumberRule. Typing and set_value() reach
 * recheck() through textChanged, set_rule() calls it directly; it stores the outcome in check_,
 * repaints the frame, sets the tooltip and emits checked(). value() then merely reads check_.
 */
#include <tronvel/kit/number_field.h>

namespace tronvel::kit {

namespace {

// Both frames take the same room, so that marking a field moves nothing.
const char* const NORMAL_STYLE =
    "QLineEdit { border: 1px solid #a0a0a0; padding: 1px; border-radius: 3px; "
    "background: white; }"
    "QLineEdit:focus { border-color: #1976D2; }"
    "QLineEdit:disabled { background: #f0f0f0; color: #888; }";
const char* const WRONG_STYLE =
    "QLineEdit { border: 2px solid #dc3545; padding: 0px; border-radius: 3px; "
    "background: #fff5f5; }";

QString capitalised(const QString& text) {
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1);
}

}  // namespace

NumberField::NumberField(const QString& name, const NumberRule& rule, double default_value,
                         QWidget* parent)
    : QLineEdit(parent), name_(name), rule_(rule), default_value_(default_value) {
    connect(this, &QLineEdit::textChanged, this, [this] { recheck(); });
    setText(field_text(default_value_));
    // setText() emits no textChanged when the text stays empty, as for a default that is not
    // finite, and check_ still has to be filled.
    recheck();
}

std::optional<double> NumberField::value() const {
    if (!check_.ok) return std::nullopt;
    return check_.value;
}

void NumberField::set_value(double value) {
    // field_text() rounds to at most 10 decimals, so value() may differ slightly from what was
    // set.
    setText(field_text(value));
}

void NumberField::set_rule(const NumberRule& rule) {
    rule_ = rule;
    recheck();
}

void NumberField::recheck() {
    check_ = check_number(text(), rule_);
    if (check_.ok) {
        setStyleSheet(QString::fromLatin1(NORMAL_STYLE));
        setToolTip(QString());
    } else {
        setStyleSheet(QString::fromLatin1(WRONG_STYLE));
        setToolTip(QStringLiteral("❌ ") + capitalised(check_.error));
    }
    emit checked(check_.ok);
}

}  // namespace tronvel::kit
