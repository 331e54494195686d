/*
 * Declares the form that compares four tariffs for one haul. The fields feed input(), calculate()
 * turns that into last_ and shows it, and report() and comparison() read what was kept.
 */
#pragma once

#include <tronvel/kit/calculator_form.h>

#include "tarisvel_calc.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class TariffChart;

namespace tronvel::kit {
class NumberField;
}

class TarisvelForm : public tronvel::kit::CalculatorForm {
    Q_OBJECT

public:
    explicit TarisvelForm(QWidget* parent = nullptr);

    QStringList form_errors() const override;
    tronvel::kit::Calculation calculate() override;
    void reset_fields() override;
    void restore(const tronvel::Json& params) override;
    std::optional<tronvel::kit::Report> report() const override;
    QString report_file_stem() const override { return QStringLiteral("tarisvel"); }

    const tarisvel::Comparison& comparison() const { return last_; }

private:
    tarisvel::Input input() const;
    /* Hides QWidget::show() within this class; to show the widget itself, call it through a base
       class. */
    void show(const tarisvel::Comparison& comparison);

    QLineEdit* point_a_;
    QLineEdit* point_b_;
    tronvel::kit::NumberField* weight_;
    tronvel::kit::NumberField* distance_;
    tronvel::kit::NumberField* hours_;
    tronvel::kit::NumberField* rate_ton_;
    tronvel::kit::NumberField* rate_tkm_;
    tronvel::kit::NumberField* rate_hourly_;
    tronvel::kit::NumberField* rate_km_;

    QTableWidget* table_;
    TariffChart* chart_;
    QLabel* recommendation_;

    tarisvel::Input last_input_;
    tarisvel::Comparison last_;
    /* Turned on by the first calculate(); until then report() returns nullopt. */
    bool calculated_ = false;
};
