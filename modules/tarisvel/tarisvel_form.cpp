/*
 * Builds the input form and the result pane for comparing four ways to price a haul, and turns
 * each calculation into a table, a chart, a recommendation and a report. calculate() reads the
 * fields through input(), has tarisvel::compare() price the tariffs, keeps both input and outcome
 * in last_input_ and last_, and hands the outcome to show(). report() takes its numbers from those
 * two, so it gives nothing until calculate() has run. A rate of 0 means that the tariff takes no
 * part, and form_errors(), restore() and the hint hold to that.
 */
#include "tarisvel_form.h"

#include <tronvel/kit/json_number.h>
#include <tronvel/kit/money.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/number_text.h>
#include <tronvel/kit/params.h>
#include <tronvel/kit/ranges.h>
#include <tronvel/kit/table_height.h>
#include <tronvel/known_names.h>

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "tariff_chart.h"

using tronvel::kit::NumberField;
using tronvel::kit::NumberRule;

namespace {

namespace tk = tronvel::keys::tarisvel;

// The sums are seen from the side of the one who is paid: show() labels the smallest as
// unprofitable in red and the largest as profitable in green.
const QColor kCheapColour(QStringLiteral("#b02a37"));
const QColor kDearColour(QStringLiteral("#2e7d32"));
const QColor kPlainColour(QStringLiteral("#1976D2"));

QString money(double value) {
    return tronvel::kit::format_money(value) + QStringLiteral(" ₽");
}

}  // namespace

TarisvelForm::TarisvelForm(QWidget* parent) : CalculatorForm(parent) {
    auto* form = new QFormLayout(this);
    point_a_ = new QLineEdit(this);
    point_a_->setAccessibleName(QStringLiteral("Пункт А"));
    tronvel::kit::set_key(point_a_, tk::point_a);
    point_b_ = new QLineEdit(this);
    point_b_->setAccessibleName(QStringLiteral("Пункт Б"));
    tronvel::kit::set_key(point_b_, tk::point_b);
    form->addRow(QStringLiteral("📍 Откуда (А):"), point_a_);
    form->addRow(QStringLiteral("📍 Куда (Б):"), point_b_);

    // The name goes both to the field itself and to screen readers as its accessible name, while
    // the label with its icon is only what stands beside it in the row.
    auto field = [this, form](const char* key, const QString& label, const QString& name,
                              NumberRule rule, double value) {
        auto* f = new NumberField(name, rule, value, this);
        f->setAccessibleName(name);
        tronvel::kit::set_key(f, key);
        form->addRow(label, f);
        return f;
    };
    weight_ = field(tk::weight, QStringLiteral("⚖️ Вес груза, т:"),
                    QStringLiteral("Вес"), tronvel::kit::range::mass(), 20);
    distance_ = field(tk::distance, QStringLiteral("📏 Расстояние, км:"),
                      QStringLiteral("Расстояние"), tronvel::kit::range::distance(), 700);
    hours_ = field(tk::hours, QStringLiteral("⏱️ Время, ч:"), QStringLiteral("Время"),
                   tronvel::kit::range::hours(), 10);
    rate_ton_ = field(tk::rate_ton, QStringLiteral("💵 Ставка за тонну, ₽/т:"),
                      QStringLiteral("Ставка за тонну"), tronvel::kit::range::rate(), 1500);
    rate_tkm_ = field(tk::rate_tkm, QStringLiteral("💵 Ставка за т/км, ₽:"),
                      QStringLiteral("Ставка за т/км"), tronvel::kit::range::rate(), 3.5);
    rate_hourly_ = field(tk::rate_hourly, QStringLiteral("💵 Ставка в час, ₽/ч:"),
                         QStringLiteral("Ставка в час"), tronvel::kit::range::rate(), 2000);
    rate_km_ = field(tk::rate_km, QStringLiteral("💵 Ставка за км, ₽/км:"),
                     QStringLiteral("Ставка за км"), tronvel::kit::range::rate(), 60);
    // The starting values above, 20 t over 700 km at 3.5 ₽, make 20 × 700 × 3.5 = 49 000 ₽ by this
    // rule.
    auto* hint = new QLabel(QStringLiteral("Ставка 0 — тариф не учитывается. Тонно-км: вес × "
                                           "расстояние × ставка, без деления на 1000."),
                            this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #666; font-size: 9pt;"));
    form->addRow(hint);

    auto* out = new QVBoxLayout(results());
    // No rows yet: show() sets their number on each calculation and fits the height again.
    table_ =
        tronvel::kit::results_table(0,
                                    {QStringLiteral("Тариф"), QStringLiteral("Стоимость"),
                                     QStringLiteral("Меньше лучшего на"), QStringLiteral("Оценка")},
                                    QStringLiteral("Сравнение тарифов"), results());
    tronvel::kit::fit_table_height(table_);
    out->addWidget(table_);
    chart_ = new TariffChart(results());
    out->addWidget(chart_);
    recommendation_ = new QLabel(results());
    recommendation_->setObjectName(QStringLiteral("tarisvel_recommendation"));
    recommendation_->setWordWrap(true);
    recommendation_->setStyleSheet(QStringLiteral(
        "background-color: #fff3cd; border: 1px solid #FFA000; border-radius: 8px; padding: 10px;"
        "color: #1a2a3a;"));
    recommendation_->setText(QStringLiteral("💡 Рекомендация появится после расчёта"));
    out->addWidget(recommendation_);
    out->addStretch();
}

tarisvel::Input TarisvelForm::input() const {
    // The braces fill tarisvel::Input by position, so this order has to follow the order of its
    // members. A field without a value counts as 0, which for a rate leaves the tariff out.
    return {weight_->value().value_or(0),   distance_->value().value_or(0),
            hours_->value().value_or(0),    rate_ton_->value().value_or(0),
            rate_tkm_->value().value_or(0), rate_hourly_->value().value_or(0),
            rate_km_->value().value_or(0)};
}

QStringList TarisvelForm::form_errors() const {
    // A wrong field speaks for itself; the form's own checks need sound numbers.
    for (const tronvel::kit::NumberField* f : active_fields())
        if (!f->is_valid()) return {};
    const tarisvel::Input in = input();
    // One positive rate is enough: 0, 0, 2000 and 0 pass, four zeros do not. A field with no value
    // reads as 0 in input(), which is why invalid fields had to be ruled out first.
    if (in.rate_ton <= 0 && in.rate_tkm <= 0 && in.rate_hourly <= 0 && in.rate_km <= 0)
        return {QStringLiteral("Укажите хотя бы одну ставку больше нуля")};
    return {};
}

void TarisvelForm::reset_fields() {
    CalculatorForm::reset_fields();
    point_a_->clear();
    point_b_->clear();
}

tronvel::kit::Calculation TarisvelForm::calculate() {
    // Kept together with last_ for report(), so that fields edited after this point do not change
    // the numbers it prints.
    last_input_ = input();
    last_ = tarisvel::compare(last_input_);
    calculated_ = true;
    show(last_);

    using tronvel::kit::json_number;
    tronvel::kit::Calculation calc;
    const QString a = point_a_->text().trimmed();
    const QString b = point_b_->text().trimmed();
    // Both places empty give no prefix at all. With one filled in, the arrow still shows and the
    // other side stays blank.
    const QString route = a.isEmpty() && b.isEmpty()
                              ? QString()
                              : a + QStringLiteral(" → ") + b + QStringLiteral(": ");
    // arg() binds to the literal alone, before route is joined on, so a place name with %1 in it
    // is kept as typed.
    calc.description =
        route + QStringLiteral("%1 т, %2 км, %3 ч")
                    .arg(tronvel::kit::format_fixed(last_input_.weight, 1),
                         QString::fromStdString(json_number(last_input_.distance).dump()),
                         QString::fromStdString(json_number(last_input_.hours).dump()));
    // The headline is the largest sum, the one show() marks as profitable, not the cheapest. Null
    // means there is no such sum, and the result stays empty.
    const tarisvel::Priced* best = last_.most_expensive();
    calc.result = best ? money(best->amount) + QStringLiteral(" (") +
                             tarisvel::tariff_label(best->tariff) + QStringLiteral(")")
                       : QString();
    tronvel::kit::write_fields(this, calc.params);
    // Amounts go in only for the tariffs that find() returns; a tariff left out has no amount here
    // rather than a 0.
    for (tarisvel::Tariff t : {tarisvel::Tariff::Ton, tarisvel::Tariff::TonKm,
                               tarisvel::Tariff::Hourly, tarisvel::Tariff::Km})
        if (const tarisvel::Priced* p = last_.find(t))
            calc.params[tarisvel::amount_key(t)] = p->amount;
    return calc;
}

// Fills the table and the chart in one pass over c.sorted, so rows and bars share their order and
// their marks.
void TarisvelForm::show(const tarisvel::Comparison& c) {
    table_->setRowCount(static_cast<int>(c.sorted.size()));
    std::vector<TariffChart::Bar> bars;
    // Without a spread no row is marked. The flag also comes first in both tests below, so
    // cheapest() and most_expensive() are dereferenced only when there is a spread.
    const bool marks = c.has_spread();
    for (int row = 0; row < static_cast<int>(c.sorted.size()); ++row) {
        const tarisvel::Priced& p = c.sorted[row];
        // Every tariff equal to the kopeck to the cheapest or the dearest
        // carries its mark: equal sums are not told apart.
        const bool cheapest = marks && tronvel::kit::same_money(p.amount, c.cheapest()->amount);
        const bool dearest =
            marks && tronvel::kit::same_money(p.amount, c.most_expensive()->amount);
        const QColor colour = cheapest  ? kCheapColour
                              : dearest ? kDearColour
                                        : QColor(QStringLiteral("#1a2a3a"));
        // The dash stands in when below_best is 0, so a row level with the best does not read as 0
        // ₽ short.
        const QStringList cells{tarisvel::tariff_label(p.tariff), money(p.amount),
                                p.below_best > 0 ? money(p.below_best) : QStringLiteral("—"),
                                cheapest  ? QStringLiteral("🔴 (невыгодный)")
                                : dearest ? QStringLiteral("🟢 (выгодный)")
                                          : QString()};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            item->setForeground(colour);
            if (col == 1 || col == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (dearest) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            // setItem() hands the item to the table, which deletes the one it replaces, so
            // repeated calculations do not pile up items.
            table_->setItem(row, col, item);
        }
        bars.push_back({tarisvel::tariff_label(p.tariff), p.amount,
                        cheapest  ? kCheapColour
                        : dearest ? kDearColour
                                  : kPlainColour});
    }
    tronvel::kit::fit_table_height(table_);
    tronvel::kit::fit_table_width(table_);
    chart_->set_bars(std::move(bars));
    recommendation_->setText(QStringLiteral("💡 ") + tarisvel::recommendation(c));
}

// The order matters: zeros go in first, and the base class then puts back what the record holds.
// The other way round, the restored rates would all end up as 0.
void TarisvelForm::restore(const tronvel::Json& params) {
    // A rate missing from a record left that tariff out: 0, not the default.
    for (NumberField* f : {rate_ton_, rate_tkm_, rate_hourly_, rate_km_}) f->set_value(0);
    CalculatorForm::restore(params);
}

std::optional<tronvel::kit::Report> TarisvelForm::report() const {
    if (!calculated_) return std::nullopt;
    tronvel::kit::Report r;
    r.title = QString::fromUtf8(tronvel::names::tarisvel) + QStringLiteral(" — сравнение тарифов");
    r.inputs = {
        {QStringLiteral("Маршрут"), point_a_->text() + QStringLiteral(" → ") + point_b_->text()},
        {QStringLiteral("Вес груза, т"), last_input_.weight},
        {QStringLiteral("Расстояние, км"), last_input_.distance},
        {QStringLiteral("Время, ч"), last_input_.hours},
        {QStringLiteral("Ставка за тонну, ₽/т"), last_input_.rate_ton},
        {QStringLiteral("Ставка за т/км, ₽"), last_input_.rate_tkm},
        {QStringLiteral("Ставка в час, ₽/ч"), last_input_.rate_hourly},
        {QStringLiteral("Ставка за км, ₽/км"), last_input_.rate_km}};
    r.columns = QStringList{QStringLiteral("Тариф"), QStringLiteral("Стоимость, ₽"),
                            QStringLiteral("Меньше лучшего на, ₽")};
    for (const tarisvel::Priced& p : last_.sorted)
        r.rows.push_back({tarisvel::tariff_label(p.tariff), p.amount, p.below_best});
    // The first row is the worst and the last is the best because sorted runs from the smallest
    // sum to the largest: with three sums, rows 0 and 2. Without a spread neither is set.
    if (last_.has_spread()) {
        r.worst_row = 0;
        r.best_row = static_cast<int>(last_.sorted.size()) - 1;
    }
    r.note = tarisvel::recommendation(last_);
    return r;
}
