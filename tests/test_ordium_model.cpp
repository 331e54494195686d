// The route analysis model: densities worked by hand, the bounds, the level
// boundaries as shown to one decimal, places typed by hand, refusals, the
// recommendation and the text density map.
#include <QtTest>
#include <cmath>
#include <limits>

#include "ordium/density_map.h"
#include "ordium/region_reference.h"
#include "ordium/route_score.h"
#include "ordium/score_breakdown.h"

using namespace ordium;

// Lets QTest carry Competition in a data column. The macro has to stand at global scope and before
// the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(ordium::Competition)

namespace {

// Turns the optional factor into a word, so that a failed comparison prints something readable. An
// empty optional means that nothing pulls the density down. The switch has no default, which lets
// the compiler warn when a Factor is added; a value outside the enum gives an empty string, which
// matches no data row.
QString factor_name(const std::optional<Factor>& f) {
    if (!f) return QStringLiteral("none");
    switch (*f) {
        case Factor::Region:
            return QStringLiteral("region");
        case Factor::Orders:
            return QStringLiteral("orders");
        case Factor::Weight:
            return QStringLiteral("weight");
        case Factor::Distance:
            return QStringLiteral("distance");
        case Factor::Competition:
            return QStringLiteral("competition");
    }
    return QString();
}

}  // namespace

// The model adds points to the mean of the two places' base densities: 1.5 per order above or
// below 20, at most +30; −0.5 per tonne short of 20; −2 per 100 km beyond the first 100, at most
// −20; and +10, 0 or −15 for low, medium or high competition. The sum is held to 0–100 and rounded
// to one decimal, and the level follows from the rounded figure. The data rows fix these numbers,
// so a change to a coefficient or cap means working them out again.
class TestOrdiumModel : public QObject {
    Q_OBJECT

private slots:
    void reference();
    void scores_data();
    void scores();
    void levels_data();
    void levels();
    void refusals_data();
    void refusals();
    void recommendation_detail_data();
    void recommendation_detail();
    void competition_words();
    void breakdown_data();
    void breakdown();
    void map_bar_data();
    void map_bar();
    void map_rows();
    void map_text();
};

// The places the hauliers of the help work in are all known, and the map's
// order (densest first) is the reference's own.
void TestOrdiumModel::reference() {
    // The name doubles as the failure message, so a missing place is named in the log.
    for (const char* name : {"Екатеринбург", "Нижний Тагил", "Каменск-Уральский", "Первоуральск",
                             "Красноуфимск", "Арти", "Челябинск", "Пермь", "Тюмень", "Курган"})
        QVERIFY2(RegionReference::find(QString::fromUtf8(name)), name);
    const auto& regions = RegionReference::regions();
    // The loop checks the two properties of the table that other code leans on: densities stay
    // within 0–100, and no region is denser than the one before it. Equal neighbours are allowed.
    for (size_t i = 0; i < regions.size(); ++i) {
        QVERIFY(regions[i].base_density >= 0 && regions[i].base_density <= 100);
        if (i > 0) QVERIFY(regions[i - 1].base_density >= regions[i].base_density);
    }
    // Lookup ignores case, outer spaces and repeated inner spaces, and canonical_name returns the
    // reference's own spelling.
    QCOMPARE(RegionReference::base_density(QStringLiteral("  нижний   тагил ")), 62.0);
    QCOMPARE(RegionReference::canonical_name(QStringLiteral("  нижний   тагил ")),
             QStringLiteral("Нижний Тагил"));
    // A place missing from the reference counts as 50, the neutral base, so it neither adds nor
    // takes points by itself.
    QCOMPARE(RegionReference::base_density(QStringLiteral("Малодегтярский карьер")), 50.0);
    // For an unknown place only the spacing is tidied; the letters stay as typed, since there is
    // no reference spelling to take.
    QCOMPARE(RegionReference::canonical_name(QStringLiteral(" Малодегтярский  карьер")),
             QStringLiteral("Малодегтярский карьер"));
}

void TestOrdiumModel::scores_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<double>("orders");
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("distance");
    QTest::addColumn<Competition>("competition");
    // raw is the plain sum, which may leave 0–100; density is the same figure after the bounds and
    // the rounding. Both are given so that a wrong sum can't hide behind a bound: a raw of 125 and
    // one of 105 would both show as 100.
    QTest::addColumn<double>("raw");
    QTest::addColumn<double>("density");
    QTest::addColumn<QString>("level");
    // The factor with the most negative pull, or "none". The region's pull is the base minus 50,
    // so a route can have a weakest factor even when its other inputs are neutral.
    QTest::addColumn<QString>("weakest");
    const auto low = Competition::Low, mid = Competition::Medium, high = Competition::High;

    // base 50; every input at its neutral value.
    QTest::newRow("neutral route")
        << "Заимка"
        << "Сосновка" << 20.0 << 20.0 << 100.0 << mid << 50.0 << 50.0 << "🟡 СРЕДНЯЯ"
        << "none";
    // base (85 + 25) / 2 = 55; orders 1.5 × (12 − 20) = −12; weight
    // 0.5 × (15 − 20) = −2.5; distance −2 × (200 − 100) / 100 = −2;
    // 55 − 12 − 2.5 − 2 = 38.5. The region pulls +5, so orders pull most.
    QTest::newRow("Екатеринбург → Арти")
        << "Екатеринбург"
        << "Арти" << 12.0 << 15.0 << 200.0 << mid << 38.5 << 38.5 << "🔴 НИЗКАЯ"
        << "orders";
    // 85 + 1.5 × 10 = 100: the top reached without the bound.
    QTest::newRow("100 exactly") << "Екатеринбург"
                                 << "Екатеринбург" << 30.0 << 20.0 << 100.0 << mid << 100.0 << 100.0
                                 << "🟢 ВЫСОКАЯ"
                                 << "none";
    // 85 + 30 (orders capped at 40) + 0 (25 t earns no more than 20 t) + 0
    // (50 km below the free 100) + 10 = 125, held at 100.
    QTest::newRow("above 100 held")
        << "Екатеринбург"
        << "Екатеринбург" << 40.0 << 25.0 << 50.0 << low << 125.0 << 100.0 << "🟢 ВЫСОКАЯ"
        << "none";
    // orders 1000 still +30.
    QTest::newRow("orders capped") << "Екатеринбург"
                                   << "Екатеринбург" << 1000.0 << 20.0 << 100.0 << low << 125.0
                                   << 100.0 << "🟢 ВЫСОКАЯ"
                                   << "none";
    // base 27.5; orders 1.5 × (5 − 20) = −22.5; weight 0.5 × (10 − 20) = −5;
    // 27.5 − 22.5 − 5 = 0. Region (27.5 − 50 = −22.5) and orders tie: the
    // region comes first.
    QTest::newRow("0 exactly") << "Арти"
                               << "Ирбит" << 5.0 << 10.0 << 100.0 << mid << 0.0 << 0.0 << "🔴 НИЗКАЯ"
                               << "region";
    // 25 − 30 − 10 − 20 (1100 km) − 15 = −50, held at 0; orders (−30) pull
    // more than the region (−25).
    QTest::newRow("below 0 held") << "Арти"
                                  << "Арти" << 0.0 << 0.0 << 1100.0 << high << -50.0 << 0.0
                                  << "🔴 НИЗКАЯ"
                                  << "orders";
    // 50 + 30 − 10 (0 t) − 20 (distance capped) = 50.
    QTest::newRow("weight and distance capped")
        << "Заимка"
        << "Сосновка" << 60.0 << 0.0 << 5000.0 << mid << 50.0 << 50.0 << "🟡 СРЕДНЯЯ"
        << "distance";
    // Typed by hand, in any case and spacing: " екатеринбург " is the
    // reference's 85; the quarry is a place of its own at 50. base 67.5;
    // high competition −15: 52.5.
    QTest::newRow("typed places") << " екатеринбург "
                                  << "Малодегтярский карьер" << 20.0 << 20.0 << 100.0 << high
                                  << 52.5 << 52.5 << "🟡 СРЕДНЯЯ"
                                  << "competition";
    // base (50 + 25) / 2 = 37.5 below the neutral 50: the region pulls −12.5.
    QTest::newRow("typed start, poor end")
        << "Малодегтярский карьер"
        << "Арти" << 20.0 << 20.0 << 80.0 << mid << 37.5 << 37.5 << "🔴 НИЗКАЯ"
        << "region";

    // The boundaries, as the figure is shown. 25 + 1.5 × 5 + 0.5 × (19.1 − 20)
    // − 2 × 105 / 100 + 10 = 25 + 7.5 − 0.45 − 2.1 + 10 = 39.95 (the double
    // sum lands just below it), shown 40.0.
    QTest::newRow("39.95 shows 40.0")
        << "Арти"
        << "Арти" << 25.0 << 19.1 << 205.0 << low << 39.95 << 40.0 << "🟡 СРЕДНЯЯ"
        << "region";
    // distance −2 × 105.5 / 100 = −2.11: 39.94, shown 39.9.
    QTest::newRow("39.94 shows 39.9")
        << "Арти"
        << "Арти" << 25.0 << 19.1 << 205.5 << low << 39.94 << 39.9 << "🔴 НИЗКАЯ"
        << "region";
    // 50 − 2 × 500 / 100 = 40 and 50 − 2 × 505 / 100 = 39.9.
    QTest::newRow("40.0") << "Заимка"
                          << "Сосновка" << 20.0 << 20.0 << 600.0 << mid << 40.0 << 40.0
                          << "🟡 СРЕДНЯЯ"
                          << "distance";
    // Five kilometres more than the row above cost 0.1 point, and that alone moves the level from
    // middle to low: 40.0 still belongs to the middle one.
    QTest::newRow("39.9") << "Заимка"
                          << "Сосновка" << 20.0 << 20.0 << 605.0 << mid << 39.9 << 39.9
                          << "🔴 НИЗКАЯ"
                          << "distance";
    // 85 + 0.5 × (17.7 − 20) − 2 × 195 / 100 = 85 − 1.15 − 3.9 = 79.95
    // (the double sum lands just below), shown 80.0.
    QTest::newRow("79.95 shows 80.0")
        << "Екатеринбург"
        << "Екатеринбург" << 20.0 << 17.7 << 295.0 << mid << 79.95 << 80.0 << "🟢 ВЫСОКАЯ"
        << "distance";
    // distance −2 × 195.5 / 100 = −3.91: 79.94, shown 79.9.
    QTest::newRow("79.94 shows 79.9")
        << "Екатеринбург"
        << "Екатеринбург" << 20.0 << 17.7 << 295.5 << mid << 79.94 << 79.9 << "🟡 СРЕДНЯЯ"
        << "distance";
    // 85 − 2 × 250 / 100 = 80 and 85 − 2 × 255 / 100 = 79.9.
    QTest::newRow("80.0") << "Екатеринбург"
                          << "Екатеринбург" << 20.0 << 20.0 << 350.0 << mid << 80.0 << 80.0
                          << "🟢 ВЫСОКАЯ"
                          << "distance";
    // The upper boundary works the same way: 80.0 is already high, while 79.9 stays in the middle.
    QTest::newRow("79.9") << "Екатеринбург"
                          << "Екатеринбург" << 20.0 << 20.0 << 355.0 << mid << 79.9 << 79.9
                          << "🟡 СРЕДНЯЯ"
                          << "distance";
}

void TestOrdiumModel::scores() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(double, orders);
    QFETCH(double, weight);
    QFETCH(double, distance);
    QFETCH(Competition, competition);
    QFETCH(double, raw);
    QFETCH(double, density);
    QFETCH(QString, level);
    QFETCH(QString, weakest);

    // The braces fill the route's fields by position. Orders, weight and distance are all doubles,
    // so swapping two of them would still compile.
    const ScoreOutcome out = score_route({start, end, orders, weight, distance, competition});
    // A scored route has no errors and a score; a refused one has errors and no score. The score
    // is checked before it is dereferenced.
    QVERIFY(out.errors.empty());
    QVERIFY(out.score);
    const RouteScore& s = *out.score;
    // The sum of doubles can miss the decimal figure by a tiny amount, so raw is compared with a
    // tolerance; 17 digits in the message make such a miss visible.
    QVERIFY2(std::fabs(s.raw - raw) < 1e-9, qPrintable(QString::number(s.raw, 'g', 17)));
    // Stored as the double nearest to the one-decimal figure, so that it
    // prints as "40.0", never "39.99999".
    QCOMPARE(s.density, density);
    // QCOMPARE allows doubles a small relative difference. Seventeen significant digits tell any
    // two doubles apart, so comparing the printed forms demands the very same value.
    QCOMPARE(QString::number(s.density, 'g', 17), QString::number(density, 'g', 17));
    QVERIFY(s.density >= 0 && s.density <= 100);
    QCOMPARE(s.level.text, level);
    QCOMPARE(factor_name(s.weakest), weakest);
    // The newline is part of the check: a detail line has to follow the advice, whatever the
    // level.
    QVERIFY(s.recommendation.startsWith(s.level.advice + QLatin1Char('\n')));
}

void TestOrdiumModel::levels_data() {
    // level_of gets densities here that score_route would already have rounded, which shows that
    // it rounds to one decimal by itself.
    QTest::addColumn<double>("density");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("advice");
    const QString low = QStringLiteral("🔴 НИЗКАЯ"), mid = QStringLiteral("🟡 СРЕДНЯЯ"),
                  high = QStringLiteral("🟢 ВЫСОКАЯ");
    const QString low_c = QStringLiteral("#C41E3A"), mid_c = QStringLiteral("#F57C00"),
                  high_c = QStringLiteral("#2E7D32");
    const QString low_a = QStringLiteral("Сменить направление или кооперироваться"),
                  mid_a = QStringLiteral("Искать обратные загрузки"),
                  high_a = QStringLiteral("Увеличить частоту рейсов, добавить точки");
    QTest::newRow("0") << 0.0 << low << low_c << low_a;
    // The lower boundary from both sides: 39.94 rounds to 39.9 and stays low, 39.95 rounds to 40.0
    // and is middle. Comparing the unrounded value with 40 would call 39.95 low while the screen
    // shows 40.0.
    QTest::newRow("39.9") << 39.9 << low << low_c << low_a;
    QTest::newRow("39.94") << 39.94 << low << low_c << low_a;
    QTest::newRow("39.95") << 39.95 << mid << mid_c << mid_a;
    QTest::newRow("40") << 40.0 << mid << mid_c << mid_a;
    QTest::newRow("79.9") << 79.9 << mid << mid_c << mid_a;
    // Rounds to 80.0, so it is high although the value itself is under 80.
    QTest::newRow("79.95") << 79.95 << high << high_c << high_a;
    QTest::newRow("80") << 80.0 << high << high_c << high_a;
    QTest::newRow("100") << 100.0 << high << high_c << high_a;
}

void TestOrdiumModel::levels() {
    QFETCH(double, density);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QFETCH(QString, advice);
    const LevelInfo info = level_of(density);
    QCOMPARE(info.text, text);
    QCOMPARE(info.colour, colour);
    QCOMPARE(info.advice, advice);
}

void TestOrdiumModel::refusals_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<double>("orders");
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("distance");
    // The names of the refused fields, in the order the errors must come.
    QTest::addColumn<QStringList>("fields");
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();

    QTest::newRow("negative orders") << "Арти"
                                     << "Пермь" << -1.0 << 20.0 << 100.0 << QStringList{"orders"};
    // Orders are a count and must be whole. Weight and distance may have fractions, as 17.7 t and
    // 205.5 km do in the scores.
    QTest::newRow("fractional orders") << "Арти"
                                       << "Пермь" << 12.5 << 20.0 << 100.0 << QStringList{"orders"};
    // Only values below zero are refused; zero weight and zero orders are scored, with −10 and −30
    // points.
    QTest::newRow("negative weight") << "Арти"
                                     << "Пермь" << 10.0 << -0.5 << 100.0 << QStringList{"weight"};
    QTest::newRow("negative distance")
        << "Арти"
        << "Пермь" << 10.0 << 20.0 << -100.0 << QStringList{"distance"};
    // NaN is neither below zero nor above it, so a plain sign test would let it through. All three
    // fields must be reported together, not just the first.
    QTest::newRow("not a number") << "Арти"
                                  << "Пермь" << nan << nan << nan
                                  << QStringList{"orders", "weight", "distance"};
    // The valid weight between two infinite inputs must not appear in the list.
    QTest::newRow("infinite") << "Арти"
                              << "Пермь" << inf << 20.0 << -inf
                              << QStringList{"orders", "distance"};
    // An empty name and one of spaces alone both count as missing.
    QTest::newRow("no places") << ""
                               << "  " << 10.0 << 20.0 << 100.0 << QStringList{"start", "end"};
}

void TestOrdiumModel::refusals() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(double, orders);
    QFETCH(double, weight);
    QFETCH(double, distance);
    QFETCH(QStringList, fields);
    // The empty braces give competition its zero value; the refusals tested here do not depend on
    // it.
    const ScoreOutcome out = score_route({start, end, orders, weight, distance, {}});
    QVERIFY(!out.score);
    QStringList seen;
    for (const InputError& e : out.errors) {
        seen << e.field;
        QVERIFY(!e.message.isEmpty());
    }
    // Comparing whole lists catches a missing error, an extra one and a wrong order at once.
    QCOMPARE(seen, fields);
}

// The second line names what pulls the figure down most, with its points.
void TestOrdiumModel::recommendation_detail_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<double>("orders");
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("distance");
    QTest::addColumn<Competition>("competition");
    // Fragments that the second line must contain. The numbers in it use a decimal comma and the
    // true minus sign "−", not a hyphen.
    QTest::addColumn<QStringList>("pieces");

    // base (72 + 25) / 2 = 48.5: −1.5 below 50, the weaker end is Арти.
    QTest::newRow("region") << "Пермь"
                            << "Арти" << 20.0 << 20.0 << 100.0 << Competition::Medium
                            << QStringList{"регион Арти (25 %)", "48,5 %", "−1,5"};
    // Пермь has a base of 72, so with it at both ends the region adds 22 points and only the input
    // changed in the row can go below zero. Here that is 1.5 × (7 − 20) = −19.5.
    QTest::newRow("orders") << "Пермь"
                            << "Пермь" << 7.0 << 20.0 << 100.0 << Competition::Medium
                            << QStringList{"заказы: 7 в месяц", "−19,5"};
    // 0.5 × (12.5 − 20) = −3.75. Points are not cut to one decimal as the density is, and the text
    // also names the 20 t that make a full load.
    QTest::newRow("weight") << "Пермь"
                            << "Пермь" << 20.0 << 12.5 << 100.0 << Competition::Medium
                            << QStringList{"неполная загрузка: 12,5 т", "−3,75", "20 т"};
    // −2 × (850 − 100) / 100 = −15. The full stop belongs to the fragment, so "−15,5" would not
    // match.
    QTest::newRow("distance") << "Пермь"
                              << "Пермь" << 20.0 << 20.0 << 850.0 << Competition::Medium
                              << QStringList{"пробег: 850 км", "−15."};
    QTest::newRow("competition") << "Пермь"
                                 << "Пермь" << 20.0 << 20.0 << 100.0 << Competition::High
                                 << QStringList{"высокая конкуренция: −15."};
    // A pull of −0.04 is a pull all the same.
    QTest::newRow("small pull") << "Пермь"
                                << "Пермь" << 20.0 << 20.0 << 102.0 << Competition::Low
                                << QStringList{"пробег: 102 км", "−0,04"};
    // The region gives +22 and low competition +10, while the other three are exactly zero. Zero
    // is not a pull, so the text must say that nothing lowers the density.
    QTest::newRow("nothing below zero") << "Пермь"
                                        << "Пермь" << 20.0 << 20.0 << 100.0 << Competition::Low
                                        << QStringList{"Ни один показатель не снижает плотность"};
}

void TestOrdiumModel::recommendation_detail() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(double, orders);
    QFETCH(double, weight);
    QFETCH(double, distance);
    QFETCH(Competition, competition);
    QFETCH(QStringList, pieces);
    const ScoreOutcome out = score_route({start, end, orders, weight, distance, competition});
    QVERIFY(out.score);
    const QStringList lines = out.score->recommendation.split(QLatin1Char('\n'));
    // Exactly two lines: the level's advice, then the detail. A line break inside the detail would
    // fail here.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], out.score->level.advice);
    for (const QString& piece : pieces) QVERIFY2(lines[1].contains(piece), qPrintable(lines[1]));
}

// The record keeps the words; a restored word the form does not know is
// refused rather than taken for one of them.
void TestOrdiumModel::competition_words() {
    // A record stores the word, so each value has to survive the way to text and back.
    for (Competition c : {Competition::Low, Competition::Medium, Competition::High})
        QCOMPARE(competition_from_text(competition_text(c)), std::optional<Competition>(c));
    QCOMPARE(competition_text(Competition::Low), QStringLiteral("Низкая"));
    QCOMPARE(competition_text(Competition::Medium), QStringLiteral("Средняя"));
    QCOMPARE(competition_text(Competition::High), QStringLiteral("Высокая"));
    // Unlike place names, the words are matched with their case: the small first letter is enough
    // for a refusal, and so is an empty string.
    QVERIFY(!competition_from_text(QStringLiteral("высокая")));
    QVERIFY(!competition_from_text(QString()));
}

// The lines a haulier follows by hand, the caps spelled out where they
// took over.
void TestOrdiumModel::breakdown_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<double>("orders");
    QTest::addColumn<double>("weight");
    QTest::addColumn<double>("distance");
    QTest::addColumn<Competition>("competition");
    // Each line is written as "label|formula|points", in the order shown to the user. The sum has
    // no formula, which leaves two bars side by side.
    QTest::addColumn<QStringList>("lines");

    // The same route as in the scores: 55 − 12 − 2.5 − 2 + 0 = 38.5. The base, the sum and the
    // density are totals and carry no plus sign; gains do, as "+10" in the next row, and a zero
    // adjustment is a bare "0".
    QTest::newRow("Екатеринбург → Арти")
        << "Екатеринбург"
        << "Арти" << 12.0 << 15.0 << 200.0 << Competition::Medium
        << QStringList{"База маршрута|(85 + 25) ÷ 2|55",
                       "Заказы|1,5 × (12 − 20)|−12",
                       "Вес|0,5 × (15 − 20)|−2,5",
                       "Пробег|−2 × (200 − 100) ÷ 100|−2",
                       "Конкуренция|Средняя|0",
                       "Сумма||38,5",
                       "Плотность|сумма, округлённая до десятых|38,5"};
    // 85 + 30 + 0 − 20 + 10 = 105, held at 100.
    QTest::newRow("caps") << "Екатеринбург"
                          << "Екатеринбург" << 45.0 << 25.0 << 5000.0 << Competition::Low
                          << QStringList{"База маршрута|(85 + 85) ÷ 2|85",
                                         "Заказы|1,5 × (45 − 20) = +37,5, предел +30|+30",
                                         "Вес|25 т — полная загрузка|0",
                                         "Пробег|−2 × (5000 − 100) ÷ 100 = −98, предел −20|−20",
                                         "Конкуренция|Низкая|+10",
                                         "Сумма||105",
                                         "Плотность|сумма выше 100 — берётся 100|100"};
    // The parts are shown exactly (−1.25), so that they add up to the sum
    // by hand; only the density is rounded: 61 − 1.25 − 15 = 44.75 → 44.8.
    QTest::newRow("short run, typed place")
        << "Склад"
        << "Пермь" << 20.0 << 17.5 << 50.0 << Competition::High
        << QStringList{"База маршрута|(50 + 72) ÷ 2|61",
                       "Заказы|1,5 × (20 − 20)|0",
                       "Вес|0,5 × (17,5 − 20)|−1,25",
                       "Пробег|50 км — до 100 км без вычета|0",
                       "Конкуренция|Высокая|−15",
                       "Сумма||44,75",
                       "Плотность|сумма, округлённая до десятых|44,8"};
    // 25 − 30 − 10 − 20 − 15 = −50, held at 0.
    QTest::newRow("below 0") << "Арти"
                             << "Арти" << 0.0 << 0.0 << 1100.0 << Competition::High
                             << QStringList{"База маршрута|(25 + 25) ÷ 2|25",
                                            "Заказы|1,5 × (0 − 20)|−30",
                                            "Вес|0,5 × (0 − 20)|−10",
                                            "Пробег|−2 × (1100 − 100) ÷ 100|−20",
                                            "Конкуренция|Высокая|−15",
                                            "Сумма||−50",
                                            "Плотность|сумма ниже 0 — берётся 0|0"};
}

void TestOrdiumModel::breakdown() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(double, orders);
    QFETCH(double, weight);
    QFETCH(double, distance);
    QFETCH(Competition, competition);
    QFETCH(QStringList, lines);
    // Kept in a variable because the breakdown needs the input as well as the score: the formulas
    // quote what was typed, and the points come from the result.
    const RouteInput input{start, end, orders, weight, distance, competition};
    const ScoreOutcome out = score_route(input);
    QVERIFY(out.score);
    QStringList seen;
    // The adjustment flag decides how the points are written: signed for a part that is added,
    // exact for a total. All three values go into one arg() call, which fills the markers
    // together, so a percent sign inside a text can't be taken for a marker.
    for (const BreakdownLine& l : ScoreBreakdown::lines(input, *out.score))
        seen << QStringLiteral("%1|%2|%3")
                    .arg(l.label, l.formula,
                         l.adjustment ? ScoreBreakdown::signed_points(l.points)
                                      : ScoreBreakdown::exact(l.points));
    QCOMPARE(seen, lines);
}

void TestOrdiumModel::map_bar_data() {
    // The bar has ten cells of 10 % each, filled to the nearest whole cell with halves going up:
    // 52 gives 5.2 and so 5 cells, 85 gives 8.5 and so 9.
    QTest::addColumn<double>("density");
    QTest::addColumn<QString>("bar");
    QTest::newRow("0") << 0.0 << "░░░░░░░░░░";
    QTest::newRow("4 rounds down") << 4.0 << "░░░░░░░░░░";
    QTest::newRow("5 rounds up") << 5.0 << "█░░░░░░░░░";
    QTest::newRow("52") << 52.0 << "█████░░░░░";
    QTest::newRow("85") << 85.0 << "█████████░";
    QTest::newRow("100") << 100.0 << "██████████";
    // Values outside 0–100 are held to a full or an empty bar, so the width stays at ten cells and
    // the columns after it don't shift.
    QTest::newRow("above 100") << 130.0 << "██████████";
    QTest::newRow("below 0") << -5.0 << "░░░░░░░░░░";
}

void TestOrdiumModel::map_bar() {
    QFETCH(double, density);
    QFETCH(QString, bar);
    QCOMPARE(DensityMap::bar(density), bar);
}

void TestOrdiumModel::map_rows() {
    // The expected counts are built on the size of the reference, so adding a region to it does
    // not break them.
    const size_t known = RegionReference::regions().size();

    // Both ends in the reference: no extra rows, each end marked once.
    auto rows = DensityMap::rows(QStringLiteral("Екатеринбург"), QStringLiteral("арти"));
    QCOMPARE(rows.size(), known);
    QStringList marked;
    for (const MapRow& r : rows)
        if (r.start || r.end)
            marked << r.name + (r.start ? QStringLiteral(":start") : QStringLiteral(":end"));
    // The marks come densest first, not in the order start, end. "арти" is shown under the
    // reference's spelling.
    QCOMPARE(marked, (QStringList{"Екатеринбург:start", "Арти:end"}));

    // A typed end joins the map at 50 %, among the regions of 50 and above.
    rows = DensityMap::rows(QStringLiteral("Малодегтярский карьер"), QStringLiteral("Арти"));
    QCOMPARE(rows.size(), known + 1);
    // The typed place has to be sorted in, not appended; one put after the last region would break
    // this order.
    for (size_t i = 1; i < rows.size(); ++i) QVERIFY(rows[i - 1].density >= rows[i].density);
    const auto typed =
        std::find_if(rows.begin(), rows.end(), [](const MapRow& r) { return r.typed; });
    // Must come before the iterator is used, since end() can't be dereferenced.
    QVERIFY(typed != rows.end());
    QCOMPARE(typed->name, QStringLiteral("Малодегтярский карьер"));
    QCOMPARE(typed->density, 50.0);
    QVERIFY(typed->start && !typed->end);

    // The same typed place at both ends is one row, marked as both.
    rows = DensityMap::rows(QStringLiteral("Карьер"), QStringLiteral(" карьер "));
    // The two spellings differ only in case and spaces, so they are one place; counting them apart
    // would give two extra rows.
    QCOMPARE(rows.size(), known + 1);
    const auto both =
        std::find_if(rows.begin(), rows.end(), [](const MapRow& r) { return r.typed; });
    QVERIFY(both->start && both->end);

    // Two different typed places: two rows.
    rows = DensityMap::rows(QStringLiteral("Карьер"), QStringLiteral("Склад"));
    // The check above could also pass if typed places were always merged into one row; this one
    // rules that out.
    QCOMPARE(rows.size(), known + 2);
}

void TestOrdiumModel::map_text() {
    // Names are padded to the longest one in the list, here the typed place, so a long place name
    // moves every bar to the right.
    const QStringList lines = DensityMap::text(
        DensityMap::rows(QStringLiteral("Малодегтярский карьер"), QStringLiteral("Арти")));
    // The longest name is "Малодегтярский карьер" (21 letters).
    QCOMPARE(lines.first(), QStringLiteral("  Екатеринбург          █████████░ 85 %"));
    // The mark in front and the note at the end appear only on the route's own places. Other rows
    // start with two spaces, which keeps the names aligned.
    QVERIFY(lines.contains(QStringLiteral("▶ Малодегтярский карьер █████░░░░░ 50 %  ← начало")));
    // Last because of its density of 25. The bar takes 2.5 cells up to 3.
    QCOMPARE(lines.last(), QStringLiteral("▶ Арти                  ███░░░░░░░ 25 %  ← конец"));
    // Every bar starts in the same column.
    const int column = lines.first().indexOf(QChar(0x2588));
    // The column comes from the first line, whose 85 % bar starts with a filled cell. Other bars
    // may start with an empty one when the density is under 5, so the search accepts either
    // character.
    for (const QString& l : lines) {
        const int at = l.indexOf(QRegularExpression(QStringLiteral("[█░]")));
        QCOMPARE(at, column);
    }
    // The width of 5 is the length of "Склад", so no padding is added and one space separates the
    // name from the bar. A row that is both ends gets a single joint note.
    QCOMPARE(DensityMap::line({QStringLiteral("Склад"), 50, true, true, true}, 5),
             QStringLiteral("▶ Склад █████░░░░░ 50 %  ← начало и конец"));
}

// Runs without an application object, which is enough for code that works on numbers and text. A
// test here that needs widgets or an event loop would require QTEST_MAIN instead.
QTEST_APPLESS_MAIN(TestOrdiumModel)
#include "test_ordium_model.moc"
