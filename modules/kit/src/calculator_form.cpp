/*
 * Keeps a calculator's number fields reachable as a group, looked up afresh on each call, beside a
 * results area for the window to take.
 */
#include <tronvel/kit/calculator_form.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/params.h>

#include <QVBoxLayout>

namespace tronvel::kit {

CalculatorForm::CalculatorForm(QWidget* parent) : QWidget(parent), results_(new QWidget(this)) {
    results_->setObjectName(QStringLiteral("results_area"));
    results_->hide();  // until the window takes it
}

// Enabled is judged only up to the form, so greying a whole window would not empty the list.
QList<NumberField*> CalculatorForm::active_fields() const {
    QList<NumberField*> out;
    for (NumberField* field : findChildren<NumberField*>())
        if (field->isEnabledTo(const_cast<CalculatorForm*>(this))) out << field;
    return out;
}

void CalculatorForm::reset_fields() {
    for (NumberField* field : findChildren<NumberField*>()) field->reset();
}

void CalculatorForm::restore(const Json& params) {
    restore_fields(this, params);
}

}  // namespace tronvel::kit
