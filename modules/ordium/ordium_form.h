// The route analysis form: the route's ends, orders, weight, kilometres and
// competition; the density in its level's colour, the recommendation, how
// the figure adds up, and the density map.
#pragma once

#include <tronvel/kit/calculator_form.h>

#include <optional>

#include "ordium/route_score.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace tronvel::kit {
class NumberField;
}

namespace ordium {

class OrdiumForm : public tronvel::kit::CalculatorForm {
    Q_OBJECT

public:
    explicit OrdiumForm(QWidget* parent = nullptr);

    QStringList form_errors() const override;
    tronvel::kit::Calculation calculate() override;
    void reset_fields() override;
    void restore(const tronvel::Json& params) override;
    std::optional<tronvel::kit::Report> report() const override;
    QString report_file_stem() const override { return QStringLiteral("ordium_route"); }

public slots:
    // "📚 Встроенная справка по использованию".
    void show_help();

private:
    void show_base(QComboBox* place, QLabel* base);
    void show_map(const QString& start, const QString& end, const RouteScore* score);
    void refresh_map();
    void show_score(const RouteInput& input, const RouteScore& score, const tronvel::Json& params);
    void fit_window();
    Competition competition() const;

    QComboBox* start_;
    QComboBox* end_;
    QLabel* start_base_;
    QLabel* end_base_;
    tronvel::kit::NumberField* orders_;
    tronvel::kit::NumberField* weight_;
    tronvel::kit::NumberField* distance_;
    QComboBox* competition_;
    QPushButton* help_button_;

    QLabel* placeholder_;
    QLabel* summary_;
    QLabel* density_;
    QLabel* level_;
    QLabel* recommendation_;
    QLabel* breakdown_;
    QLabel* map_;
    QList<QWidget*> result_parts_;

    // The last calculation, for the workbook.
    std::optional<std::pair<RouteInput, RouteScore>> last_;
};

}  // namespace ordium
