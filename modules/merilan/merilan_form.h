#pragma once

#include <tronvel/kit/calculator_form.h>

#include <memory>

#include "conversion_log.h"
#include "merilan_calc.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tronvel::kit {
class NumberField;
}

class MerilanForm : public tronvel::kit::CalculatorForm {
    Q_OBJECT

public:
    // `log_path` is where the last ten conversions are kept; empty: nowhere.
    explicit MerilanForm(const QString& log_path, QWidget* parent = nullptr);

    QStringList form_errors() const override;
    tronvel::kit::Calculation calculate() override;
    // Only what the user converts goes to the local history, not re-opened ones.
    void calculated_by_user(const tronvel::kit::Calculation& calculation) override;
    void reset_fields() override;
    void restore(const tronvel::Json& params) override;
    QString report_file_stem() const override { return QStringLiteral("merilan"); }
    std::optional<tronvel::kit::Report> report() const override;

    const ConversionLog& log() const { return log_; }

public slots:
    // "📋 Копировать результат"
    void copy_result();

private:
    merilan::Direction direction() const;
    QString material_name() const;
    double amount() const;
    void material_changed();
    void direction_changed();
    void show_log();

    QComboBox* material_;
    QLineEdit* own_material_;
    QLabel* own_material_label_;
    tronvel::kit::NumberField* density_;
    QRadioButton* to_mass_;
    QRadioButton* to_volume_;
    QLabel* amount_label_;
    // One field per direction, so that each speaks of what it holds; the
    // other is hidden and disabled, and does not count.
    tronvel::kit::NumberField* volume_;
    tronvel::kit::NumberField* mass_;
    QLabel* result_label_;
    QLabel* copied_label_;
    QListWidget* log_list_;
    QPushButton* copy_button_;

    ConversionLog log_;
    QString result_text_;
    merilan::Result last_;
    QString last_material_;
    merilan::Direction last_direction_ = merilan::Direction::VolumeToMass;
    double last_density_ = 0.0;
};
