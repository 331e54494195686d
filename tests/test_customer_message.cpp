// The customer message of each calculator, the generic message, and the
// number forms they use.
#include <QtTest>
#include <cmath>
#include <limits>

#include "base/settings.h"
#include "store/customer_message.h"
#include "store/json_io.h"
#include "store/message_format.h"

using tronvel::Json;

// QFETCH takes the records out of a QVariant, which needs Json declared as a metatype in this
// source as well.
Q_DECLARE_METATYPE(Json)

namespace {

Json rec(const char* json) {
    // Json::parse throws on malformed text, so a typing error in a row cannot pass as an empty
    // record. 700 becomes an integer and 700.0 a real, and the messages show the two differently.
    return Json::parse(json);
}

// The expected lines; every message ends with the site line.
QString msg(const QStringList& lines) {
    // The lines are joined by line feeds with none at the end; an empty string in the list stands
    // for a blank line.
    return (lines + QStringList{QStringLiteral("🌐 ") + tronvel::settings::site_address()})
        .join(QLatin1Char('\n'));
}

}  // namespace

// The tests go from small to large: number formats, values as stored and as shown, then whole
// messages with ties and cuts. A slot whose name ends in _data fills the rows for the slot named
// without it, and no state is kept from row to row. Amounts in the messages follow the same
// rounding as number_formats, so when both fail, start with the formats.
class TestCustomerMessage : public QObject {
    Q_OBJECT

private slots:
    void number_formats_data();
    void number_formats();
    void as_stored_data();
    void as_stored();
    void as_shown_is_the_head_of_as_stored_data();
    void as_shown_is_the_head_of_as_stored();
    void messages_data();
    void messages();
    void ties_to_the_kopeck_data();
    void ties_to_the_kopeck();
    void huge_texts_are_cut_data();
    void huge_texts_are_cut();
};

// format is "money" for two decimals with commas between groups, or the number of decimals as text
// for the plain fixed form. Both round the exact binary value, and an exact tie goes to the even
// digit.
void TestCustomerMessage::number_formats_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    const double inf = std::numeric_limits<double>::infinity();

    QTest::newRow("money integer") << "money" << 207000.0 << "207,000.00";
    QTest::newRow("money half") << "money" << 1234.5 << "1,234.50";
    QTest::newRow("money zero") << "money" << 0.0 << "0.00";
    QTest::newRow("money below a thousand") << "money" << 100.0 << "100.00";
    QTest::newRow("money grouping") << "money" << 1234567.891 << "1,234,567.89";
    QTest::newRow("money negative") << "money" << -1234.5 << "-1,234.50";
    // The commas have to be set after rounding: 999.999 first becomes 1000.00 and only then needs
    // a group mark.
    QTest::newRow("money carry into a group") << "money" << 999.999 << "1,000.00";
    QTest::newRow("money negative carry") << "money" << -999.999 << "-1,000.00";
    QTest::newRow("money 1e16") << "money" << 1e16 << "10,000,000,000,000,000.00";
    // A double this large is a whole number with digits of its own; those are written out, not a 1
    // followed by 300 zeros.
    QTest::newRow("money 1e300")
        << "money" << 1e300
        << "1,000,000,000,000,000,052,504,760,255,204,420,248,704,468,581,108,159,154,915,854,115,"
           "511,802,457,988,908,195,786,371,375,080,447,864,043,704,443,832,883,878,176,942,523,"
           "235,360,430,575,644,792,184,786,706,982,848,387,200,926,575,803,737,830,233,794,788,"
           "090,059,368,953,234,970,799,945,081,119,038,967,640,880,074,652,742,780,142,494,579,"
           "258,788,820,056,842,838,115,669,472,196,386,865,459,400,540,160.00";
    // 0.125 is exactly 1/8, halfway between 0.12 and 0.13, and the even 2 is kept. In the next row
    // 0.375 is exactly 3/8 and goes up to the even 8.
    QTest::newRow("money exact tie to even") << "money" << 0.125 << "0.12";
    QTest::newRow("money tie rounds up to even") << "money" << 0.375 << "0.38";
    // 2.675 has no exact binary form; it is stored as about 2.6749999999999998, below the tie, and
    // goes down. 999.995 is stored slightly above its tie, so it goes up and carries into the
    // thousands.
    QTest::newRow("money just below the tie") << "money" << 2.675 << "2.67";
    QTest::newRow("money just above the tie") << "money" << 999.995 << "1,000.00";
    // A zero loses its sign, but a negative amount that only rounds to zero keeps it: -0.001 gives
    // -0.00.
    QTest::newRow("money negative zero") << "money" << -0.0 << "0.00";
    QTest::newRow("money negative rounds to zero") << "money" << -0.001 << "-0.00";
    QTest::newRow("money zero from arithmetic") << "money" << -1.0 * 0.0 << "0.00";
    QTest::newRow("money NaN") << "money" << std::nan("") << "NaN";
    QTest::newRow("money infinity") << "money" << inf << "Infinity";
    QTest::newRow("money minus infinity") << "money" << -inf << "-Infinity";

    QTest::newRow("one integer") << "1" << 45.0 << "45.0";
    QTest::newRow("one no grouping") << "1" << 1234.56 << "1234.6";
    QTest::newRow("one tie to even") << "1" << 0.25 << "0.2";
    // 0.05 is stored a little above the halfway point and gives 0.1, whereas 0.25 in the row
    // before is exact and ties to 0.2.
    QTest::newRow("one just above the tie") << "1" << 0.05 << "0.1";
    QTest::newRow("one negative") << "1" << -12.34 << "-12.3";
    QTest::newRow("one negative to zero") << "1" << -0.04 << "-0.0";
    QTest::newRow("one negative zero") << "1" << -0.0 << "0.0";
    QTest::newRow("one NaN") << "1" << std::nan("") << "NaN";

    QTest::newRow("two pads") << "2" << 12.5 << "12.50";
    QTest::newRow("two tie") << "2" << 0.125 << "0.12";
    QTest::newRow("two below the tie") << "2" << 2.675 << "2.67";
    QTest::newRow("two no grouping") << "2" << 1234567.891 << "1234567.89";
    QTest::newRow("two minus infinity") << "2" << -inf << "-Infinity";

    QTest::newRow("three pads") << "3" << 1.6 << "1.600";
    // 2.0625 is exactly 2 + 1/16, halfway between 2.062 and 2.063, and takes the even last digit.
    QTest::newRow("three tie to even") << "3" << 2.0625 << "2.062";
    QTest::newRow("three below the tie") << "3" << 1.0005 << "1.000";
    QTest::newRow("three negative") << "3" << -1.6 << "-1.600";
    QTest::newRow("three small negative") << "3" << -0.0004 << "-0.000";
    // This is the negative double nearest to zero; it still counts as negative and not as a zero,
    // so the sign stays.
    QTest::newRow("three smallest negative") << "3" << -5e-324 << "-0.000";
}

void TestCustomerMessage::number_formats() {
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, expected);
    namespace fmt = tronvel::message_format;
    // A format other than "money" has to be written in digits: toInt gives 0 for other text, and
    // the row would then be checked without decimals.
    const QString got = format == "money" ? fmt::money(value) : fmt::fixed(value, format.toInt());
    QCOMPARE(got, expected);
}

// as_stored gives the plain text of a JSON value: a text without quotes, null as nothing, a
// container as compact JSON with its keys in the order written. Integers and reals stay
// distinguishable, which is why a message can show a distance as 700 in one row and 700.0 in
// another.
void TestCustomerMessage::as_stored_data() {
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer") << rec("3") << "3";
    QTest::newRow("negative integer") << rec("-5") << "-5";
    QTest::newRow("largest unsigned") << rec("18446744073709551615") << "18446744073709551615";
    // Read from a file, an integer beyond 64 bits keeps its digits.
    QTest::newRow("integer beyond 64 bits")
        << *tronvel::json_io::parse(QByteArrayLiteral("123456789012345678901234567890")).value
        << "123456789012345678901234567890";
    QTest::newRow("real with no fraction") << rec("700.0") << "700.0";
    QTest::newRow("real") << rec("3.5") << "3.5";
    QTest::newRow("small real") << rec("0.00001") << "1e-05";
    QTest::newRow("large real") << rec("1e16") << "1e+16";
    // Here the sign of a zero is kept, unlike in money and fixed.
    QTest::newRow("negative zero") << Json(-0.0) << "-0.0";
    QTest::newRow("NaN") << Json(std::nan("")) << "NaN";
    QTest::newRow("text") << rec(R"("  Москва\n→ Тверь ")") << "  Москва\n→ Тверь ";
    QTest::newRow("null") << rec("null") << "";
    QTest::newRow("boolean") << rec("true") << "true";
    QTest::newRow("array") << rec(R"([1, 2.5, "а"])") << R"([1,2.5,"а"])";
    QTest::newRow("map") << rec(R"({"b": 1, "a": {}})") << R"({"b":1,"a":{}})";
    // Bytes that are not UTF-8 inside a container must not throw.
    QTest::newRow("array with broken text")
        << Json::array({std::string("a\xff")}) << QString::fromUtf8("[\"a\xEF\xBF\xBD\"]");
}

void TestCustomerMessage::as_stored() {
    QFETCH(Json, value);
    QFETCH(QString, expected);
    QCOMPARE(tronvel::message_format::as_stored(value), expected);
}

// A map or an array is shown from the head of its text only; what is shown
// must be exactly the whole text cut.
void TestCustomerMessage::as_shown_is_the_head_of_as_stored_data() {
    QTest::addColumn<Json>("value");
    // Each я is one QChar but two bytes of UTF-8, so a cut counted in bytes would fall in another
    // place than one counted in characters.
    const std::string ya = QString(3000, QChar(0x044F)).toStdString();
    std::string trucks;
    // One truck is a surrogate pair, two QChars, so 5000 of them make a text 10,000 long.
    for (int i = 0; i < 5000; ++i) trucks += "🚛";
    Json numbers = Json::array();
    // Multiples of 7 go in as reals and the others as integers, so the text begins
    // [0.0,1,2,3,4,5,6,1.0,8 and mixes both number forms from the start.
    for (int i = 0; i < 100000; ++i) numbers.push_back(i % 7 ? Json(i) : Json(i / 7.0));
    Json deep = Json::array();
    // Each turn puts the array so far inside a new one: [[],0], then [[[],0],1], and so on. The
    // finished text begins with thousands of opening brackets.
    for (int i = 0; i < 5000; ++i) deep = Json::array({std::move(deep), i});
    Json keyed = Json::object();
    keyed[ya] = 1;
    keyed["b"] = ya;

    QTest::newRow("short, nested") << rec(R"({"a": [], "b": {}, "c": [1, {"d": "е"}]})");
    QTest::newRow("long array of numbers") << numbers;
    QTest::newRow("long key and long text") << keyed;
    QTest::newRow("emoji text cut at a pair") << Json::array({0, trucks});
    QTest::newRow("nested 5000 deep") << deep;
    QTest::newRow("control characters")
        << Json::array({std::string(3000, '\x01'), std::string("a\xff")});
    QTest::newRow("integer beyond 64 bits inside")
        << *tronvel::json_io::parse("[1, " + QByteArray(20000, '7') + "]").value;
}

void TestCustomerMessage::as_shown_is_the_head_of_as_stored() {
    QFETCH(Json, value);
    // The expected text is derived from as_stored, so this test shows that the two functions
    // agree; what as_stored itself gives is checked by its own rows.
    const QString whole = tronvel::message_format::as_stored(value);
    QString expected = whole;
    if (whole.size() > tronvel::SHOWN_LIMIT) {
        int cut = tronvel::SHOWN_LIMIT;
        // If the last character kept is the first half of a surrogate pair, its partner lies
        // beyond the cut, so both are dropped and the text is one short of the limit before the
        // ellipsis. A text of exactly SHOWN_LIMIT characters does not get here and stays whole.
        if (whole.at(cut - 1).isHighSurrogate()) --cut;
        expected = whole.left(cut) + QChar(0x2026);
    }
    QCOMPARE(tronvel::message_format::as_shown(value), expected);
}

// The module name picks the template, and in the trip template a tariff takes part only when its
// flag is set. In the first row 20 t × 1200 = 24,000 equals 1000 an hour × 24 hours, the default,
// so the earlier tariff, per tonne, is named. The stored fuel_cost of 5400.5 is shown, although
// 180 km × 30 / 100 × 60 would give 3,240.
void TestCustomerMessage::messages_data() {
    QTest::addColumn<Json>("record");
    QTest::addColumn<QString>("expected");

    // Trip cost.
    QTest::newRow("trip cost, equal amounts: the earlier tariff")
        << rec(R"({"id": "20260314153005", "date": "14.03.2026 15:30", "module": "🚛 Вельтран",
                   "description": "Рейс", "result": "24000 ₽",
                   "params": {"point_a": "Москва", "point_b": "Тверь", "cargo": "Щебень",
                              "unit": "тонны", "volume": 20, "trip_count": 1,
                              "tariff_ton": true, "rate_ton": 1200,
                              "tariff_tkm": false, "distance_ab": 180, "rate_tkm": 100,
                              "tariff_hourly": true, "rate_hourly": 1000,
                              "fuel_cost": 5400.5, "fuel_rate": 30, "fuel_price": 60}})")
        << msg({"🚛 ВЕЛЬТРАН - РАСЧЕТ СТОИМОСТИ РЕЙСА", "", "📅 Дата: 14.03.2026 15:30",
                "📍 Маршрут: Москва → Тверь", "📦 Груз: Щебень, 20.0 т (1 рейс)",
                "⛽ Топливо: 5,400.50 ₽", "",
                "💰 СТОИМОСТЬ ПЕРЕВОЗКИ: 24,000.00 ₽", "📊 Тариф: За тонну",
                "", "🔗 Код расчёта: 20260314153005"});
    // false, an empty array and an empty text each leave a flag unset, so the rates of 1000 and
    // 500 count for nothing and the price is 0. Missing texts leave empty places, and a missing
    // trip count reads as 1.
    QTest::newRow("trip cost, no tariff flag set, substitutes")
        << rec(R"({"module": "🚛 Вельтран",
                   "params": {"volume": 10, "tariff_ton": false, "rate_ton": 1000,
                              "tariff_tkm": [], "tariff_hourly": "", "rate_hourly": 500,
                              "fuel_cost": 0, "fuel_price": 60}})")
        << msg({"🚛 ВЕЛЬТРАН - РАСЧЕТ СТОИМОСТИ РЕЙСА", "", "📅 Дата: ", "📍 Маршрут:  → ",
                "📦 Груз: , 10.0 т (1 рейс)", "⛽ Топливо: 0.00 ₽", "",
                "💰 СТОИМОСТЬ ПЕРЕВОЗКИ: 0.00 ₽", "📊 Тариф: Не выбран", "",
                "🔗 Код расчёта: "});
    // 2 t × 5 trips = 10 t, and by tonne-kilometres 10 × 100 × 5 = 5,000. The hourly tariff takes
    // 24 hours when none are given, so 24 × 1000 = 24,000 wins; multiplied by the trips it would
    // be 120,000.
    QTest::newRow("trip cost, hourly with the default hours, not times the trips")
        << rec(R"({"id": "1", "date": "d", "module": "🚛 Вельтран",
                   "params": {"volume": 2, "trip_count": 5,
                              "tariff_tkm": 1, "distance_ab": 100, "rate_tkm": 5,
                              "tariff_hourly": 1, "rate_hourly": 1000}})")
        << msg({"🚛 ВЕЛЬТРАН - РАСЧЕТ СТОИМОСТИ РЕЙСА", "", "📅 Дата: d", "📍 Маршрут:  → ",
                "📦 Груз: , 10.0 т (5 рейс)", "⛽ Топливо: 0.00 ₽", "",
                "💰 СТОИМОСТЬ ПЕРЕВОЗКИ: 24,000.00 ₽", "📊 Тариф: Почасовая",
                "", "🔗 Код расчёта: 1"});
    // 10 m³ × 1.5 × 3 trips = 45 t, and 45 × 250 × 4.5 = 50,625. Without fuel_cost the fuel is
    // worked out over the trips: 250 × 3 × 30 / 100 × 60 = 13,500. A text that is not empty sets
    // the flag.
    QTest::newRow("trip cost, cubic metres, fuel computed without fuel_cost")
        << rec(R"({"id": "2", "date": "d", "module": "🚛 Вельтран",
                   "params": {"cargo": "Песок", "unit": "кубы", "volume": 10, "density": 1.5,
                              "trip_count": 3, "tariff_tkm": "да", "distance_ab": 250,
                              "rate_tkm": 4.5, "fuel_rate": 30, "fuel_price": 60}})")
        << msg({"🚛 ВЕЛЬТРАН - РАСЧЕТ СТОИМОСТИ РЕЙСА", "", "📅 Дата: d", "📍 Маршрут:  → ",
                "📦 Груз: Песок, 45.0 т (3 рейс)", "⛽ Топливо: 13,500.00 ₽", "",
                "💰 СТОИМОСТЬ ПЕРЕВОЗКИ: 50,625.00 ₽", "📊 Тариф: За т/км", "",
                "🔗 Код расчёта: 2"});
    // A missing density counts as 1, so 5 m³ × 2 trips = 10 t. A fuel_cost of 0 is worked out
    // anew: 100 × 2 × 30 / 100 × 60 = 3,600. The flag is a map with a key in it and so is set; the
    // tariff is named even though its rate of 0 makes the price 0.
    QTest::newRow("trip cost, fuel fallback with fuel_cost 0, real trips")
        << rec(R"({"id": "3", "date": "d", "module": "🚛 Вельтран",
                   "params": {"unit": "кубы", "volume": 5, "trip_count": 2.0,
                              "tariff_ton": {"x": 1}, "rate_ton": 0,
                              "distance_ab": 100, "fuel_cost": 0, "fuel_rate": 30,
                              "fuel_price": 60}})")
        << msg({"🚛 ВЕЛЬТРАН - РАСЧЕТ СТОИМОСТИ РЕЙСА", "", "📅 Дата: d", "📍 Маршрут:  → ",
                "📦 Груз: , 10.0 т (2.0 рейс)", "⛽ Топливо: 3,600.00 ₽", "",
                "💰 СТОИМОСТЬ ПЕРЕВОЗКИ: 0.00 ₽", "📊 Тариф: За тонну", "",
                "🔗 Код расчёта: 3"});
    // Line feeds inside texts are kept, so one line of the template can become two; the expected
    // list spells the halves as separate lines.
    QTest::newRow("trip cost, texts with line feeds")
        << rec(R"({"id": "4", "date": "14.03.2026\n15:30", "module": "🚛 Вельтран",
                   "params": {"point_a": "Москва,\nсклад 2", "point_b": "Тверь",
                              "cargo": "Щебень\nфракция 5-20", "volume": 1}})")
        << msg({"🚛 ВЕЛЬТРАН - РАСЧЕТ СТОИМОСТИ РЕЙСА", "", "📅 Дата: 14.03.2026", "15:30",
                "📍 Маршрут: Москва,", "склад 2 → Тверь", "📦 Груз: Щебень",
                "фракция 5-20, 1.0 т (1 рейс)", "⛽ Топливо: 0.00 ₽", "",
                "💰 СТОИМОСТЬ ПЕРЕВОЗКИ: 0.00 ₽", "📊 Тариф: Не выбран", "",
                "🔗 Код расчёта: 4"});
    // Texts that hold numbers count as those numbers; other kinds count as
    // missing where a number is needed, and as their JSON text where a text
    // is inserted.
    QTest::newRow("trip cost, values of other kinds")
        << rec(R"({"id": 20260314153005, "date": null, "module": "🚛 Вельтран",
                   "params": {"point_a": null, "point_b": {"город": "Тверь"}, "cargo": 5,
                              "volume": " 12.5 ", "trip_count": "2",
                              "tariff_ton": true, "rate_ton": "1000",
                              "tariff_hourly": true, "rate_hourly": 900, "hours": "много",
                              "fuel_cost": null, "fuel_rate": [30], "fuel_price": 60}})")
        << msg({"🚛 ВЕЛЬТРАН - РАСЧЕТ СТОИМОСТИ РЕЙСА", "",
                "📅 Дата: ", "📍 Маршрут:  → {\"город\":\"Тверь\"}", "📦 Груз: 5, 25.0 т (2 рейс)",
                "⛽ Топливо: 0.00 ₽", "",
                "💰 СТОИМОСТЬ ПЕРЕВОЗКИ: 25,000.00 ₽", "📊 Тариф: За тонну",
                "", "🔗 Код расчёта: 20260314153005"});
    // true is not taken as a number, so one trip is both counted and shown. Density 2 is not
    // applied, as the unit is not cubic metres: 4.0 t and not 8.0.
    QTest::newRow("trip cost, unusable trip count shows its substitute")
        << rec(R"({"id": "5", "date": "d", "module": "🚛 Вельтран",
                   "params": {"volume": 4, "trip_count": true, "density": 2}})")
        << msg({"🚛 ВЕЛЬТРАН - РАСЧЕТ СТОИМОСТИ РЕЙСА", "", "📅 Дата: d", "📍 Маршрут:  → ",
                "📦 Груз: , 4.0 т (1 рейс)", "⛽ Топливо: 0.00 ₽", "",
                "💰 СТОИМОСТЬ ПЕРЕВОЗКИ: 0.00 ₽", "📊 Тариф: Не выбран", "",
                "🔗 Код расчёта: 5"});

    // Tariff comparison.
    QTest::newRow("tariff comparison, tie between later tariffs, real distance")
        << rec(R"({"id": "6", "date": "14.03.2026 15:30", "module": "🛣️ Тарисвел",
                   "params": {"point_a": "Казань", "point_b": "Уфа", "weight": 20,
                              "distance": 700.0, "hours": 10, "rate_ton": 1500,
                              "rate_tkm": 3, "rate_hourly": 2000, "rate_km": 60}})")
        << msg({"🛣️ ТАРИСВЕЛ - СРАВНЕНИЕ ТАРИФОВ", "",
                "📅 Дата: 14.03.2026 15:30", "📍 Маршрут: Казань → Уфа", "📏 Расстояние: 700.0 км",
                "⚖️ Вес груза: 20.0 т", "⏱️ Время: 10 ч", "",
                "💰 МАКСИМАЛЬНАЯ СТОИМОСТЬ: 42,000.00 ₽",
                "📊 Тариф: За тонно-км", "", "🔗 Код расчёта: 6"});
    // A tariff takes part only with a rate above zero, so -5 and 0 drop out. The hourly rate of
    // 500 stays in without any hours and wins with 0 × 500 = 0, which differs from having no
    // tariff at all, where the line reads Не выбран.
    QTest::newRow("tariff comparison, hourly without hours is still a candidate")
        << rec(R"({"id": "7", "date": "d", "module": "🛣️ Тарисвел",
                   "params": {"distance": 700, "rate_ton": -5, "rate_km": 0,
                              "rate_hourly": 500}})")
        << msg({"🛣️ ТАРИСВЕЛ - СРАВНЕНИЕ ТАРИФОВ", "", "📅 Дата: d",
                "📍 Маршрут:  → ", "📏 Расстояние: 700 км", "⚖️ Вес груза: 0.0 т",
                "⏱️ Время: 0 ч", "",
                "💰 МАКСИМАЛЬНАЯ СТОИМОСТЬ: 0.00 ₽", "📊 Тариф: Почасовая",
                "", "🔗 Код расчёта: 7"});
    // The text "10" counts as a rate, while true and an array do not. That leaves the tariff per
    // kilometre alone, and with an unusable distance it comes to 10 × 0 = 0.
    QTest::newRow("tariff comparison, values of other kinds")
        << rec(R"({"id": "8", "date": "d", "module": "🛣️ Тарисвел",
                   "params": {"distance": "далеко", "hours": null, "weight": "7.5",
                              "rate_ton": true, "rate_km": "10", "rate_tkm": [1]}})")
        << msg({"🛣️ ТАРИСВЕЛ - СРАВНЕНИЕ ТАРИФОВ", "", "📅 Дата: d",
                "📍 Маршрут:  → ", "📏 Расстояние: 0 км", "⚖️ Вес груза: 7.5 т",
                "⏱️ Время: 0 ч", "",
                "💰 МАКСИМАЛЬНАЯ СТОИМОСТЬ: 0.00 ₽",
                "📊 Тариф: За километр", "", "🔗 Код расчёта: 8"});
    QTest::newRow("tariff comparison without a rate")
        << rec(R"({"id": "9", "date": "d", "module": "🛣️ Тарисвел",
                   "params": {"weight": 3.25, "distance": 12}})")
        << msg({"🛣️ ТАРИСВЕЛ - СРАВНЕНИЕ ТАРИФОВ", "", "📅 Дата: d",
                "📍 Маршрут:  → ", "📏 Расстояние: 12 км", "⚖️ Вес груза: 3.2 т",
                "⏱️ Время: 0 ч", "",
                "💰 МАКСИМАЛЬНАЯ СТОИМОСТЬ: 0.00 ₽", "📊 Тариф: Не выбран",
                "", "🔗 Код расчёта: 9"});

    // Volume conversion.
    QTest::newRow("volume conversion, cubic metres to tonnes")
        << rec(R"({"id": "10", "date": "d", "module": "📦 Мерилан",
                   "params": {"material": "Песок", "direction": "Пересчёт кубы → тонны",
                              "volume": 10, "mass": 16.5, "density": 1.65}})")
        << msg({"📦 МЕРИЛАН - РЕЗУЛЬТАТ ПЕРЕСЧЕТА", "", "📅 Дата: d",
                "🧱 Материал: Песок", "⚖️ Плотность: 1.650 т/м³", "",
                "📊 Результат: 10.00 м³ → 16.50 т", "🔗 Код расчёта: 10"});
    // The direction decides which quantity stands first: here the mass, 20 t, and then the volume,
    // 20 ÷ 1.6 = 12.5 m³.
    QTest::newRow("volume conversion, tonnes to cubic metres")
        << rec(R"({"id": "11", "date": "d", "module": "📦 Мерилан",
                   "params": {"material": "Щебень", "direction": "тонны → кубы",
                              "volume": 12.5, "mass": 20, "density": 1.6}})")
        << msg({"📦 МЕРИЛАН - РЕЗУЛЬТАТ ПЕРЕСЧЕТА", "", "📅 Дата: d",
                "🧱 Материал: Щебень", "⚖️ Плотность: 1.600 т/м³",
                "", "📊 Результат: 20.00 т → 12.50 м³", "🔗 Код расчёта: 11"});

    // Fuel.
    QTest::newRow("full fuel form")
        << rec(R"({"id": "12", "date": "d", "module": "⛽ Дизорат",
                   "params": {"forecast": {"distance": 450, "consumption": 32.5,
                                           "liters": 146.25, "cost": 9506.25},
                              "fact": {"liters": 150, "distance": 455.5,
                                       "actual_consumption": 32.931, "price": 65,
                                       "cost": 9750}}})")
        << msg({"⛽ ДИЗОРАТ - РЕЗУЛЬТАТЫ", "", "📅 Дата: d", "", "🔮 ПРОГНОЗ:", "📏 Расстояние: 450 км",
                "🛢️ Расход: 32.5 л/100км", "⛽ Топливо: 146.2 л",
                "💰 Стоимость: 9,506.25 ₽", "", "📊 ФАКТ:", "⛽ Израсходовано: 150 л",
                "📏 Пробег: 455.5 км", "📈 Расход: 32.93 л/100км",
                "💰 Потрачено: 9,750.00 ₽", "", "🔗 Код расчёта: 12"});
    // With a fact price of 0 the line for the money spent is left blank, although cost holds 1234.
    // The separating blank line stays as well, hence two empty strings in a row.
    QTest::newRow("full fuel form, fact price 0")
        << rec(R"({"id": "13", "date": "d", "module": "⛽ Дизорат",
                   "params": {"forecast": {"distance": 100.0, "consumption": 30,
                                           "liters": 30, "cost": 0},
                              "fact": {"liters": 31.5, "distance": 100,
                                       "actual_consumption": 31.5, "price": 0,
                                       "cost": 1234}}})")
        << msg({"⛽ ДИЗОРАТ - РЕЗУЛЬТАТЫ", "", "📅 Дата: d", "",
                "🔮 ПРОГНОЗ:", "📏 Расстояние: 100.0 км", "🛢️ Расход: 30 л/100км",
                "⛽ Топливо: 30.0 л", "💰 Стоимость: 0.00 ₽", "",
                "📊 ФАКТ:", "⛽ Израсходовано: 31.5 л", "📏 Пробег: 100 км", "📈 Расход: 31.50 л/100км",
                "", "", "🔗 Код расчёта: 13"});
    // forecast is no map and reads as an empty block, and the text "x" reads as 0. The price of 60
    // is above zero, so the line for the money spent is there, with 0.00.
    QTest::newRow("full fuel form, blocks lacking keys read 0")
        << rec(R"({"id": "14", "date": "d", "module": "⛽ Дизорат",
                   "params": {"forecast": 5, "fact": {"price": 60, "liters": "x"}}})")
        << msg({"⛽ ДИЗОРАТ - РЕЗУЛЬТАТЫ", "", "📅 Дата: d", "", "🔮 ПРОГНОЗ:", "📏 Расстояние: 0 км",
                "🛢️ Расход: 0 л/100км", "⛽ Топливо: 0.0 л",
                "💰 Стоимость: 0.00 ₽", "", "📊 ФАКТ:", "⛽ Израсходовано: 0 л",
                "📏 Пробег: 0 км", "📈 Расход: 0.00 л/100км", "💰 Потрачено: 0.00 ₽", "",
                "🔗 Код расчёта: 14"});
    // The short form takes description and result from the record itself; 9506.0 stands as stored,
    // without grouping or a rouble sign.
    QTest::newRow("short fuel form without fact")
        << rec(R"({"id": "15", "date": "d", "module": "⛽ Дизорат",
                   "description": "Прогноз расхода", "result": 9506.0,
                   "params": {"forecast": {"distance": 450}}})")
        << msg({"⛽ ДИЗОРАТ", "", "📅 d", "📝 Прогноз расхода", "💰 9506.0", "", "🔗 Код расчёта: 15"});

    // Order density.
    QTest::newRow("order density without level")
        << rec(R"({"id": "16", "date": "d", "module": "📊 Ордиум",
                   "params": {"start": "Москва", "end": "Тула", "orders": 42, "weight": 18.5,
                              "distance": 1200, "density": 75.5, "competition": "Высокая",
                              "recommendation": "Брать заказы\nв обе стороны"}})")
        << msg({"📊 ОРДИУМ - АНАЛИЗ МАРШРУТА", "", "📅 Дата: d", "📍 Маршрут: Москва → Тула",
                "📦 Заказов: 42 в месяц", "⚖️ Вес: 18.5 т", "📏 Пробег: 1200 км", "",
                "📊 ПЛОТНОСТЬ: 75.5% (Н/Д)", "🏢 Конкуренция: Высокая", "",
                "💡 РЕКОМЕНДАЦИЯ:", "Брать заказы", "в обе стороны", "", "🔗 Код расчёта: 16"});
    // A null level and a missing recommendation read Н/Д, but false is a value and is shown as its
    // JSON text. Orders that are no number read 0, while the text "12" counts as 12.
    QTest::newRow("order density, substitutes and other kinds")
        << rec(R"({"id": "17", "date": "d", "module": "📊 Ордиум",
                   "params": {"orders": "много", "weight": "12", "level": null,
                              "competition": false, "extra": 1}})")
        << msg({"📊 ОРДИУМ - АНАЛИЗ МАРШРУТА", "", "📅 Дата: d", "📍 Маршрут:  → ",
                "📦 Заказов: 0 в месяц", "⚖️ Вес: 12 т", "📏 Пробег: 0 км", "",
                "📊 ПЛОТНОСТЬ: 0% (Н/Д)", "🏢 Конкуренция: false", "", "💡 РЕКОМЕНДАЦИЯ:", "Н/Д", "",
                "🔗 Код расчёта: 17"});

    // Generic.
    QTest::newRow("known module with empty params")
        << rec(R"({"id": "18", "date": "d", "module": "⛽ Дизорат", "description": "Расчёт",
                   "result": "120 л", "params": {}})")
        << msg({"🚛 ТРОНВЕЛ v0.3.0", "", "📅 d", "🔧 Модуль: ⛽ Дизорат", "📝 Расчёт", "",
                "💰 Результат: 120 л", "", "🔗 Код расчёта: 18"});
    QTest::newRow("known module without params")
        << rec(R"({"id": "19", "date": "d", "module": "🚛 Вельтран", "result": "1 ₽"})")
        << msg({"🚛 ТРОНВЕЛ v0.3.0", "", "📅 d", "🔧 Модуль: 🚛 Вельтран", "📝 ", "",
                "💰 Результат: 1 ₽", "", "🔗 Код расчёта: 19"});
    // An array under params counts like no params at all, and a known module then falls back to
    // the generic message.
    QTest::newRow("known module with params that are not a map")
        << rec(R"({"id": "20", "date": "d", "module": "🚛 Вельтран", "params": [1, 2]})")
        << msg({"🚛 ТРОНВЕЛ v0.3.0", "", "📅 d", "🔧 Модуль: 🚛 Вельтран", "📝 ", "",
                "💰 Результат: ", "", "🔗 Код расчёта: 20"});
    // Names are compared exactly. These bytes are the motorway emoji without the U+FE0F that
    // follows it in the known name, so the record gets the generic message in spite of its params.
    QTest::newRow("name without its variation selector is another module")
        << rec("{\"id\": \"21\", \"date\": \"d\", \"module\": \"\xF0\x9F\x9B\xA3 Тарисвел\","
               " \"params\": {\"rate_km\": 5}}")
        << msg({"🚛 ТРОНВЕЛ v0.3.0", "", "📅 d", "🔧 Модуль: \xF0\x9F\x9B\xA3 Тарисвел", "📝 ", "",
                "💰 Результат: ", "", "🔗 Код расчёта: 21"});
    QTest::newRow("unknown module, results of other kinds")
        << rec(R"({"id": "22", "date": "14.03.2026 15:30", "module": "🎯 Флотиса",
                   "description": "Игра\nокончена", "result": 207000.0, "params": {"score": 5}})")
        << msg({"🚛 ТРОНВЕЛ v0.3.0", "", "📅 14.03.2026 15:30", "🔧 Модуль: 🎯 Флотиса", "📝 Игра",
                "окончена", "", "💰 Результат: 207000.0", "", "🔗 Код расчёта: 22"});
    QTest::newRow("record without module")
        << rec(R"({"id": "23", "description": null, "result": {"a": [1]}})")
        << msg({"🚛 ТРОНВЕЛ v0.3.0", "", "📅 ", "🔧 Модуль: ", "📝 ", "", "💰 Результат: {\"a\":[1]}",
                "", "🔗 Код расчёта: 23"});
}

void TestCustomerMessage::messages() {
    QFETCH(Json, record);
    QFETCH(QString, expected);
    QCOMPARE(tronvel::build_customer_message(record), expected);
}

// Amounts that read the same are the same amount: the earliest tariff wins,
// also when binary arithmetic leaves a later one a few ulps above it.
void TestCustomerMessage::ties_to_the_kopeck_data() {
    QTest::addColumn<Json>("record");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("tariff");
    // 16.1 × 1500 is 24150.000000000004; 10.5 × 2300 is 24150.
    QTest::newRow("trip cost, hourly a few ulps above") << rec(R"({"module": "🚛 Вельтран",
                   "params": {"volume": 10.5, "tariff_ton": true, "rate_ton": 2300,
                              "tariff_hourly": true, "hours": 16.1, "rate_hourly": 1500}})")
                                                        << "24,150.00"
                                                        << "За тонну";
    // 24150.004 is the larger number, but both amounts read 24,150.00, so the earlier tariff is
    // named. In the next row 24150.01 reads differently, and the later tariff wins.
    QTest::newRow("trip cost, half a kopeck above still reads the same")
        << rec(R"({"module": "🚛 Вельтран",
                   "params": {"volume": 1, "tariff_ton": true, "rate_ton": 24150,
                              "tariff_hourly": true, "hours": 1, "rate_hourly": 24150.004}})")
        << "24,150.00"
        << "За тонну";
    QTest::newRow("trip cost, a kopeck above wins") << rec(R"({"module": "🚛 Вельтран",
                   "params": {"volume": 1, "tariff_ton": true, "rate_ton": 24150,
                              "tariff_hourly": true, "hours": 1, "rate_hourly": 24150.01}})")
                                                    << "24,150.01"
                                                    << "Почасовая";
    QTest::newRow("tariff comparison, hourly a few ulps above")
        << rec(R"({"module": "🛣️ Тарисвел",
                   "params": {"weight": 10.5, "distance": 0, "hours": 16.1, "rate_ton": 2300,
                              "rate_hourly": 1500}})")
        << "24,150.00"
        << "За тонну";
    // 3 × 0.1 is 0.30000000000000004.
    QTest::newRow("tariff comparison, per kilometre a few ulps above")
        << rec(R"({"module": "🛣️ Тарисвел",
                   "params": {"weight": 0.3, "distance": 3, "rate_ton": 1, "rate_km": 0.1}})")
        << "0.30"
        << "За тонну";
}

void TestCustomerMessage::ties_to_the_kopeck() {
    QFETCH(Json, record);
    QFETCH(QString, price);
    QFETCH(QString, tariff);
    const QString message = tronvel::build_customer_message(record);
    // The two templates word the price line differently, so either wording will do. The colon
    // before the price and the rouble sign after it fence it in: 24,150.00 cannot match inside a
    // longer amount.
    QVERIFY2(message.contains(QStringLiteral("СТОИМОСТЬ: ") + price + QStringLiteral(" ₽\n")) ||
                 message.contains(QStringLiteral("СТОИМОСТЬ ПЕРЕВОЗКИ: ") + price +
                                  QStringLiteral(" ₽\n")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("📊 Тариф: ") + tariff + QStringLiteral("\n")),
             qPrintable(message));
}

// A text of megabytes in a record once cost seconds per copy: each value a
// message inserts is cut as the history table cuts it. Up to the limit the
// message is exactly as before.
void TestCustomerMessage::huge_texts_are_cut_data() {
    QTest::addColumn<Json>("record");
    QTest::addColumn<QString>("expected");
    const QString limit(tronvel::SHOWN_LIMIT, QChar(0x044F));  // "я", two bytes each
    const QString cut = limit + QChar(0x2026);
    const auto generic = [](const QString& description) {
        return Json{{"id", "7"},
                    {"date", "d"},
                    {"module", "М"},
                    {"description", description.toStdString()},
                    {"result", "1 ₽"}};
    };
    const auto generic_message = [](const QString& description) {
        return msg({"🚛 ТРОНВЕЛ v0.3.0", "", "📅 d", "🔧 Модуль: М", "📝 " + description, "",
                    "💰 Результат: 1 ₽", "", "🔗 Код расчёта: 7"});
    };
    QTest::newRow("description at the limit") << generic(limit) << generic_message(limit);
    // The ellipsis comes on top of the limit, so the shown text is SHOWN_LIMIT letters and one
    // character more.
    QTest::newRow("one over") << generic(limit + "ж") << generic_message(cut);
    // 10 << 20 is 10,485,760 letters of two bytes each, 20 MiB in the record.
    QTest::newRow("20 MB") << generic(QString(10 << 20, QChar(0x044F))) << generic_message(cut);
    // The first truck starts at the last place within the limit, so a plain cut would keep half of
    // its surrogate pair. The whole emoji is dropped instead, which leaves SHOWN_LIMIT - 1 letters
    // before the ellipsis.
    QTest::newRow("emoji across the limit")
        << generic(QString(tronvel::SHOWN_LIMIT - 1, 'a') + QStringLiteral("🚛🚛"))
        << generic_message(QString(tronvel::SHOWN_LIMIT - 1, 'a') + QChar(0x2026));
    // Values of the calculators' templates too, lines of their own kept.
    QTest::newRow("route point") << Json{{"id", "8"},
                                         {"date", "d"},
                                         {"module", "🚛 Вельтран"},
                                         {"params",
                                          {{"point_a", QString(3 << 20, 'A').toStdString()},
                                           {"point_b", "Тверь"},
                                           {"volume", 1}}}}
                                 << msg({"🚛 ВЕЛЬТРАН - РАСЧЕТ СТОИМОСТИ РЕЙСА", "", "📅 Дата: d",
                                         "📍 Маршрут: " + QString(tronvel::SHOWN_LIMIT, 'A') +
                                             "… → Тверь",
                                         "📦 Груз: , 1.0 т (1 рейс)", "⛽ Топливо: 0.00 ₽",
                                         "", "💰 СТОИМОСТЬ ПЕРЕВОЗКИ: 0.00 ₽",
                                         "📊 Тариф: Не выбран", "", "🔗 Код расчёта: 8"});
    // The text repeats three characters: о, к and a line feed. The expected tail "о…" fits only
    // while SHOWN_LIMIT is one more than a multiple of three (1000 would give 333 repeats and one
    // letter), so a changed limit may need another tail here.
    QTest::newRow("recommendation of many lines")
        << Json{{"id", "9"},
                {"date", "d"},
                {"module", "📊 Ордиум"},
                {"params",
                 {{"start", "А"},
                  {"end", "Б"},
                  {"recommendation", QString("ок\n").repeated(1 << 20).toStdString()}}}}
        << msg({"📊 ОРДИУМ - АНАЛИЗ МАРШРУТА", "", "📅 Дата: d", "📍 Маршрут: А → Б",
                "📦 Заказов: 0 в месяц", "⚖️ Вес: 0 т", "📏 Пробег: 0 км", "",
                "📊 ПЛОТНОСТЬ: 0% (Н/Д)", "🏢 Конкуренция: Н/Д", "", "💡 РЕКОМЕНДАЦИЯ:",
                QString("ок\n").repeated(tronvel::SHOWN_LIMIT / 3) + "о…", "", "🔗 Код расчёта: 9"});
}

void TestCustomerMessage::huge_texts_are_cut() {
    QFETCH(Json, record);
    QFETCH(QString, expected);
    QCOMPARE(tronvel::build_customer_message(record), expected);
}

// QTEST_GUILESS_MAIN starts a QCoreApplication only, so this test runs without a display; building
// a message needs no widgets, unlike copying it.
QTEST_GUILESS_MAIN(TestCustomerMessage)
#include "test_customer_message.moc"
