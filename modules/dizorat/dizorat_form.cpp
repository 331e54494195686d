/*
 * Shows two blocks of number fields, planned and actual, and presents their comparison as a table,
 * a coloured verdict, a saved calculation and a report. calculate() reads the fields, keeps the
 * inputs and the result as members, and passes the result to show(). report() works from those
 * kept members and not from the fields, so it describes the last calculation even if the fields
 * have been edited since. The comparison figures arrive already rounded, which keeps table, record
 * and report in agreement.
 */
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

// Red marks an overspend and green a saving; the norm gets a neutral colour, chosen in show().
const QColor kOverColour(QStringLiteral("#C41E3A"));
const QColor kSavingColour(QStringLiteral("#2e7d32"));

// "+5.2", "-10.0", "0.0": a deviation always says which way it goes.
QString signed_text(double value, int decimals, bool money) {
    // Formats the magnitude alone, so that the sign can be put in front as a typographic minus
    // instead of a hyphen.
    const QString digits =
        money ? format_money(std::fabs(value)) : format_fixed(std::fabs(value), decimals);
    // Zero is judged by the printed digits, not by the value: -0.04 at one decimal prints as "0.0"
    // and must not become "−0.0".
    const bool zero = digits == (money ? format_money(0) : format_fixed(0, decimals));
    if (zero) return digits;
    return (value > 0 ? QStringLiteral("+") : QStringLiteral("−")) + digits;
}

// The column the deviation is taken from: the norm for the distance driven.
QString norm_header(double distance) {
    // Shared by the table and the report, so that both name the distance in the same words.
    return QStringLiteral("Норма на %1 км").arg(tronvel::kit::field_text(distance));
}

// The unit is decoded as UTF-8 because callers pass Cyrillic literals, which a Latin-1 conversion
// would garble.
QString unit_text(double value, int decimals, const char* unit) {
    return format_fixed(value, decimals) + QString::fromUtf8(unit);
}

QString money_text(double value) {
    return format_money(value) + QStringLiteral(" ₽");
}

}  // namespace

// Builds the inputs and an empty results table; no figures appear until calculate() runs. The
// starting values make a complete example: 35.2 l over 100 km against a norm of 30.
DizoratForm::DizoratForm(QWidget* parent) : CalculatorForm(parent) {
    // Forecast above fact keeps the form narrow and the comparison wide.
    auto* row = new QVBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Adds a titled group to the column and returns its form layout, which the `field` lambda then
    // fills row by row.
    auto block = [this, row](const QString& title) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        row->addWidget(box);
        return form;
    };
    // Each field is saved under its key inside its block's map.
    auto field = [this](QFormLayout* form, const char* block_key, const char* key,
                        const QString& label, const QString& name, NumberRule rule, double value) {
        // The name and the row label differ on purpose: "distance" and "price" occur in both
        // blocks, and the name says which one is meant, for assistive tools as well.
        auto* f = new NumberField(name, rule, value, this);
        f->setAccessibleName(name);
        // The block key keeps the two distances and the two prices apart, since they share the
        // same inner key.
        tronvel::kit::set_key(f, block_key, key);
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
    // A copy of the rule is loosened, so only the actual price may be left empty; the planned
    // price stays required because it stands in for an unknown one.
    NumberRule optional_price = range::fuel_price();
    optional_price.optional = true;
    a_price_ = field(fact, dk::fact, dk::price, QStringLiteral("💵 Цена, ₽/л:"),
                     QStringLiteral("Цена (факт)"), optional_price, 62);
    auto* hint = new QLabel(QStringLiteral("Цена 0 или пусто — неизвестна"), this);
    hint->setStyleSheet(QStringLiteral("color: #666; font-size: 9pt;"));
    fact->addRow(hint);

    auto* out = new QVBoxLayout(results());
    // The norm column starts with a distance of 0 as a placeholder, and show() puts the driven
    // distance in its header after each successful calculation.
    table_ = tronvel::kit::results_table(
        3,
        {QStringLiteral("Показатель"), QStringLiteral("Прогноз"), norm_header(0),
         QStringLiteral("Факт"), QStringLiteral("Отклонение")},
        QStringLiteral("Прогноз и факт"), results());
    const QStringList names{QStringLiteral("Расход"), QStringLiteral("Топливо"),
                            QStringLiteral("Стоимость")};
    // The row names are written once: show() fills columns 1 to 4 only. Their order must match the
    // row numbers used there.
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

// A field without a value counts as 0 here, so these numbers mean something only once the fields
// are known to be valid.
dizorat::ForecastInput DizoratForm::forecast_input() const {
    return {f_distance_->value().value_or(0), f_consumption_->value().value_or(0),
            f_price_->value().value_or(0)};
}

// For the price, 0 is meaningful: an empty field and a typed 0 both reach the calculation as
// "unknown". An empty distance also becomes 0, which the calculation refuses.
dizorat::FactInput DizoratForm::fact_input() const {
    return {a_liters_->value().value_or(0), a_distance_->value().value_or(0),
            a_price_->value().value_or(0)};
}

// Reports what the calculation itself refuses, such as a driven distance of 0, and does so without
// changing the kept result or the table.
QStringList DizoratForm::form_errors() const {
    // A wrong field speaks for itself; the form's own checks need sound numbers.
    for (const tronvel::kit::NumberField* f : active_fields())
        if (!f->is_valid()) return {};
    const dizorat::Result r = dizorat::calculate(forecast_input(), fact_input());
    if (!r.ok) return {r.error};
    return {};
}

tronvel::kit::Calculation DizoratForm::calculate() {
    // Inputs and result are stored together, so report() cannot pair old results with newly typed
    // inputs.
    last_forecast_ = forecast_input();
    last_fact_ = fact_input();
    last_ = dizorat::calculate(last_forecast_, last_fact_);
    // Called before the success check so that a refusal also reaches the user, through the verdict
    // label.
    show(last_);
    tronvel::kit::Calculation calc;
    // A refused calculation returns an empty record; last_.ok stays false, so report() offers
    // nothing either.
    if (!last_.ok) return calc;

    using tronvel::kit::json_number;
    const dizorat::Comparison& c = last_.rows;
    const QString verdict = dizorat::verdict_text(c.verdict);
    // The planned litres are a computed figure and are rounded to one decimal, while the typed
    // numbers go through json_number(), the same conversion used for the norm's distance below.
    calc.description = QStringLiteral("Прогноз %1 л на %2 км, факт %3 л на %4 км")
                           .arg(format_fixed(last_.forecast.liters, 1),
                                QString::fromStdString(json_number(last_forecast_.distance).dump()),
                                QString::fromStdString(json_number(last_fact_.liters).dump()),
                                QString::fromStdString(json_number(last_fact_.distance).dump()));
    // The verdict follows the litres alone, so money may still differ when it is "in norm": 30.04
    // l against 30.00 l shows as 0.0 l, yet at 62 ₽ the cost differs by 2.48 ₽. The short text
    // leaves that out.
    calc.result = c.verdict == dizorat::Verdict::Norm
                      ? QStringLiteral("В норме")
                      : QStringLiteral("%1 л, %2 ₽ (%3)")
                            .arg(signed_text(c.liters.deviation, 1, false),
                                 signed_text(c.money.deviation, 2, true), verdict);
    tronvel::Json& p = calc.params;
    // Stores the typed values under their block keys; the computed figures below join them in the
    // same maps.
    tronvel::kit::write_fields(this, p);
    // These four are kept at full precision, unlike "norm" and "deviation" below, which repeat the
    // rounded figures from the window.
    p[dk::forecast][dk::liters] = last_.forecast.liters;
    p[dk::forecast][dk::cost] = last_.forecast.cost;
    p[dk::fact][dk::actual_consumption] = last_.fact.actual_consumption;
    // This cost is 0 when the actual price is unknown, although the norm's cost below is then
    // valued at the planned price.
    p[dk::fact][dk::cost] = last_.fact.cost;
    // The comparison as the window shows it: against the norm for the
    // distance driven, each figure as shown.
    p["norm"] = {{"distance", json_number(last_fact_.distance)},
                 {"liters", c.liters.norm},
                 {"cost", c.money.norm}};
    p["deviation"] = {{"consumption", c.consumption.deviation},
                      {"liters", c.liters.deviation},
                      {"money", c.money.deviation},
                      {"verdict", verdict.toStdString()}};
    return calc;
}

void DizoratForm::show(const dizorat::Result& r) {
    // An invalid colour, the default, leaves the table's own text colour in place. Figures are
    // right-aligned so that their digits line up. setItem() takes ownership and deletes the cell's
    // previous item.
    auto set = [this](int row, int col, const QString& text, const QColor& colour = QColor()) {
        auto* item = new QTableWidgetItem(text);
        if (colour.isValid()) item->setForeground(colour);
        if (col > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(row, col, item);
    };
    // A refusal writes only to the verdict label and returns before the table and its header are
    // touched.
    if (!r.ok) {
        verdict_->setText(QStringLiteral("❌ ") + r.error);
        verdict_->setStyleSheet(
            QStringLiteral("font-size: 14pt; font-weight: bold; padding: 8px; color: #C41E3A;"));
        return;
    }
    const dizorat::Comparison& c = r.rows;
    const bool norm = c.verdict == dizorat::Verdict::Norm;
    // Colours the litres' deviation and the verdict always, but the other two deviations only
    // outside the norm, because the verdict is not decided by them.
    const QColor colour = c.verdict == dizorat::Verdict::Overspend ? kOverColour
                          : c.verdict == dizorat::Verdict::Saving
                              ? kSavingColour
                              : QColor(QStringLiteral("#1a2a3a"));
    const QString verdict = dizorat::verdict_text(c.verdict);
    // Needed at each calculation, because the norm figures below hold for this driven distance
    // only.
    table_->horizontalHeaderItem(2)->setText(norm_header(r.norm_distance));
    // Each row reads Факт − Норма: the deviation column is the difference of
    // the two figures beside it, as shown.
    set(0, 1, unit_text(c.consumption.forecast, 1, " л/100км"));
    set(0, 2, unit_text(c.consumption.norm, 1, " л/100км"));
    set(0, 3, unit_text(c.consumption.fact, 1, " л/100км"));
    set(0, 4, signed_text(c.consumption.deviation, 1, false) + QStringLiteral(" л/100км"),
        norm ? QColor() : colour);
    set(1, 1, unit_text(c.liters.forecast, 1, " л"));
    set(1, 2, unit_text(c.liters.norm, 1, " л"));
    set(1, 3, unit_text(c.liters.fact, 1, " л"));
    set(1, 4,
        signed_text(c.liters.deviation, 1, false) + QStringLiteral(" л (") + verdict +
            QStringLiteral(")"),
        colour);
    set(2, 1, money_text(c.money.forecast));
    set(2, 2, money_text(c.money.norm));
    set(2, 3,
        c.estimated ? money_text(c.money.fact) + QStringLiteral(" (по цене прогноза)")
                    : money_text(c.money.fact));
    set(2, 4, signed_text(c.money.deviation, 2, true) + QStringLiteral(" ₽"),
        norm ? QColor() : colour);
    // The sizes are fitted after the cells are filled, since longer texts such as the note about
    // the planned price change the room the table needs.
    tronvel::kit::fit_table_height(table_);
    tronvel::kit::fit_table_width(table_);

    QString text;
    if (norm) {
        text = QStringLiteral("✅ Расход в норме");
    } else {
        // With the starting values, 35.2 l over 100 km against 30 l at 62 ₽, this reads +5.2
        // л/100км, +5.2 л and +322.40 ₽, as 2182.40 - 1860.00 = 322.40.
        text = QStringLiteral("%1 %2 к норме на %3 км: %4 л/100км, %5 л, %6 ₽")
                   .arg(c.verdict == dizorat::Verdict::Overspend ? QStringLiteral("🔴")
                                                                 : QStringLiteral("🟢"),
                        c.verdict == dizorat::Verdict::Overspend ? QStringLiteral("Перерасход")
                                                                 : QStringLiteral("Экономия"),
                        tronvel::kit::field_text(r.norm_distance),
                        signed_text(c.consumption.deviation, 1, false),
                        signed_text(c.liters.deviation, 1, false),
                        signed_text(c.money.deviation, 2, true));
        if (c.estimated) text += QStringLiteral(" (по цене прогноза)");
    }
    verdict_->setText(text);
    // A new style sheet replaces the old one whole, so font and padding are repeated, and the red
    // of an earlier refusal does not linger.
    verdict_->setStyleSheet(
        QStringLiteral("font-size: 14pt; font-weight: bold; padding: 8px; color: %1;")
            .arg(colour.name()));
}

// Gives no report before the first calculation or after a refused one.
std::optional<tronvel::kit::Report> DizoratForm::report() const {
    if (!last_.ok) return std::nullopt;
    const dizorat::Comparison& c = last_.rows;
    tronvel::kit::Report r;
    r.title = QString::fromUtf8(tronvel::names::dizorat) + QStringLiteral(" — прогноз и факт");
    // The inputs appear as they were calculated with, not rounded. An unknown actual price is
    // spelled out in words, since a 0 would read as free fuel.
    r.inputs = {{QStringLiteral("Прогноз: расстояние, км"), last_forecast_.distance},
                {QStringLiteral("Прогноз: норма, л/100 км"), last_forecast_.consumption},
                {QStringLiteral("Прогноз: цена, ₽/л"), last_forecast_.price},
                {QStringLiteral("Факт: израсходовано, л"), last_fact_.liters},
                {QStringLiteral("Факт: пробег, км"), last_fact_.distance},
                {QStringLiteral("Факт: цена, ₽/л"),
                 last_fact_.price > 0 ? tronvel::kit::ReportValue(last_fact_.price)
                                      : tronvel::kit::ReportValue("неизвестна")}};
    // Five columns, in the same order as the cells of each row and the formats below; changing one
    // means changing all three.
    r.columns = QStringList{QStringLiteral("Показатель"), QStringLiteral("Прогноз"),
                            norm_header(last_.norm_distance), QStringLiteral("Факт"),
                            QStringLiteral("Отклонение")};
    // The first format is empty because that column holds text. The last has three parts, for
    // positive, negative and zero, so that +5.2 keeps its sign while 0.0 has none.
    r.column_formats = QStringList{QString(), QStringLiteral("0.0"), QStringLiteral("0.0"),
                                   QStringLiteral("0.0"), QStringLiteral("+0.0;-0.0;0.0")};
    // Roubles with their kopecks, in columns that hold litres.
    const auto money = [](double v) {
        // A format on the cell itself is needed because the column formats show one decimal, which
        // would hide the kopecks.
        return tronvel::kit::ReportValue::formatted(v, QStringLiteral("#,##0.00"));
    };
    r.rows = {
        {QStringLiteral("Расход, л/100 км"), c.consumption.forecast, c.consumption.norm,
         c.consumption.fact, c.consumption.deviation},
        {QStringLiteral("Топливо, л"), c.liters.forecast, c.liters.norm, c.liters.fact,
         c.liters.deviation},
        {c.estimated ? QStringLiteral("Стоимость, ₽ (по цене прогноза)")
                     : QStringLiteral("Стоимость, ₽"),
         money(c.money.forecast), money(c.money.norm), money(c.money.fact),
         tronvel::kit::ReportValue::formatted(c.money.deviation,
                                              QStringLiteral("+#,##0.00;-#,##0.00;0.00"))}};
    // Row 1, counted from zero, is the fuel row, whose litres decide the verdict. In the norm
    // neither mark is set.
    if (c.verdict == dizorat::Verdict::Overspend) r.worst_row = 1;
    if (c.verdict == dizorat::Verdict::Saving) r.best_row = 1;
    // States the formula together with its distance, so a reader of the report alone does not take
    // the deviation as measured against the forecast column.
    r.note = QStringLiteral("Отклонение = факт − норма на %1 км. ")
                 .arg(tronvel::kit::field_text(last_.norm_distance)) +
             (c.verdict == dizorat::Verdict::Norm
                  ? QStringLiteral("Расход в норме")
                  : QStringLiteral("Итог: ") + dizorat::verdict_text(c.verdict));
    return r;
}
