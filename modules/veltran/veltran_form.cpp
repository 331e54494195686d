/*
 * Puts a trip-cost form beside a result pane: route, cargo, fuel, tariffs and driver's pay go in,
 * and a banner, a summary and a table with one column per tariff come out. calculate() collects
 * the widgets into a TripInput through input(), runs veltran::calculate(), keeps input, result,
 * route and cargo as members and calls show_result(); report() later reads those members, not the
 * fields. Check boxes and the unit list switch the fields they govern through signals, so
 * reset_fields() and restore() work by moving those controls. The constructor builds the widgets,
 * connects them, and only then resets them.
 */
#include "veltran_form.h"

#include <tronvel/kit/materials.h>
#include <tronvel/kit/money.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/number_text.h>
#include <tronvel/kit/params.h>
#include <tronvel/kit/ranges.h>
#include <tronvel/known_names.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltran {

namespace {

namespace vk = tronvel::keys::veltran;
using tronvel::kit::format_fixed;
using tronvel::kit::format_money;
using tronvel::kit::NumberField;
using tronvel::kit::NumberRule;
namespace range = tronvel::kit::range;

// These texts are both what the unit list shows and what calculate() writes to the record, so
// rewording one also changes stored data. restore() takes any text other than UNIT_CUBIC for
// tonnes.
const char* const UNIT_TONNES = "тонны";
const char* const UNIT_CUBIC = vk::unit_cubic;
// In the order of Tariff: one index picks the check box, the flag in TripInput and the key
// together.
const char* const TARIFF_KEYS[TARIFF_COUNT] = {vk::tariff_ton, vk::tariff_tkm, vk::tariff_hourly};

QString tariff_label(int i) {
    return QString::fromUtf8(tariff_name(static_cast<Tariff>(i)));
}

QString money(double v) {
    return format_money(v) + QStringLiteral(" ₽");
}

// Tonnes as precise as they are, to three decimals, at least one shown:
// 7.65 t a trip must not read as 7.7 beside a total of 23.0.
QString tonnes(double v) {
    // The trimming counts on a decimal comma: 7,650 becomes 7,65, and 23,000 loses two zeros and
    // stops at 23,0.
    QString text = format_fixed(v, 3);
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(",0"))) text.chop(1);
    return text;
}

// A loss is a loss to the kopeck: a few ulps below zero read as 0,00.
bool below_zero(double money) {
    return tronvel::kit::compare_money(money, 0) < 0;
}

// The field's number, or its default while it is off or wrong.
double number(const NumberField* f) {
    // Fields that are off still give a number: the return run reads as 100 km with the base box
    // clear, and fuel_distance() leaves it out by looking at with_base.
    return f->value().value_or(f->default_value());
}

// Only makes the field and sets its key. The parent owns it from the start, and the caller still
// has to put it into a layout.
NumberField* field(const char* key, const QString& name, const NumberRule& rule, double value,
                   QWidget* parent) {
    auto* f = new NumberField(name, rule, value, parent);
    tronvel::kit::set_key(f, key, tronvel::kit::NumberKind::real);
    return f;
}

// Gives back the box and, through form, its layout. The constructor passes the same pointer for
// each group, so the rows of one have to be added before the next call moves it on.
QGroupBox* group(const QString& title, QFormLayout** form, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    *form = new QFormLayout(box);
    (*form)->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return box;
}

QTableWidgetItem* cell(const QString& text,
                       Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(static_cast<int>(align));
    // Without Qt::ItemIsEditable the figures cannot be typed over.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

VeltranForm::VeltranForm(QWidget* parent) : CalculatorForm(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QFormLayout* form = nullptr;

    QGroupBox* route = group(QStringLiteral("📍 Маршрут"), &form, this);
    point_a_ = new QLineEdit(route);
    tronvel::kit::set_key(point_a_, vk::point_a);
    point_a_->setPlaceholderText(QStringLiteral("откуда (пункт А)"));
    point_b_ = new QLineEdit(route);
    tronvel::kit::set_key(point_b_, vk::point_b);
    point_b_->setPlaceholderText(QStringLiteral("куда (пункт Б)"));
    distance_ab_ = field(vk::distance_ab, QStringLiteral("А→Б"), range::distance(), 100, route);
    with_base_ = new QCheckBox(QStringLiteral("🏠 С базой/гаражом"), route);
    tronvel::kit::set_key(with_base_, "with_base");
    base_a_ = field("base_a", QStringLiteral("База→А"), range::extra_distance(), 0, route);
    b_base_ = field("b_base", QStringLiteral("Б→база"), range::extra_distance(), 0, route);
    b_a_ = field("b_a", QStringLiteral("Б→А"), range::extra_distance(), 100, route);
    trip_count_ = field(vk::trip_count, QStringLiteral("Рейсов"), range::trips(), 1, route);
    form->addRow(QStringLiteral("Пункт А:"), point_a_);
    form->addRow(QStringLiteral("Пункт Б:"), point_b_);
    form->addRow(QStringLiteral("А→Б, км:"), distance_ab_);
    form->addRow(QStringLiteral("Рейсов:"), trip_count_);
    form->addRow(with_base_);
    form->addRow(QStringLiteral("База→А, км:"), base_a_);
    form->addRow(QStringLiteral("Б→база, км:"), b_base_);
    form->addRow(QStringLiteral("Б→А порожним, км:"), b_a_);
    layout->addWidget(route);

    QGroupBox* load = group(QStringLiteral("📦 Груз"), &form, this);
    cargo_ = new QLineEdit(load);
    tronvel::kit::set_key(cargo_, vk::cargo);
    cargo_->setPlaceholderText(QStringLiteral("например, Щебень"));
    material_ = new QComboBox(load);
    tronvel::kit::set_key(material_, "material");
    // Index 0 means a density entered by hand. The density_ signal and reset_fields() both return
    // to it by number, so it has to stay first.
    material_->addItem(QStringLiteral("✏️ Плотность вручную"), QString());
    for (const auto& m : tronvel::kit::materials())
        material_->addItem(
            QStringLiteral("%1 — %2 т/м³").arg(m.name, tronvel::kit::field_text(m.density)),
            m.name);
    unit_ = new QComboBox(load);
    // The unit list has an object name instead of set_key(), as do the tariff boxes: calculate()
    // and restore() write and read these by hand.
    unit_->setObjectName(QLatin1String(vk::unit));
    unit_->addItem(QString::fromUtf8(UNIT_TONNES));
    unit_->addItem(QString::fromUtf8(UNIT_CUBIC));
    // The rule given here is the one for tonnes, the first unit; unit_changed() swaps it for cubic
    // metres.
    volume_ = field(vk::volume, QStringLiteral("Груз за рейс"), range::mass(), 20, load);
    density_ = field(vk::density, QStringLiteral("Плотность"), range::density(), 1, load);
    volume_label_ = new QLabel(load);
    form->addRow(QStringLiteral("Груз:"), cargo_);
    auto* amount = new QHBoxLayout;
    amount->addWidget(volume_, 1);
    amount->addWidget(unit_);
    // volume_label_ is still empty here; unit_changed() gives it its text when the constructor
    // resets the form.
    form->addRow(volume_label_, amount);
    form->addRow(QStringLiteral("Материал:"), material_);
    form->addRow(QStringLiteral("Плотность, т/м³:"), density_);
    layout->addWidget(load);

    QGroupBox* fuel = group(QStringLiteral("⛽ Топливо"), &form, this);
    fuel_rate_ = field(vk::fuel_rate, QStringLiteral("Расход"), range::consumption(), 30, fuel);
    fuel_price_ =
        field(vk::fuel_price, QStringLiteral("Цена топлива"), range::fuel_price(), 60, fuel);
    auto* fuel_row = new QHBoxLayout;
    fuel_row->addWidget(fuel_rate_, 1);
    fuel_row->addWidget(new QLabel(QStringLiteral("л/100 км, по"), fuel));
    fuel_row->addWidget(fuel_price_, 1);
    fuel_row->addWidget(new QLabel(QStringLiteral("₽/л"), fuel));
    form->addRow(QStringLiteral("Расход:"), fuel_row);
    layout->addWidget(fuel);

    // Each tariff on one line with its rate, so that all three read at once.
    auto* tariffs = new QGroupBox(QStringLiteral("💰 Тарифы"), this);
    auto* grid = new QGridLayout(tariffs);
    for (int i = 0; i < TARIFF_COUNT; ++i) {
        tariff_on_[i] = new QCheckBox(tariff_label(i), tariffs);
        tariff_on_[i]->setObjectName(QLatin1String(TARIFF_KEYS[i]));
    }
    rate_ton_ = field(vk::rate_ton, QStringLiteral("Ставка за тонну"), range::rate(), 0, tariffs);
    rate_tkm_ = field(vk::rate_tkm, QStringLiteral("Ставка за т/км"), range::rate(), 0, tariffs);
    hours_ = field(vk::hours, QStringLiteral("Часы"), range::hours(), 24, tariffs);
    rate_hourly_ =
        field(vk::rate_hourly, QStringLiteral("Ставка в час"), range::rate(), 0, tariffs);
    auto unit = [tariffs](const char* text) {
        return new QLabel(QString::fromUtf8(text), tariffs);
    };
    grid->addWidget(tariff_on_[0], 0, 0);
    grid->addWidget(rate_ton_, 0, 1);
    grid->addWidget(unit("₽/т"), 0, 2);
    grid->addWidget(tariff_on_[1], 1, 0);
    grid->addWidget(rate_tkm_, 1, 1);
    grid->addWidget(unit("₽/т·км"), 1, 2);
    grid->addWidget(tariff_on_[2], 2, 0);
    grid->addWidget(hours_, 2, 1);
    grid->addWidget(unit("ч"), 2, 2);
    grid->addWidget(unit("   по"), 3, 0, Qt::AlignRight);
    grid->addWidget(rate_hourly_, 3, 1);
    grid->addWidget(unit("₽/ч"), 3, 2);
    grid->setColumnStretch(1, 1);
    layout->addWidget(tariffs);

    QGroupBox* driver = group(QStringLiteral("👷 Водитель и суточные"), &form, this);
    driver_percent_ = field("driver_percent", QStringLiteral("Процент водителю"),
                            range::percentage(), 20, driver);
    driver_fixed_ =
        field("driver_fixed", QStringLiteral("Фикс за рейс"), range::money(), 0, driver);
    days_ = field("days", QStringLiteral("Дней"), range::days(), 1, driver);
    daily_rate_ = field("daily_rate", QStringLiteral("Суточные"), range::money(), 0, driver);
    // The two ways of paying side by side, as the results compare them.
    auto pair = [driver](NumberField* left, const char* middle, NumberField* right,
                         const char* end) {
        auto* row = new QHBoxLayout;
        row->addWidget(left, 1);
        row->addWidget(new QLabel(QString::fromUtf8(middle), driver));
        row->addWidget(right, 1);
        row->addWidget(new QLabel(QString::fromUtf8(end), driver));
        return row;
    };
    form->addRow(QStringLiteral("ЗП водителя:"),
                 pair(driver_percent_, "% или", driver_fixed_, "₽/рейс"));
    form->addRow(QStringLiteral("Суточные:"), pair(days_, "дн. ×", daily_rate_, "₽/день"));
    layout->addWidget(driver);
    layout->addStretch(1);

    // These fields matter only when a base is in use, as fuel_distance() skips all three without
    // one.
    connect(with_base_, &QCheckBox::toggled, this, [this](bool on) {
        for (NumberField* f : {base_a_, b_base_, b_a_}) f->setEnabled(on);
    });
    connect(tariff_on_[0], &QCheckBox::toggled, rate_ton_, &QWidget::setEnabled);
    connect(tariff_on_[1], &QCheckBox::toggled, rate_tkm_, &QWidget::setEnabled);
    // The hourly tariff needs two numbers, so its box switches both fields, while each of the two
    // boxes above goes straight to its one rate.
    connect(tariff_on_[2], &QCheckBox::toggled, this, [this](bool on) {
        hours_->setEnabled(on);
        rate_hourly_->setEnabled(on);
    });
    // currentIndexChanged also fires when code moves the list, which restore() relies on to get
    // the right rule and label.
    connect(unit_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { unit_changed(); });
    // activated comes from the user's choice alone. With currentIndexChanged, restoring a saved
    // material could overwrite a saved density with the one from the list.
    connect(material_, QOverload<int>::of(&QComboBox::activated), this,
            [this] { material_chosen(); });
    // A density typed by hand is no longer the chosen material's.
    connect(density_, &QLineEdit::textEdited, this, [this] { material_->setCurrentIndex(0); });

    build_results();
    // Has to come after the connections: the reset toggles the boxes, and the slots then enable or
    // disable the fields. Inside a constructor the call goes to this class's reset_fields(), even
    // if a derived class overrides it.
    reset_fields();
}

void VeltranForm::build_results() {
    auto* layout = new QVBoxLayout(results());
    layout->setContentsMargins(8, 0, 0, 0);
    best_banner_ = new QLabel(results());
    best_banner_->setObjectName(QStringLiteral("best_banner"));
    best_banner_->setWordWrap(true);
    price_line_ = new QLabel(results());
    price_line_->setObjectName(QStringLiteral("price_line"));
    price_line_->setWordWrap(true);
    summary_ = new QLabel(results());
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setWordWrap(true);
    // Route and cargo are the user's own words; as plain text a < in them shows as typed, and the
    // line breaks from show_result() are kept.
    summary_->setTextFormat(Qt::PlainText);
    summary_->setStyleSheet(QStringLiteral(
        "background-color: #e8f0fe; border-radius: 5px; padding: 8px; color: #1a2a3a;"));
    table_ = new QTableWidget(results());
    table_->setObjectName(QStringLiteral("tariff_table"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->horizontalHeader()->setMinimumSectionSize(150);
    // show_result() fixes the table's height to the sum of its rows, so there should be nothing to
    // scroll.
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setStyleSheet(
        QStringLiteral("QTableWidget { border: 1px solid #e0e0e0; gridline-color: #e0e0e0; }"
                       "QHeaderView::section:horizontal { background-color: #1976D2; color: white; "
                       "padding: 6px; border: none; font-weight: bold; }"
                       "QHeaderView::section:vertical { background-color: #f5f7fa; color: #1a2a3a; "
                       "padding: 4px 8px; border: none; border-bottom: 1px solid #e0e0e0; }"));
    // Three money columns beside the row names, none cut.
    results()->setMinimumWidth(700);
    auto* hint = new QLabel(
        QStringLiteral(
            "Заполните поля и нажмите «🧮 Рассчитать»."),
        results());
    // show_result() finds the hint by this name, as no member points to it.
    hint->setObjectName(QStringLiteral("hint"));
    hint->setStyleSheet(QStringLiteral("color: #666; font-size: 11pt;"));
    layout->addWidget(hint);
    layout->addWidget(best_banner_);
    layout->addWidget(price_line_);
    layout->addWidget(summary_);
    layout->addWidget(table_);
    layout->addStretch(1);
    // There is nothing to show before the first calculation; show_result() brings these four back
    // at its end.
    for (QWidget* w : {static_cast<QWidget*>(best_banner_), static_cast<QWidget*>(price_line_),
                       static_cast<QWidget*>(summary_), static_cast<QWidget*>(table_)})
        w->hide();
}

void VeltranForm::reset_fields() {
    CalculatorForm::reset_fields();
    point_a_->clear();
    point_b_->clear();
    cargo_->clear();
    // Toggled both ways so that the fields they switch follow even when the
    // box already stood where it ends up.
    with_base_->setChecked(true);
    with_base_->setChecked(false);
    material_->setCurrentIndex(0);
    unit_->setCurrentIndex(0);
    // setCurrentIndex() sends no signal when the list is already at 0, so unit_changed() is called
    // outright to set the label, the rule and the enabled state.
    unit_changed();
    for (QCheckBox* box : tariff_on_) {
        // Whatever the box held before, the second step goes from off to on, so toggled(true) is
        // sent and the rate fields come up enabled.
        box->setChecked(false);
        box->setChecked(true);
    }
}

// Index 1 is the cubic metre entry, by the order of addItem() in the constructor; input() and
// restore() count on the same order. Density is used for cubic metres only, so it and the material
// list are switched off for tonnes.
void VeltranForm::unit_changed() {
    const bool cubic = unit_->currentIndex() == 1;
    volume_label_->setText(cubic ? QStringLiteral("За рейс, м³:") : QStringLiteral("За рейс, т:"));
    volume_->set_rule(cubic ? range::volume() : range::mass());
    density_->setEnabled(cubic);
    material_->setEnabled(cubic);
}

void VeltranForm::material_chosen() {
    const tronvel::kit::Material* m =
        tronvel::kit::find_material(material_->currentData().toString());
    // Null means that the entry has no material behind it, and the density in the field stays as
    // it is.
    if (!m) return;
    // Setting the value in code does not send textEdited, so the list keeps the chosen material
    // instead of falling back to index 0.
    density_->set_value(m->density);
    // A cargo name already typed wins over the material's.
    if (cargo_->text().trimmed().isEmpty()) cargo_->setText(m->name);
}

QStringList VeltranForm::form_errors() const {
    // The first ticked box ends the search; an empty list means there is nothing to complain
    // about.
    for (const QCheckBox* box : tariff_on_)
        if (box->isChecked()) return {};
    return {QStringLiteral("Выберите хотя бы один тариф")};
}

TripInput VeltranForm::input() const {
    TripInput in;
    in.distance_ab = number(distance_ab_);
    in.with_base = with_base_->isChecked();
    in.base_a = number(base_a_);
    in.b_base = number(b_base_);
    in.b_a = number(b_a_);
    // The cast cuts off any fraction: 2.9 would give 2 trips.
    in.trip_count = static_cast<int>(number(trip_count_));
    in.in_cubic_metres = unit_->currentIndex() == 1;
    in.volume = number(volume_);
    in.density = number(density_);
    in.fuel_rate = number(fuel_rate_);
    in.fuel_price = number(fuel_price_);
    for (int i = 0; i < TARIFF_COUNT; ++i) in.tariff_on[i] = tariff_on_[i]->isChecked();
    in.rate_ton = number(rate_ton_);
    in.rate_tkm = number(rate_tkm_);
    in.hours = number(hours_);
    in.rate_hourly = number(rate_hourly_);
    in.driver_percent = number(driver_percent_);
    in.driver_per_trip = number(driver_fixed_);
    in.days = number(days_);
    in.daily_rate = number(daily_rate_);
    return in;
}

tronvel::kit::Calculation VeltranForm::calculate() {
    const TripInput in = input();
    // Qualified, because plain calculate would find the member function here.
    const TripResult r = veltran::calculate(in);
    const QString a = point_a_->text().trimmed();
    const QString b = point_b_->text().trimmed();
    // show_result() reads last_route_ and last_cargo_, so both are set before it is called. An
    // empty place becomes a dash, so that A alone gives "A → —".
    last_route_ = (a.isEmpty() ? QStringLiteral("—") : a) + QStringLiteral(" → ") +
                  (b.isEmpty() ? QStringLiteral("—") : b);
    last_cargo_ = cargo_->text().trimmed();
    last_input_ = in;
    last_result_ = r;
    calculated_ = true;
    show_result(in, r);

    tronvel::kit::Calculation c;
    c.description =
        QStringLiteral("%1, %2, %3 т, %4 %5")
            .arg(last_route_, last_cargo_.isEmpty() ? QStringLiteral("груз") : last_cargo_,
                 format_fixed(r.tonnes_total, 1))
            .arg(in.trip_count)
            .arg(tronvel::kit::plural(in.trip_count, QStringLiteral("рейс"),
                                      QStringLiteral("рейса"), QStringLiteral("рейсов")));
    // The headline is what the customer pays, the largest revenue. An index of -1 means that no
    // tariff is on, and using it would read outside the array.
    if (r.most_expensive >= 0)
        c.result = money(r.tariffs[r.most_expensive].revenue) + QStringLiteral(" (") +
                   tariff_label(r.most_expensive) + QLatin1Char(')');
    else
        c.result = format_money(0) + QStringLiteral(" ₽ (Не выбран)");

    // The keyed fields, then the choices this form reads back its own way,
    // then the figures worked out.
    tronvel::Json& p = c.params;
    tronvel::kit::write_fields(this, p);
    p[vk::unit] = in.in_cubic_metres ? UNIT_CUBIC : UNIT_TONNES;
    // Flags are written for all the tariffs, on or off, since restore() takes a missing one as
    // off.
    for (int i = 0; i < TARIFF_COUNT; ++i) p[TARIFF_KEYS[i]] = in.tariff_on[i];
    p[vk::fuel_cost] = r.fuel_cost;
    p["tonnes_total"] = r.tonnes_total;
    p["fuel_distance"] = r.fuel_distance;
    p["fuel_liters"] = r.fuel_litres;
    return c;
}

void VeltranForm::restore(const tronvel::Json& p) {
    using namespace tronvel::kit;
    // The unit first: it sets the rule the amount is checked by.
    if (const auto unit = read_text(p, vk::unit))
        unit_->setCurrentIndex(*unit == QString::fromUtf8(UNIT_CUBIC) ? 1 : 0);
    // By now a cubic-metre record has moved the list to 1 and, through the signal, put
    // range::volume() on volume_. Restored earlier, the amount would meet whatever rule was left
    // from before.
    CalculatorForm::restore(p);
    // A tariff flag that is missing is not set, as the customer message reads it.
    for (int i = 0; i < TARIFF_COUNT; ++i)
        tariff_on_[i]->setChecked(read_flag(p, TARIFF_KEYS[i]).value_or(false));
}

void VeltranForm::show_result(const TripInput& in, const TripResult& r) {
    if (QWidget* hint = results()->findChild<QWidget*>(QStringLiteral("hint"))) hint->hide();

    if (r.best >= 0) {
        const TariffResult& best = r.tariffs[r.best];
        // The banner goes by the profit with percentage pay, whereas loses_money in the table also
        // takes in the fixed pay. A best tariff at 500 ₽ with the one and -200 ₽ with the other
        // gets the trophy here and the red mark there.
        const bool loss = below_zero(best.percent.profit);
        best_banner_->setText(QStringLiteral("%1 Лучший тариф: %2 — прибыль %3 (%4%)")
                                  .arg(loss ? QStringLiteral("⚠️") : QStringLiteral("🏆"),
                                       tariff_label(r.best), money(best.percent.profit),
                                       format_fixed(best.percent.margin_percent, 1)));
        best_banner_->setStyleSheet(
            QStringLiteral("font-size: 14pt; font-weight: bold; padding: 8px; border-radius: 5px; "
                           "color: %1; background-color: %2;")
                .arg(loss ? QStringLiteral("#b02a37") : QStringLiteral("#1b5e20"),
                     loss ? QStringLiteral("#fdecea") : QStringLiteral("#e8f5e9")));
    }
    // The bold tag works because QLabel detects rich text by itself unless told otherwise.
    if (r.most_expensive >= 0)
        price_line_->setText(
            QStringLiteral("💰 Стоимость для заказчика: <b>%1</b> (%2)")
                .arg(money(r.tariffs[r.most_expensive].revenue), tariff_label(r.most_expensive)));
    price_line_->setStyleSheet(
        QStringLiteral("font-size: 12pt; color: #1a2a3a; padding: 2px 8px;"));

    QStringList lines;
    lines << QStringLiteral("📍 %1").arg(last_route_);
    lines << QStringLiteral("📦 %1: %2 т (%3 × %4 т)")
                 .arg(last_cargo_.isEmpty() ? QStringLiteral("Груз") : last_cargo_,
                      format_fixed(r.tonnes_total, 1),
                      QStringLiteral("%1 %2")
                          .arg(in.trip_count)
                          .arg(tronvel::kit::plural(in.trip_count, QStringLiteral("рейс"),
                                                    QStringLiteral("рейса"),
                                                    QStringLiteral("рейсов"))),
                      tonnes(r.tonnes_per_trip));
    lines << QStringLiteral("🛣️ Пробег для топлива: %1 км%2")
                 .arg(format_fixed(r.fuel_distance, 1),
                      in.with_base ? QStringLiteral(" (с базой и обратными рейсами)") : QString());
    lines << QStringLiteral("⛽ Топливо: %1 л · %2")
                 .arg(format_fixed(r.fuel_litres, 1), money(r.fuel_cost));
    lines << QStringLiteral("🧾 Суточные: %1 (%2 дн. × %3)")
                 .arg(money(r.allowance), tronvel::kit::field_text(in.days), money(in.daily_rate));
    summary_->setText(lines.join(QLatin1Char('\n')));

    // One column per tariff that is on; the best one green, a loss red.
    QList<int> shown;
    for (int i = 0; i < TARIFF_COUNT; ++i)
        if (r.tariffs[i].enabled) shown << i;
    // Ten row names, matched by position with values in the loop below. A row added to one needs
    // its place in the other, and rows 0, 4 and 7 are also picked out by number.
    const QStringList rows = {
        QStringLiteral("Выручка"),
        QStringLiteral("Топливо"),
        QStringLiteral("Суточные"),
        QStringLiteral("ЗП водителя (%1%)").arg(tronvel::kit::field_text(in.driver_percent)),
        QStringLiteral("Прибыль при ЗП %"),
        QStringLiteral("Рентабельность при ЗП %"),
        QStringLiteral("ЗП водителя (фикс)"),
        QStringLiteral("Прибыль при фиксе"),
        QStringLiteral("Рентабельность при фиксе"),
        QStringLiteral("Итог"),
    };
    // clear() drops the cells and headers of the last run but keeps the row and column counts, so
    // both are set again for the tariffs now on.
    table_->clear();
    table_->setRowCount(rows.size());
    table_->setColumnCount(shown.size());
    table_->setVerticalHeaderLabels(rows);
    const QColor best_fill(0xe8, 0xf5, 0xe9);
    const QColor loss_text(0xb0, 0x2a, 0x37);
    for (int c = 0; c < shown.size(); ++c) {
        // c counts the columns shown and i the tariffs: with the first tariff off, column 0 holds
        // tariff 1.
        const int i = shown[c];
        const TariffResult& t = r.tariffs[i];
        const bool best = i == r.best;
        table_->setHorizontalHeaderItem(
            c, new QTableWidgetItem((best ? QStringLiteral("🏆 ") : QString()) + tariff_label(i)));
        // Each pair is the text and whether it is printed red. A margin follows the sign of its
        // profit, since without revenue the margin is 0 while the profit may be -1800 ₽ from fuel
        // alone. In the last row a loss is checked before best, so the best tariff can still read
        // as a loss.
        const QList<QPair<QString, bool>> values = {
            {money(t.revenue), false},
            {money(r.fuel_cost), false},
            {money(r.allowance), false},
            {money(t.percent.pay), false},
            {money(t.percent.profit), below_zero(t.percent.profit)},
            {format_fixed(t.percent.margin_percent, 1) + QLatin1Char('%'),
             below_zero(t.percent.profit)},
            {money(t.fixed.pay), false},
            {money(t.fixed.profit), below_zero(t.fixed.profit)},
            {format_fixed(t.fixed.margin_percent, 1) + QLatin1Char('%'),
             below_zero(t.fixed.profit)},
            {t.loses_money ? QStringLiteral("🔴 Убыток")
             : best        ? QStringLiteral("🏆 Лучший")
                           : QStringLiteral("✅ Прибыль"),
             t.loses_money},
        };
        for (int row = 0; row < values.size(); ++row) {
            QTableWidgetItem* item = cell(values[row].first);
            if (best) item->setBackground(best_fill);
            if (values[row].second) item->setForeground(loss_text);
            if (best || row == 0 || row == 4 || row == 7) {
                QFont f = item->font();
                f.setBold(best || row == 0);
                item->setFont(f);
            }
            table_->setItem(row, c, item);
        }
    }
    // The height is the header, the frame on both sides and each row. The rows are resized before
    // they are summed, or heights from the old contents could cut off the last lines.
    int height = table_->horizontalHeader()->sizeHint().height() + 2 * table_->frameWidth();
    table_->resizeRowsToContents();
    for (int row = 0; row < table_->rowCount(); ++row) height += table_->rowHeight(row);
    table_->setFixedHeight(height);

    for (QWidget* w : {static_cast<QWidget*>(best_banner_), static_cast<QWidget*>(price_line_),
                       static_cast<QWidget*>(summary_), static_cast<QWidget*>(table_)})
        w->show();
}

std::optional<tronvel::kit::Report> VeltranForm::report() const {
    if (!calculated_) return std::nullopt;
    const TripInput& in = last_input_;
    const TripResult& r = last_result_;
    tronvel::kit::Report rep;
    rep.title =
        QString::fromUtf8(tronvel::names::veltran) + QStringLiteral(" — расчёт стоимости рейса");
    rep.subtitle = last_route_;
    rep.inputs = {
        {QStringLiteral("Маршрут"), last_route_},
        {QStringLiteral("Груз"), last_cargo_},
        {QStringLiteral("Рейсов"), static_cast<double>(in.trip_count)},
        {QStringLiteral("Тонн всего"), r.tonnes_total},
        {QStringLiteral("А→Б, км"), in.distance_ab},
        {QStringLiteral("С базой/гаражом"),
         in.with_base ? QStringLiteral("да") : QStringLiteral("нет")},
        {QStringLiteral("Пробег для топлива, км"), r.fuel_distance},
        {QStringLiteral("Топливо, л"), r.fuel_litres},
        {QStringLiteral("Топливо, ₽"), r.fuel_cost},
        {QStringLiteral("ЗП водителя, % от выручки"), in.driver_percent},
        {QStringLiteral("ЗП водителя, фикс за рейс, ₽"), in.driver_per_trip},
        {QStringLiteral("Суточные, ₽"), r.allowance},
    };
    rep.columns = QStringList{"Тариф",
                              "Выручка, ₽",
                              "Топливо, ₽",
                              "Суточные, ₽",
                              "ЗП %, ₽",
                              "Прибыль (ЗП %), ₽",
                              "Рентабельность (ЗП %), %",
                              "ЗП фикс, ₽",
                              "Прибыль (фикс), ₽",
                              "Рентабельность (фикс), %"};
    // One entry per column: only the two margin columns, the seventh and the tenth, have a format
    // of their own.
    rep.column_formats = QStringList{"", "", "", "", "", "", "0.0", "", "", "0.0"};
    int worst = -1;
    for (int i = 0; i < TARIFF_COUNT; ++i) {
        const TariffResult& t = r.tariffs[i];
        if (!t.enabled) continue;
        // rows.size() before the push is the number this row will get, which differs from i when
        // an earlier tariff is off. With only tariffs 1 and 2 on and 2 the best, best_row is 1.
        if (i == r.best) rep.best_row = static_cast<int>(rep.rows.size());
        // Judged by the profit with percentage pay. A tie keeps the earlier row, and worst < 0
        // lets the first one in.
        if (worst < 0 ||
            tronvel::kit::compare_money(t.percent.profit, r.tariffs[worst].percent.profit) < 0) {
            worst = i;
            rep.worst_row = static_cast<int>(rep.rows.size());
        }
        rep.rows.push_back({tariff_label(i), t.revenue, r.fuel_cost, r.allowance, t.percent.pay,
                            t.percent.profit, t.percent.margin_percent, t.fixed.pay, t.fixed.profit,
                            t.fixed.margin_percent});
    }
    // A lone tariff is best and worst at once, and only the best mark is kept.
    if (rep.rows.size() < 2) rep.worst_row = -1;
    rep.note = QStringLiteral("Зелёным — лучший тариф, красным — наименее выгодный.");
    return rep;
}

}  // namespace veltran
