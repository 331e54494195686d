/*
 * Turns a stored calculation record into the text sent to a customer. build_customer_message asks
 * template_lines for the body; that picks a template from the record's module and its params, and
 * falls back to a general one built from the record alone. The templates read their keys through
 * Fields, which puts substitutes in place of missing or unusable values, so an incomplete record
 * still gives a full message. Two of them also work out prices anew and let TariffChoice pick the
 * dearest. No state outlives a call: the small helper objects only point into the caller's record.
 */
#include "store/customer_message.h"

#include <tronvel/json_map.h>
#include <tronvel/known_names.h>

#include <QStringList>
#include <optional>
#include <string>

#include "base/settings.h"
#include "store/json_io.h"
#include "store/message_format.h"

namespace tronvel {

namespace {

namespace fmt = message_format;

namespace vk = keys::veltran;
namespace tk = keys::tarisvel;
namespace mk = keys::merilan;
namespace dk = keys::dizorat;
namespace ok = keys::ordium;

using json_map::find;

// A number key reads as every reader of a record reads one
// (tronvel/json_map.h); an integer beyond 64 bits is still a number.
std::optional<double> number_in(const Json* value) {
    if (!value) return std::nullopt;
    // Integers beyond 64 bits are held as JSON binary values rather than numbers, so their digits
    // are asked for first and parsed from text; everything else goes the ordinary way.
    const std::string digits = json_io::big_integer_digits(*value);
    if (!digits.empty()) return json_map::number_in_text(digits);
    return json_map::number_value(*value);
}

// Reads the keys of one map (the record, its params or a block of them);
// anything that is not a map reads as an empty one.
class Fields {
public:
    explicit Fields(const Json* map) : map_(map) {}

    // Tells only that the key is there, not that its value is usable: a text that is no number
    // still counts, and number() then gives the substitute for it.
    bool has(const char* key) const { return find(map_, key) != nullptr; }

    // The substitute stands in both for a missing key and for a value that does not read as a
    // number. A stored 0 is a number and is kept.
    double number(const char* key, double substitute) const {
        return number_in(find(map_, key)).value_or(substitute);
    }

    // A number key inserted as stored shows the value it is computed with.
    // Inserted values are cut as the table cuts them: a text of megabytes
    // costs what a short one does (the record keeps all of it).
    QString stored_number(const char* key, const char* substitute) const {
        // The test is the one number() makes, so text and arithmetic fall back together. This
        // holds only while callers pass matching substitutes to both, as with 1 and "1" for the
        // trip count: an unreadable count is then computed as 1 and shown as 1.
        const Json* value = find(map_, key);
        if (!number_in(value)) return QString::fromUtf8(substitute);
        return fmt::as_shown(*value);
    }

    // A text key inserted as stored; null counts as missing.
    QString text(const char* key, const char* substitute = "") const {
        const Json* value = find(map_, key);
        if (!value || value->is_null()) return QString::fromUtf8(substitute);
        return fmt::as_shown(*value);
    }

    // The key's text for comparisons; a value of another kind never matches.
    std::string plain_text(const char* key) const {
        // json_map::string takes the map by reference, so a null map has to be ruled out before it
        // is dereferenced.
        const std::string* value = map_ ? json_map::string(*map_, key) : nullptr;
        return value ? *value : std::string();
    }

    // A missing flag, or one that cannot be read as a flag, counts as not set.
    bool flag(const char* key) const { return map_ && json_map::flag(*map_, key).value_or(false); }

private:
    // Not owned: the record must outlive this object. May be null, when a block was looked up and
    // not found.
    const Json* map_;
};

// The most expensive of the offered tariffs; the earliest wins a tie.
// Amounts are weighed as the message shows them, to the kopeck: 16.1 × 1500
// is 24150.000000000004 in binary and must tie with 10.5 × 2300.
class TariffChoice {
public:
    // The first offer is taken whatever its amount, even 0, so that a tariff without a rate is
    // still named. Later ones must be strictly greater after rounding, which makes the order of
    // the calls decide ties. The amount is kept unrounded; rounding serves the comparison only.
    void offer(const char* label, double amount) {
        if (chosen_ && !(fmt::to_kopeck(amount) > fmt::to_kopeck(price_))) return;
        chosen_ = true;
        name_ = QString::fromUtf8(label);
        price_ = amount;
    }
    // With no offer made the message still has its tariff line, next to a price of 0.
    QString name() const { return chosen_ ? name_ : QStringLiteral("Не выбран"); }
    double price() const { return chosen_ ? price_ : 0.0; }

private:
    bool chosen_ = false;
    QString name_;
    double price_ = 0.0;
};

// Each template ends with this line, which puts it right above the site address.
QString code_line(const Fields& record) {
    return QStringLiteral("🔗 Код расчёта: ") + record.text("id");
}

QStringList trip_cost(const Fields& record, const Fields& params) {
    const double trips = params.number(vk::trip_count, 1);
    const double volume = params.number(vk::volume, 0);
    // Cargo given in cubic metres is turned into tons by density; any other unit, a missing one
    // included, is taken as tons already. With volume 10, density 1.5 and 2 trips this gives 30 t
    // for cubic metres and 20 t otherwise.
    const double tons = params.plain_text(vk::unit) == vk::unit_cubic
                            ? volume * params.number(vk::density, 1) * trips
                            : volume * trips;
    const double distance = params.number(vk::distance_ab, 0);

    TariffChoice choice;
    // Here the flags decide which tariffs compete, not the rates: a flagged tariff whose rate is
    // missing is offered at 0.
    if (params.flag(vk::tariff_ton))
        choice.offer("За тонну", tons * params.number(vk::rate_ton, 0));
    if (params.flag(vk::tariff_tkm))
        choice.offer("За т/км", tons * distance * params.number(vk::rate_tkm, 0));
    if (params.flag(vk::tariff_hourly))
        choice.offer("Почасовая", params.number(vk::hours, 24) * params.number(vk::rate_hourly, 0));

    double fuel = params.number(vk::fuel_cost, 0);
    // A stored cost other than 0 is used as it is. Otherwise the cost is worked out from litres
    // per 100 km, but only when both price and rate are present: 100 km, 2 trips, 30 l and 60 ₽ a
    // litre give 100 × 2 × 30 / 100 × 60 = 3600 ₽. Without them it stays 0.
    if (fuel == 0 && params.has(vk::fuel_price) && params.has(vk::fuel_rate))
        fuel = distance * trips * params.number(vk::fuel_rate, 0) / 100 *
               params.number(vk::fuel_price, 0);

    return {
        QStringLiteral("🚛 ВЕЛЬТРАН - РАСЧЕТ СТОИМОСТИ РЕЙСА"),
        QString(),
        QStringLiteral("📅 Дата: ") + record.text("date"),
        QStringLiteral("📍 Маршрут: ") + params.text(vk::point_a) + QStringLiteral(" → ") +
            params.text(vk::point_b),
        QStringLiteral("📦 Груз: ") + params.text(vk::cargo) + QStringLiteral(", ") +
            fmt::fixed(tons, 1) + QStringLiteral(" т (") +
            params.stored_number(vk::trip_count, "1") + QStringLiteral(" рейс)"),
        QStringLiteral("⛽ Топливо: ") + fmt::money(fuel) + QStringLiteral(" ₽"),
        QString(),
        QStringLiteral("💰 СТОИМОСТЬ ПЕРЕВОЗКИ: ") + fmt::money(choice.price()) +
            QStringLiteral(" ₽"),
        QStringLiteral("📊 Тариф: ") + choice.name(),
        QString(),
        code_line(record),
    };
}

// Computes the prices from the stored inputs instead of reading a stored result, so the message
// follows the weight, distance, hours and rates in params.
QStringList tariff_comparison(const Fields& record, const Fields& params) {
    const double weight = params.number(tk::weight, 0);
    const double distance = params.number(tk::distance, 0);
    const double hours = params.number(tk::hours, 0);
    const double rate_ton = params.number(tk::rate_ton, 0);
    const double rate_tkm = params.number(tk::rate_tkm, 0);
    const double rate_hourly = params.number(tk::rate_hourly, 0);
    const double rate_km = params.number(tk::rate_km, 0);

    TariffChoice choice;
    // This module has no flags to go by, so a positive rate is what enters a tariff. For 20 t over
    // 100 km, 500 a ton gives 10000, while 6 a ton-kilometre and 120 a kilometre both give 12000;
    // the ton-kilometre tariff is named, being offered earlier.
    if (rate_ton > 0) choice.offer("За тонну", weight * rate_ton);
    if (rate_tkm > 0) choice.offer("За тонно-км", weight * distance * rate_tkm);
    if (rate_hourly > 0) choice.offer("Почасовая", hours * rate_hourly);
    if (rate_km > 0) choice.offer("За километр", distance * rate_km);

    return {
        QStringLiteral("🛣️ ТАРИСВЕЛ - СРАВНЕНИЕ ТАРИФОВ"),
        QString(),
        QStringLiteral("📅 Дата: ") + record.text("date"),
        QStringLiteral("📍 Маршрут: ") + params.text(tk::point_a) + QStringLiteral(" → ") +
            params.text(tk::point_b),
        QStringLiteral("📏 Расстояние: ") + params.stored_number(tk::distance, "0") +
            QStringLiteral(" км"),
        QStringLiteral("⚖️ Вес груза: ") + fmt::fixed(weight, 1) + QStringLiteral(" т"),
        QStringLiteral("⏱️ Время: ") + params.stored_number(tk::hours, "0") +
            QStringLiteral(" ч"),
        QString(),
        QStringLiteral("💰 МАКСИМАЛЬНАЯ СТОИМОСТЬ: ") + fmt::money(choice.price()) +
            QStringLiteral(" ₽"),
        QStringLiteral("📊 Тариф: ") + choice.name(),
        QString(),
        code_line(record),
    };
}

QStringList volume_conversion(const Fields& record, const Fields& params) {
    const QString volume = fmt::fixed(params.number(mk::volume, 0), 2);
    const QString mass = fmt::fixed(params.number(mk::mass, 0), 2);
    // The direction is searched for the marker rather than compared with it, so text around the
    // marker does no harm. It only decides which side of the arrow each amount stands on: both
    // amounts are read from params, and nothing is converted here.
    const bool to_mass =
        params.plain_text(mk::direction).find(mk::volume_to_mass) != std::string::npos;
    const QString result = to_mass
                               ? volume + QStringLiteral(" м³ → ") + mass + QStringLiteral(" т")
                               : mass + QStringLiteral(" т → ") + volume + QStringLiteral(" м³");
    return {
        QStringLiteral("📦 МЕРИЛАН - РЕЗУЛЬТАТ ПЕРЕСЧЕТА"),
        QString(),
        QStringLiteral("📅 Дата: ") + record.text("date"),
        QStringLiteral("🧱 Материал: ") + params.text(mk::material),
        QStringLiteral("⚖️ Плотность: ") +
            fmt::fixed(params.number(mk::density, 0), 3) + QStringLiteral(" т/м³"),
        QString(),
        QStringLiteral("📊 Результат: ") + result,
        code_line(record),
    };
}

// The blocks' keys have no substitutes of their own: a missing or unusable
// one reads as 0.
QStringList full_fuel(const Fields& record, const Fields& forecast, const Fields& fact) {
    // Without a positive price the text is empty but keeps its place in the list, so the message
    // shows a blank line there.
    const QString spent = fact.number(dk::price, 0) > 0
                              ? QStringLiteral("💰 Потрачено: ") +
                                    fmt::money(fact.number(dk::cost, 0)) + QStringLiteral(" ₽")
                              : QString();
    return {
        QStringLiteral("⛽ ДИЗОРАТ - РЕЗУЛЬТАТЫ"),
        QString(),
        QStringLiteral("📅 Дата: ") + record.text("date"),
        QString(),
        QStringLiteral("🔮 ПРОГНОЗ:"),
        QStringLiteral("📏 Расстояние: ") + forecast.stored_number(dk::distance, "0") +
            QStringLiteral(" км"),
        QStringLiteral("🛢️ Расход: ") + forecast.stored_number(dk::consumption, "0") +
            QStringLiteral(" л/100км"),
        QStringLiteral("⛽ Топливо: ") + fmt::fixed(forecast.number(dk::liters, 0), 1) +
            QStringLiteral(" л"),
        QStringLiteral("💰 Стоимость: ") + fmt::money(forecast.number(dk::cost, 0)) +
            QStringLiteral(" ₽"),
        QString(),
        QStringLiteral("📊 ФАКТ:"),
        QStringLiteral("⛽ Израсходовано: ") + fact.stored_number(dk::liters, "0") +
            QStringLiteral(" л"),
        QStringLiteral("📏 Пробег: ") + fact.stored_number(dk::distance, "0") +
            QStringLiteral(" км"),
        QStringLiteral("📈 Расход: ") + fmt::fixed(fact.number(dk::actual_consumption, 0), 2) +
            QStringLiteral(" л/100км"),
        spent,
        QString(),
        code_line(record),
    };
}

// Uses the description and result already stored in the record, since the forecast and fact blocks
// are not both there to read.
QStringList short_fuel(const Fields& record) {
    return {
        QStringLiteral("⛽ ДИЗОРАТ"),
        QString(),
        QStringLiteral("📅 ") + record.text("date"),
        QStringLiteral("📝 ") + record.text("description"),
        QStringLiteral("💰 ") + record.text("result"),
        QString(),
        code_line(record),
    };
}

// Density, level and recommendation are shown as stored, with no calculation. "Н/Д" replaces only
// missing or null texts; an empty text stays empty.
QStringList order_density(const Fields& record, const Fields& params) {
    return {
        QStringLiteral("📊 ОРДИУМ - АНАЛИЗ МАРШРУТА"),
        QString(),
        QStringLiteral("📅 Дата: ") + record.text("date"),
        QStringLiteral("📍 Маршрут: ") + params.text(ok::start) + QStringLiteral(" → ") +
            params.text(ok::end),
        QStringLiteral("📦 Заказов: ") + params.stored_number(ok::orders, "0") +
            QStringLiteral(" в месяц"),
        QStringLiteral("⚖️ Вес: ") + params.stored_number(ok::weight, "0") +
            QStringLiteral(" т"),
        QStringLiteral("📏 Пробег: ") + params.stored_number(ok::distance, "0") +
            QStringLiteral(" км"),
        QString(),
        QStringLiteral("📊 ПЛОТНОСТЬ: ") + params.stored_number(ok::density, "0") +
            QStringLiteral("% (") + params.text(ok::level, "Н/Д") + QStringLiteral(")"),
        QStringLiteral("🏢 Конкуренция: ") + params.text(ok::competition, "Н/Д"),
        QString(),
        QStringLiteral("💡 РЕКОМЕНДАЦИЯ:"),
        params.text(ok::recommendation, "Н/Д"),
        QString(),
        code_line(record),
    };
}

// Reads nothing but the record's own keys, which is why it can serve records without params and
// modules that have no template.
QStringList generic(const Fields& record) {
    return {
        QStringLiteral("🚛 ТРОНВЕЛ v0.3.0"),
        QString(),
        QStringLiteral("📅 ") + record.text("date"),
        QStringLiteral("🔧 Модуль: ") + record.text("module"),
        QStringLiteral("📝 ") + record.text("description"),
        QString(),
        QStringLiteral("💰 Результат: ") + record.text("result"),
        QString(),
        code_line(record),
    };
}

QStringList template_lines(const Json& calculation) {
    const Fields record(&calculation);
    // Checked before the module: a known module with missing or empty params would otherwise get
    // its own template filled with zeros and blanks.
    const Json* params_value = find(&calculation, "params");
    if (!params_value || !params_value->is_object() || params_value->empty())
        return generic(record);

    const Fields params(params_value);
    const std::string module = record.plain_text("module");
    if (module == names::veltran) return trip_cost(record, params);
    if (module == names::tarisvel) return tariff_comparison(record, params);
    if (module == names::merilan) return volume_conversion(record, params);
    if (module == names::dizorat) {
        // Both blocks must be present for the long form; one alone gives the short one. Their kind
        // is not checked here, so a block that is not a map still selects the long form and reads
        // as zeros.
        if (params.has(dk::forecast) && params.has(dk::fact))
            return full_fuel(record, Fields(find(params_value, dk::forecast)),
                             Fields(find(params_value, dk::fact)));
        return short_fuel(record);
    }
    if (module == names::ordium) return order_density(record, params);
    return generic(record);
}

}  // namespace

QString build_customer_message(const Json& calculation) {
    QStringList lines = template_lines(calculation);
    // Added here rather than in the templates, so that every message ends with the address,
    // whichever template was chosen.
    lines << QStringLiteral("🌐 ") + settings::site_address();
    return lines.join(QLatin1Char('\n'));
}

}  // namespace tronvel
