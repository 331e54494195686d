// The trip-cost calculation over cases worked out by hand from the help
// card's formulas.
#include <QtTest>

#include "veltran_calc.h"

using veltran::TripInput;
using veltran::TripResult;

// QVariant has to know the type before a test table can hold it: addColumn<TripInput> and QFETCH
// both pass the value through one. The macro specialises a Qt template, so it stands at global
// scope, outside any namespace.
Q_DECLARE_METATYPE(TripInput)

namespace {

// What a case must give, tariff by tariff (За тонну, За т/км, Почасовая).
struct Expected {
    // The rows fill this struct by position, in a braced list, so a field moved or added here
    // shifts the values in every Expected{...} below. These five do not depend on the tariff.
    double tonnes_total, fuel_distance, fuel_litres, fuel_cost, allowance;
    // Index i means the same tariff as tariff_on[i]: 0 per tonne, 1 per tonne-kilometre, 2 hourly.
    // pay_percent and profit_percent are in roubles, for a driver paid a share of the revenue;
    // margin_percent is in per cent of the revenue, 75 and not 0.75.
    double revenue[3], pay_percent[3], profit_percent[3], margin_percent[3];
    // The same three figures for a driver paid a set sum per trip. That pay is one number for all
    // tariffs, since it comes from the trips alone: 5000 × 3 = 15 000 whatever the revenue is.
    double pay_fixed, profit_fixed[3], margin_fixed[3];
    // Compared for tariffs that are on; the entry of one that is off is not looked at.
    bool loses[3];
    // Indexes into the same order of tariffs, −1 when no tariff is on.
    int best, most_expensive;
};

}  // namespace

// Comes after the namespace is closed, as the macro needs global scope, and before the first
// addColumn<Expected>, which needs the type declared.
Q_DECLARE_METATYPE(Expected)

namespace {

// The help card's example: crushed stone, 75 t in 3 trips, quarry → Арти,
// the base in Красноуфимск.
TripInput help_card_example() {
    // Fields not set here keep the defaults of TripInput. The rows below lean on those defaults
    // too, so changing one can move expected values in cases that never mention it.
    TripInput in;
    in.distance_ab = 134;  // Малодегтярский карьер → Арти
    in.with_base = true;
    in.base_a = 160;  // Красноуфимск → карьер
    in.b_base = 70;   // Арти → Красноуфимск
    in.b_a = 134;     // back to the quarry between trips
    in.trip_count = 3;
    in.volume = 25;  // t a trip
    in.fuel_rate = 30;
    in.fuel_price = 62;
    in.tariff_on[0] = in.tariff_on[1] = in.tariff_on[2] = true;
    in.rate_ton = 2400;
    in.rate_tkm = 18;
    in.hours = 45;
    in.rate_hourly = 4600;
    in.driver_percent = 20;
    in.driver_per_trip = 5000;
    in.days = 2;
    in.daily_rate = 1500;
    return in;
}

}  // namespace

// Qt Test finds the cases through the private slots. A slot ending in _data runs first and fills a
// table, then the slot of the same name without the ending runs once per row and reads the row
// with QFETCH. tariff_names has no table and runs once. The pairing is by name, so both halves
// must be renamed together.
class TestVeltranCalc : public QObject {
    Q_OBJECT

private slots:
    void fuel_distance_data();
    void fuel_distance();
    void calculate_data();
    void calculate();
    void tariff_names();
    void ties_to_the_kopeck_data();
    void ties_to_the_kopeck();
};

void TestVeltranCalc::fuel_distance_data() {
    QTest::addColumn<TripInput>("in");
    QTest::addColumn<double>("km");
    // One input serves all four rows. Each row takes a copy when it is streamed in, so later
    // changes leave earlier rows alone, while whatever is not changed carries over to the next
    // row.
    TripInput in;
    in.distance_ab = 100;
    in.base_a = 10;
    in.b_base = 15;
    in.b_a = 90;
    in.trip_count = 4;
    // B→A is 90 here and adds nothing either: without a base the distance is 100 × 4 and no empty
    // runs are counted between trips.
    QTest::newRow("no base: A→B × trips, base legs ignored") << in << 400.0;
    // Stays on for the remaining rows. B→A differs from A→B on purpose of the sum: with 100 used
    // for the empty runs the result would be 725 instead of 695.
    in.with_base = true;
    // 10 + 100 × 4 + 15 + (4 − 1) × 90 = 10 + 400 + 15 + 270
    QTest::newRow("base, B→A shorter than A→B") << in << 695.0;
    // The empty runs number one fewer than the trips, so a single trip gives (1 − 1) × 90 = 0
    // although B→A is still 90.
    in.trip_count = 1;
    // 10 + 100 + 15, no empty run back
    QTest::newRow("base, one trip") << in << 125.0;
    // Zero base legs with the base still on are not the same as no base: the run back between the
    // two trips is counted, which gives 290 and not 200.
    in.base_a = in.b_base = 0;
    in.trip_count = 2;
    // 0 + 200 + 0 + 90
    QTest::newRow("base in A itself") << in << 290.0;
}

void TestVeltranCalc::fuel_distance() {
    QFETCH(TripInput, in);
    QFETCH(double, km);
    // QCOMPARE on doubles allows a relative difference of about 1e-12, so rounding in the sum does
    // not fail a row.
    QCOMPARE(veltran::fuel_distance(in), km);
}

void TestVeltranCalc::calculate_data() {
    QTest::addColumn<TripInput>("in");
    // The column names and types must match the QFETCH lines in calculate() exactly; a mismatch
    // shows up when the test runs, not when it is compiled.
    QTest::addColumn<Expected>("out");

    // Tonnes: 25 × 3 = 75. Fuel: 160 + 134 × 3 + 70 + 2 × 134 = 900 km;
    // 900 × 30 / 100 = 270 l; × 62 = 16 740 ₽. Allowance: 2 × 1500 = 3000.
    // Revenue: 75 × 2400 = 180 000; 75 × 134 × 18 = 180 900;
    // 45 × 4600 = 207 000 (hours not multiplied by trips).
    // Pay 20 %: 36 000, 36 180, 41 400; fixed 5000 × 3 = 15 000.
    // Profit with %: 180 000 − 16 740 − 3000 − 36 000 = 124 260;
    // 180 900 − 16 740 − 3000 − 36 180 = 124 980; 207 000 − 16 740 − 3000 −
    // 41 400 = 145 860. Margins: 124 260 / 180 000 = 69.0333 %,
    // 124 980 / 180 900 = 69.0879 %, 145 860 / 207 000 = 70.4638 %.
    // Profit with fixed: − 34 740 each: 145 260, 146 160, 172 260; margins
    // 80.7 %, 80.7960 %, 83.2174 %.
    QTest::newRow("help card: crushed stone 75 t, 3 trips, base in Красноуфимск")
        << help_card_example()
        << Expected{75,
                    900,
                    270,
                    16740,
                    3000,
                    {180000, 180900, 207000},
                    {36000, 36180, 41400},
                    {124260, 124980, 145860},
                    {124260.0 / 1800, 124980.0 / 1809, 145860.0 / 2070},
                    15000,
                    {145260, 146160, 172260},
                    {145260.0 / 1800, 146160.0 / 1809, 172260.0 / 2070},
                    {false, false, false},
                    2,
                    2};

    // 10 m³ × 1.5 = 15 t a trip, 30 t in 2 trips. Fuel: no base, the base
    // legs are ignored: 50 × 2 = 100 km; × 25 / 100 = 25 l; × 50 = 1250 ₽.
    // Allowance 1 × 1000 = 1000, not doubled for two trips. Only the
    // per-tonne tariff: 30 × 500 = 15 000. Pay 10 % = 1500, profit
    // 15 000 − 1250 − 1000 − 1500 = 11 250 (75 %); fixed 2000 × 2 = 4000,
    // profit 8750 (58.333 %).
    TripInput cubic;
    // The base legs are filled with 999 while with_base stays off. Were they counted, the distance
    // would be 999 + 100 + 999 + 999 = 3097 km, far from the expected 100.
    cubic.distance_ab = 50;
    cubic.base_a = 999;
    cubic.b_base = 999;
    cubic.b_a = 999;
    cubic.trip_count = 2;
    // Switches the volume to cubic metres, which makes the density count. Taken as tonnes, 10 × 2
    // would give 20 t in place of 30.
    cubic.in_cubic_metres = true;
    cubic.volume = 10;
    cubic.density = 1.5;
    cubic.fuel_rate = 25;
    cubic.fuel_price = 50;
    cubic.tariff_on[0] = true;
    cubic.rate_ton = 500;
    // Were this tariff counted, its revenue would be 30 × 50 × 7 = 10 500, so the 0 expected at
    // index 1 shows that the switch decides, not the rate.
    cubic.rate_tkm = 7;  // off: counts for nothing
    cubic.driver_percent = 10;
    cubic.driver_per_trip = 2000;
    cubic.days = 1;
    cubic.daily_rate = 1000;
    QTest::newRow("cubic metres, no base, one tariff") << cubic
                                                       << Expected{30,
                                                                   100,
                                                                   25,
                                                                   1250,
                                                                   1000,
                                                                   {15000, 0, 0},
                                                                   {1500, 0, 0},
                                                                   {11250, 0, 0},
                                                                   {75, 0, 0},
                                                                   4000,
                                                                   {8750, 0, 0},
                                                                   {8750.0 / 150, 0, 0},
                                                                   {false, false, false},
                                                                   0,
                                                                   0};

    // Hourly only, 8 h × 500 = 4000. Fuel with base, one trip:
    // 20 + 200 + 30 = 250 km; × 32 / 100 = 80 l; × 60 = 4800 ₽: more than
    // the revenue. Pay 25 % = 1000, profit 4000 − 4800 − 1000 = −1800
    // (−45 %); fixed 3000, profit −3800 (−95 %).
    TripInput loss;
    loss.distance_ab = 200;
    loss.with_base = true;
    loss.base_a = 20;
    loss.b_base = 30;
    // Has no effect with one trip: 20 + 200 + 0 × 200 + 30 = 250 km.
    loss.b_a = 200;
    loss.trip_count = 1;
    loss.volume = 20;
    loss.fuel_rate = 32;
    loss.fuel_price = 60;
    // The one tariff that is on gets both picks, index 2, even though it loses money: a loss does
    // not rule a tariff out.
    loss.tariff_on[2] = true;
    loss.hours = 8;
    loss.rate_hourly = 500;
    loss.driver_percent = 25;
    loss.driver_per_trip = 3000;
    QTest::newRow("a tariff that loses money") << loss
                                               << Expected{20,
                                                           250,
                                                           80,
                                                           4800,
                                                           0,
                                                           {0, 0, 4000},
                                                           {0, 0, 1000},
                                                           {0, 0, -1800},
                                                           {0, 0, -45},
                                                           3000,
                                                           {0, 0, -3800},
                                                           {0, 0, -95},
                                                           {false, false, true},
                                                           2,
                                                           2};

    // 10 t × 100 = 1000 and 10 h × 100 = 1000: the earlier tariff wins both
    // picks. The per-t·km tariff is on at rate 0: revenue 0, profit 0, a
    // margin of 0 rather than a division by zero, and no loss.
    TripInput tie;
    // The trip count is left unset, and the expected 10 t and 10 km hold with one trip. No fuel,
    // pay or allowance is set, so each profit equals its revenue and both picks meet a true tie.
    tie.distance_ab = 10;
    tie.volume = 10;
    tie.tariff_on[0] = tie.tariff_on[1] = tie.tariff_on[2] = true;
    tie.rate_ton = 100;
    tie.hours = 10;
    tie.rate_hourly = 100;
    QTest::newRow("equal revenues: the earlier tariff") << tie
                                                        << Expected{10,
                                                                    10,
                                                                    0,
                                                                    0,
                                                                    0,
                                                                    {1000, 0, 1000},
                                                                    {0, 0, 0},
                                                                    {1000, 0, 1000},
                                                                    {100, 0, 100},
                                                                    0,
                                                                    {1000, 0, 1000},
                                                                    {100, 0, 100},
                                                                    {false, false, false},
                                                                    0,
                                                                    0};

    // 20 t × 700 km × 3.5 = 49 000, not 49: no division by 1000.
    TripInput tkm;
    tkm.distance_ab = 700;
    tkm.volume = 20;
    // Index 1 alone is on, so both picks must give 1: they are positions among all three tariffs,
    // not among those switched on.
    tkm.tariff_on[1] = true;
    tkm.rate_tkm = 3.5;
    QTest::newRow("tonne-kilometres without division") << tkm
                                                       << Expected{20,
                                                                   700,
                                                                   0,
                                                                   0,
                                                                   0,
                                                                   {0, 49000, 0},
                                                                   {0, 0, 0},
                                                                   {0, 49000, 0},
                                                                   {0, 100, 0},
                                                                   0,
                                                                   {0, 49000, 0},
                                                                   {0, 100, 0},
                                                                   {false, false, false},
                                                                   1,
                                                                   1};

    // A share of 100 % leaves every profit with the share at 0: the fixed
    // pay decides. 1000 t × 1 km × 1 = 1000 and 1000 t × 0.8 = 800; less the
    // fixed 100: 900 (90 %) and 700 (87.5 %), so the per-t·km tariff is best.
    TripInput all_pay;
    // The profits with the share tie at 0, and the earlier tariff would then be 0. Expecting 1
    // shows that the fixed-pay profit, 900 against 700, is asked before the order of the tariffs.
    // A profit of exactly 0 is also no loss.
    all_pay.distance_ab = 1;
    all_pay.volume = 1000;
    all_pay.tariff_on[0] = all_pay.tariff_on[1] = true;
    all_pay.rate_ton = 0.8;
    all_pay.rate_tkm = 1;
    all_pay.driver_percent = 100;
    all_pay.driver_per_trip = 100;
    QTest::newRow("equal profits with the share: the fixed pay decides")
        << all_pay
        << Expected{1000,
                    1,
                    0,
                    0,
                    0,
                    {800, 1000, 0},
                    {800, 1000, 0},
                    {0, 0, 0},
                    {0, 0, 0},
                    100,
                    {700, 900, 0},
                    {87.5, 90, 0},
                    {false, false, false},
                    1,
                    1};

    // Tonnes, fuel and allowance are still expected in full, as they do not hang on a tariff. Both
    // picks are −1, which a caller must check before using them as an index. The 0 for the fixed
    // pay is not compared, because calculate() leaves the loop body early for a tariff that is
    // off.
    TripInput none = help_card_example();
    none.tariff_on[0] = none.tariff_on[1] = none.tariff_on[2] = false;
    QTest::newRow("no tariff on") << none
                                  << Expected{75,
                                              900,
                                              270,
                                              16740,
                                              3000,
                                              {0, 0, 0},
                                              {0, 0, 0},
                                              {0, 0, 0},
                                              {0, 0, 0},
                                              0,
                                              {0, 0, 0},
                                              {0, 0, 0},
                                              {false, false, false},
                                              -1,
                                              -1};
}

void TestVeltranCalc::calculate() {
    QFETCH(TripInput, in);
    QFETCH(Expected, out);
    // The whole result comes from one call. The totals are compared first, then each tariff, then
    // the picks, and a failed check ends the row, so the first failure reported is the one nearest
    // the input.
    const TripResult r = veltran::calculate(in);
    QCOMPARE(r.tonnes_total, out.tonnes_total);
    // Ties the load of one trip to the total: 25 × 3 = 75 in the help card's case, and 15 × 2 = 30
    // for the cubic metres, where the density is already in the tonnes.
    QCOMPARE(r.tonnes_per_trip * in.trip_count, out.tonnes_total);
    QCOMPARE(r.fuel_distance, out.fuel_distance);
    QCOMPARE(r.fuel_litres, out.fuel_litres);
    QCOMPARE(r.fuel_cost, out.fuel_cost);
    QCOMPARE(r.allowance, out.allowance);
    for (int i = 0; i < veltran::TARIFF_COUNT; ++i) {
        const auto& t = r.tariffs[i];
        // The tariff's label serves as the failure message, since QVERIFY2 would otherwise not
        // tell which turn of the loop failed.
        const QByteArray at = veltran::tariff_name(t.tariff);
        QVERIFY2(t.enabled == in.tariff_on[i], at);
        // qFuzzyCompare measures the difference against the smaller number, so against 0 nothing
        // but an exact 0 passes. Adding 1 to both sides avoids that: 1 + 0 is compared with 1 + 0.
        // An expected value of −1 would bring the zero back, so rows should avoid it.
        QVERIFY2(qFuzzyCompare(1 + t.revenue, 1 + out.revenue[i]), at);
        // Revenue is checked before this, so a tariff that is off must give 0 there. Its pay,
        // profit, margin and loss flag are not checked.
        if (!t.enabled) continue;
        QVERIFY2(qFuzzyCompare(1 + t.percent.pay, 1 + out.pay_percent[i]), at);
        QVERIFY2(qFuzzyCompare(1 + t.percent.profit, 1 + out.profit_percent[i]), at);
        QVERIFY2(qFuzzyCompare(1 + t.percent.margin_percent, 1 + out.margin_percent[i]), at);
        QVERIFY2(qFuzzyCompare(1 + t.fixed.pay, 1 + out.pay_fixed), at);
        QVERIFY2(qFuzzyCompare(1 + t.fixed.profit, 1 + out.profit_fixed[i]), at);
        QVERIFY2(qFuzzyCompare(1 + t.fixed.margin_percent, 1 + out.margin_fixed[i]), at);
        // The flag is expected to be true just where the profits in the row are below zero, as
        // with −1800 and −3800.
        QVERIFY2(t.loses_money == out.loses[i], at);
    }
    QCOMPARE(r.best, out.best);
    QCOMPARE(r.most_expensive, out.most_expensive);
}

void TestVeltranCalc::tariff_names() {
    // The labels the customer message gives the tariffs.
    QCOMPARE(QString::fromUtf8(veltran::tariff_name(veltran::Tariff::PerTonne)),
             QStringLiteral("За тонну"));
    // Decoded from UTF-8 before comparing, because the label holds Cyrillic letters and the
    // comparison is then made character by character.
    QCOMPARE(QString::fromUtf8(veltran::tariff_name(veltran::Tariff::PerTonneKm)),
             QStringLiteral("За т/км"));
    QCOMPARE(QString::fromUtf8(veltran::tariff_name(veltran::Tariff::Hourly)),
             QStringLiteral("Почасовая"));
}

// Sums that read the same to the kopeck are equal: the earlier tariff is
// the most expensive and the best, and a profit of a few ulps below zero is
// no loss. 16.1 × 1500 is 24150.000000000004 in binary; 10.5 × 2300 is 24150.
void TestVeltranCalc::ties_to_the_kopeck_data() {
    QTest::addColumn<TripInput>("in");
    QTest::addColumn<int>("most_expensive");
    QTest::addColumn<int>("best");
    // Looks at the per-tonne tariff alone, the one at index 0, which is on in all four rows.
    QTest::addColumn<bool>("ton_loses");

    // No distance, fuel or pay is set, so in the first two rows profit equals revenue and both
    // picks depend on the two revenues alone.
    TripInput tie;
    tie.volume = 10.5;
    tie.tariff_on[0] = tie.tariff_on[2] = true;
    tie.rate_ton = 2300;
    // A plain comparison of doubles would find the hourly sum larger and pick 2; at two decimals
    // both read 24 150.00, so 0 is expected.
    tie.hours = 16.1;
    tie.rate_hourly = 1500;
    QTest::newRow("hourly a few ulps above") << tie << 0 << 0 << false;

    TripInput apart = tie;
    // 16.1 × 1500.001 = 24 150.0161, which rounds to 24 150.02. The hourly tariff now leads by two
    // whole kopecks and takes both picks, so the tie does not stretch to real differences.
    apart.rate_hourly = 1500.001;  // 24 150.02 ₽
    QTest::newRow("hourly two kopecks above") << apart << 2 << 2 << false;

    // Costs of 16.1 days × 1500 against a revenue of 24 150: nothing lost.
    TripInput even = tie;
    // Copied from tie and not from apart, so the revenue is 24 150 again. With hourly off, the
    // per-tonne tariff keeps both picks and the loss flag is what the row tests.
    even.tariff_on[2] = false;
    even.days = 16.1;
    even.daily_rate = 1500;
    QTest::newRow("profit a few ulps below zero") << even << 0 << 0 << false;

    TripInput loss = even;
    // The allowance becomes 24 150.0161 and the profit −0.0161, which reads −0.02 to the kopeck: a
    // loss, the smallest kind this table tells from the row above.
    loss.daily_rate = 1500.001;
    QTest::newRow("profit two kopecks below zero") << loss << 0 << 0 << true;
}

void TestVeltranCalc::ties_to_the_kopeck() {
    QFETCH(TripInput, in);
    QFETCH(int, most_expensive);
    QFETCH(int, best);
    QFETCH(bool, ton_loses);
    const TripResult r = veltran::calculate(in);
    QCOMPARE(r.most_expensive, most_expensive);
    QCOMPARE(r.best, best);
    QCOMPARE(r.tariffs[0].loses_money, ton_loses);
}

QTEST_MAIN(TestVeltranCalc)
#include "test_veltran_calc.moc"
