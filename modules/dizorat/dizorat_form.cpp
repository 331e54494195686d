#include "dizorat_form.h"

#include <tronvel/kit/json_number.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/number_text.h>
#include <tronvel/kit/params.h>
#include <tronvel/kit/ranges.h>
#include <tronvel/kit/table_height.h>
#include <tronvel/known_names.h>

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

using tronvel::kit::format_fixed;
using tronvel::kit::format_money;
using tronvel::kit::NumberField;
using tronvel::kit::NumberRule;
namespace range = tronvel::kit::range;

namespace {

namespace dk = tronvel::keys::dizorat;

const QColor kOverColour(QStringLiteral("#C41E3A"));
const QColor kSavingColour(QStringLiteral("#2e7d32"));

// "+5.2", "-10.0", "0.0": a deviation always says which way it goes.
QString signed_text(double value, int decimals, bool money) {
    const QString digits =
        money ? format_money(std::fabs(value)) : format_fixed(std::fabs(value), decimals);
    const bool zero = digits == (money ? format_money(0) : format_fixed(0, decimals));
    if (zero) return digits;
    return (value > 0 ? QStringLiteral("+") : QStringLiteral("−")) + digits;
}

}  // namespace

DizoratForm::DizoratForm(QWidget* parent) : CalculatorForm(parent) {
    // Forecast above fact keeps the form narrow and the comparison wide.
    auto* row = new QVBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto block = [this, row](const QString& title) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        row->addWidget(box);
        return form;
    };
    // Each field is saved under its key inside its block's map.
    auto field = [this](QFormLayout* form, const char* block, const char* key, const QString& label,
                        const QString& name, NumberRule rule, double value) {
        auto* f = new NumberField(name, rule, value, this);
        f->setAccessibleName(name);
        tronvel::kit::set_key(f, block, key);
        form->addRow(label, f);
        return f;
    };
    QFormLayout* forecast = block(QStringLiteral("🔮 Прогноз по норме"));
    f_distance_ = field(forecast, dk::forecast, dk::distance, QStringLiteral("📏 Расстояние, км:"),
                        QStringLiteral("Расстояние (прогноз)"), range::distance(), 100);
    f_consumption_ = field(forecast, dk::forecast, dk::consumption,
                           QStringLiteral("🛢️ Норма, л/100 км:"),
                           QStringLiteral("Норма расхода"), range::consumption(), 30);
    f_price_ = field(forecast, dk::forecast, dk::price, QStringLiteral("💵 Цена, ₽/л:"),
                     QStringLiteral("Цена (прогноз)"), range::fuel_price(), 62);

    QFormLayout* fact = block(QStringLiteral("📊 Факт по чекам"));
    a_liters_ = field(fact, dk::fact, dk::liters, QStringLiteral("⛽ Израсходовано, л:"),
                      QStringLiteral("Израсходовано"), range::litres(), 35.2);
    a_distance_ = field(fact, dk::fact, dk::distance, QStringLiteral("📏 Пробег, км:"),
                        QStringLiteral("Пробег (факт)"), range::distance(), 100);
    NumberRule optional_price = range::fuel_price();
    optional_price.optional = true;
    a_price_ = field(fact, dk::fact, dk::price, QStringLiteral("💵 Цена, ₽/л:"),
                     QStringLiteral("Цена (факт)"), optional_price, 62);
    auto* hint = new QLabel(QStringLiteral("Цена 0 или пусто — неизвестна"), this);
    hint->setStyleSheet(QStringLiteral("color: #666; font-size: 9pt;"));
    fact->addRow(hint);

    auto* out = new QVBoxLayout(results());
    table_ = tronvel::kit::results_table(3,
                                         {QStringLiteral("Показатель"), QStringLiteral("Прогноз"),
                                          QStringLiteral("Факт"), QStringLiteral("Отклонение")},
                                         QStringLiteral("Прогноз и факт"), results());
    const QStringList names{QStringLiteral("Расход"), QStringLiteral("Топливо"),
                            QStringLiteral("Стоимость")};
    for (int r = 0; r < names.size(); ++r) table_->setItem(r, 0, new QTableWidgetItem(names[r]));
    tronvel::kit::fit_table_height(table_);
    out->addWidget(table_);
    verdict_ = new QLabel(QStringLiteral("Результат появится после расчёта"), results());
    verdict_->setObjectName(QStringLiteral("dizorat_verdict"));
    verdict_->setWordWrap(true);
    verdict_->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; padding: 8px;"));
    out->addWidget(verdict_);
    out->addStretch();
}

dizorat::ForecastInput DizoratForm::forecast_input() const {
    return {f_distance_->value().value_or(0), f_consumption_->value().value_or(0),
            f_price_->value().value_or(0)};
}

dizorat::FactInput DizoratForm::fact_input() const {
    return {a_liters_->value().value_or(0), a_distance_->value().value_or(0),
            a_price_->value().value_or(0)};
}

QStringList DizoratForm::form_errors() const {
    // A wrong field speaks for itself; the form's own checks need sound numbers.
    for (const tronvel::kit::NumberField* f : active_fields())
        if (!f->is_valid()) return {};
    const dizorat::Result r = dizorat::calculate(forecast_input(), fact_input());
    if (!r.ok) return {r.error};
    return {};
}

tronvel::kit::Calculation DizoratForm::calculate() {
    last_forecast_ = forecast_input();
    last_fact_ = fact_input();
    last_ = dizorat::calculate(last_forecast_, last_fact_);
    show(last_);
    tronvel::kit::Calculation calc;
    if (!last_.ok) return calc;

    using tronvel::kit::json_number;
    const dizorat::Deviation& d = last_.deviation;
    const QString verdict = dizorat::verdict_text(d.verdict);
    calc.description = QStringLiteral("Прогноз %1 л на %2 км, факт %3 л на %4 км")
                           .arg(format_fixed(last_.forecast.liters, 1),
                                QString::fromStdString(json_number(last_forecast_.distance).dump()),
                                QString::fromStdString(json_number(last_fact_.liters).dump()),
                                QString::fromStdString(json_number(last_fact_.distance).dump()));
    calc.result =
        d.verdict == dizorat::Verdict::Norm
            ? QStringLiteral("В норме")
            : QStringLiteral("%1 л, %2 ₽ (%3)")
                  .arg(signed_text(d.liters, 1, false), signed_text(d.money, 2, true), verdict);
    tronvel::Json& p = calc.params;
    tronvel::kit::write_fields(this, p);
    p[dk::forecast][dk::liters] = last_.forecast.liters;
    p[dk::forecast][dk::cost] = last_.forecast.cost;
    p[dk::fact][dk::actual_consumption] = last_.fact.actual_consumption;
    p[dk::fact][dk::cost] = last_.fact.cost;
    p["deviation"] = {{"consumption", d.consumption},
                      {"liters", d.liters},
                      {"money", d.money},
                      {"verdict", verdict.toStdString()}};
    return calc;
}

void DizoratForm::show(const dizorat::Result& r) {
    auto set = [this](int row, int col, const QString& text, const QColor& colour = QColor()) {
        auto* item = new QTableWidgetItem(text);
        if (colour.isValid()) item->setForeground(colour);
        if (col > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(row, col, item);
    };
    if (!r.ok) {
        verdict_->setText(QStringLiteral("❌ ") + r.error);
        verdict_->setStyleSheet(
            QStringLiteral("font-size: 14pt; font-weight: bold; padding: 8px; color: #C41E3A;"));
        return;
    }
    const dizorat::Deviation& d = r.deviation;
    const QColor colour = d.verdict == dizorat::Verdict::Overspend ? kOverColour
                          : d.verdict == dizorat::Verdict::Saving
                              ? kSavingColour
                              : QColor(QStringLiteral("#1a2a3a"));
    const QString verdict = dizorat::verdict_text(d.verdict);
    set(0, 1, format_fixed(last_forecast_.consumption, 1) + QStringLiteral(" л/100км"));
    set(0, 2, format_fixed(r.fact.actual_consumption, 1) + QStringLiteral(" л/100км"));
    set(0, 3, signed_text(d.consumption, 1, false) + QStringLiteral(" л/100км"), colour);
    // Litres: the norm for the distance actually driven beside what was used.
    set(1, 1, format_fixed(r.forecast.liters, 1) + QStringLiteral(" л"));
    set(1, 2, format_fixed(last_fact_.liters, 1) + QStringLiteral(" л"));
    set(1, 3,
        signed_text(d.liters, 1, false) + QStringLiteral(" л (") + verdict + QStringLiteral(")"),
        colour);
    set(2, 1, format_money(r.forecast.cost) + QStringLiteral(" ₽"));
    set(2, 2,
        last_fact_.price > 0 ? format_money(r.fact.cost) + QStringLiteral(" ₽")
                             : QStringLiteral("цена неизвестна"));
    set(2, 3, signed_text(d.money, 2, true) + QStringLiteral(" ₽"), colour);
    tronvel::kit::fit_table_height(table_);
    tronvel::kit::fit_table_width(table_);

    QString text;
    if (d.verdict == dizorat::Verdict::Norm) {
        text = QStringLiteral("✅ Расход в норме");
    } else {
        text = QStringLiteral("%1 %2: %3 л/100км, %4 л, %5 ₽")
                   .arg(d.verdict == dizorat::Verdict::Overspend ? QStringLiteral("🔴")
                                                                 : QStringLiteral("🟢"),
                        d.verdict == dizorat::Verdict::Overspend ? QStringLiteral("Перерасход")
                                                                 : QStringLiteral("Экономия"),
                        signed_text(d.consumption, 1, false), signed_text(d.liters, 1, false),
                        signed_text(d.money, 2, true));
        if (last_fact_.price <= 0) text += QStringLiteral(" (по цене прогноза)");
    }
    verdict_->setText(text);
    verdict_->setStyleSheet(
        QStringLiteral("font-size: 14pt; font-weight: bold; padding: 8px; color: %1;")
            .arg(colour.name()));
}

std::optional<tronvel::kit::Report> DizoratForm::report() const {
    if (!last_.ok) return std::nullopt;
    const dizorat::Deviation& d = last_.deviation;
    tronvel::kit::Report r;
    r.title = QString::fromUtf8(tronvel::names::dizorat) + QStringLiteral(" — прогноз и факт");
    r.inputs = {{QStringLiteral("Прогноз: расстояние, км"), last_forecast_.distance},
                {QStringLiteral("Прогноз: норма, л/100 км"), last_forecast_.consumption},
                {QStringLiteral("Прогноз: цена, ₽/л"), last_forecast_.price},
                {QStringLiteral("Факт: израсходовано, л"), last_fact_.liters},
                {QStringLiteral("Факт: пробег, км"), last_fact_.distance},
                {QStringLiteral("Факт: цена, ₽/л"),
                 last_fact_.price > 0 ? tronvel::kit::ReportValue(last_fact_.price)
                                      : tronvel::kit::ReportValue("неизвестна")}};
    r.columns = QStringList{QStringLiteral("Показатель"), QStringLiteral("Прогноз"),
                            QStringLiteral("Факт"), QStringLiteral("Отклонение")};
    r.column_formats = QStringList{QString(), QStringLiteral("0.0"), QStringLiteral("0.0"),
                                   QStringLiteral("+0.0;-0.0;0.0")};
    r.rows = {{QStringLiteral("Расход, л/100 км"), last_forecast_.consumption,
               last_.fact.actual_consumption, d.consumption},
              {QStringLiteral("Топливо, л"), last_.forecast.liters, last_fact_.liters, d.liters},
              {QStringLiteral("Стоимость, ₽"), last_.forecast.cost,
               last_fact_.price > 0 ? tronvel::kit::ReportValue(last_.fact.cost)
                                    : tronvel::kit::ReportValue("—"),
               d.money}};
    if (d.verdict == dizorat::Verdict::Overspend) r.worst_row = 2;
    if (d.verdict == dizorat::Verdict::Saving) r.best_row = 2;
    r.note = d.verdict == dizorat::Verdict::Norm
                 ? QStringLiteral("Расход в норме")
                 : QStringLiteral("Итог: ") + dizorat::verdict_text(d.verdict);
    return r;
}
