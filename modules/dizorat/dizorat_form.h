/*
 * Declares a fuel calculator form that holds two groups of number fields, a table and a verdict
 * label, and plugs into the kit by overriding its error, calculation and report hooks. The last
 * inputs and result are kept as members.
 */
#pragma once

#include <tronvel/kit/calculator_form.h>

#include "dizorat_calc.h"

/* Forward declarations are enough, as these types appear here only as pointers. */
class QLabel;
class QTableWidget;

namespace tronvel::kit {
class NumberField;
}

class DizoratForm : public tronvel::kit::CalculatorForm {
    Q_OBJECT

public:
    explicit DizoratForm(QWidget* parent = nullptr);

    QStringList form_errors() const override;
    tronvel::kit::Calculation calculate() override;
    std::optional<tronvel::kit::Report> report() const override;
    QString report_file_stem() const override { return QStringLiteral("dizorat"); }

    /* Returns a reference into the form, so it must not outlive it. */
    const dizorat::Result& result() const { return last_; }

private:
    dizorat::ForecastInput forecast_input() const;
    dizorat::FactInput fact_input() const;
    void show(const dizorat::Result& r);

    tronvel::kit::NumberField* f_distance_;
    tronvel::kit::NumberField* f_consumption_;
    tronvel::kit::NumberField* f_price_;
    tronvel::kit::NumberField* a_liters_;
    tronvel::kit::NumberField* a_distance_;
    tronvel::kit::NumberField* a_price_;

    QTableWidget* table_;
    QLabel* verdict_;

    dizorat::ForecastInput last_forecast_;
    dizorat::FactInput last_fact_;
    dizorat::Result last_;
};
