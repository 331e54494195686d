/*
 * Declares the form that turns a set of input widgets into a trip calculation and its displayed
 * result. CalculatorForm drives it through the overrides, while input() gathers the widgets into a
 * TripInput and show_result takes such an input together with its TripResult. The last_ members
 * keep the values of a run apart from the live widgets.
 */
#pragma once

#include <tronvel/kit/calculator_form.h>

#include "veltran_calc.h"

// Forward declarations are enough while only pointers are stored; code that touches the widgets
// needs their full headers.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace tronvel::kit {
class NumberField;
}

namespace veltran {

// The fields of a trip and the comparison of the three tariffs. Every input
// widget is named after its `params` key.
class VeltranForm : public tronvel::kit::CalculatorForm {
    Q_OBJECT

public:
    explicit VeltranForm(QWidget* parent = nullptr);

    QStringList form_errors() const override;
    tronvel::kit::Calculation calculate() override;
    void reset_fields() override;
    void restore(const tronvel::Json& params) override;
    // An empty optional means there is no report, so test it before use.
    std::optional<tronvel::kit::Report> report() const override;
    QString report_file_stem() const override { return QStringLiteral("veltran"); }

    // What the fields hold now; a field that is off or wrong gives its default.
    TripInput input() const;

private:
    void build_results();
    void show_result(const TripInput& in, const TripResult& r);
    void material_chosen();
    void unit_changed();

    // The widget pointers have no initialiser: the constructor has to set each before a method
    // reads it.
    QLineEdit* point_a_;
    QLineEdit* point_b_;
    tronvel::kit::NumberField* distance_ab_;
    QCheckBox* with_base_;
    tronvel::kit::NumberField* base_a_;
    tronvel::kit::NumberField* b_base_;
    tronvel::kit::NumberField* b_a_;
    tronvel::kit::NumberField* trip_count_;
    QLineEdit* cargo_;
    QComboBox* material_;
    QComboBox* unit_;
    QLabel* volume_label_;
    tronvel::kit::NumberField* volume_;
    tronvel::kit::NumberField* density_;
    tronvel::kit::NumberField* fuel_rate_;
    tronvel::kit::NumberField* fuel_price_;
    // Indexed by tariff, from 0 to TARIFF_COUNT - 1.
    QCheckBox* tariff_on_[TARIFF_COUNT];
    tronvel::kit::NumberField* rate_ton_;
    tronvel::kit::NumberField* rate_tkm_;
    tronvel::kit::NumberField* hours_;
    tronvel::kit::NumberField* rate_hourly_;
    tronvel::kit::NumberField* driver_percent_;
    tronvel::kit::NumberField* driver_fixed_;
    tronvel::kit::NumberField* days_;
    tronvel::kit::NumberField* daily_rate_;

    QLabel* best_banner_;
    QLabel* price_line_;
    QLabel* summary_;
    QTableWidget* table_;

    bool calculated_ = false;
    // Held by value, so later edits in the widgets don't alter them.
    TripInput last_input_;
    TripResult last_result_;
    QString last_route_;
    QString last_cargo_;
};

}  // namespace veltran
