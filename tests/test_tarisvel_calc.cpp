/*
 * Checks the tariff comparison and the advice built from it against amounts worked out by hand.
 * Table rows feed rates into tarisvel::compare, and describe() flattens the sorted result into one
 * string, so a single check covers which tariffs are present, their order, their amounts and how
 * far each lies below the best. A second table passes the comparison on to recommendation() and
 * checks the whole sentence, and a plain test looks up single tariffs.
 */
#include <QtTest>

#include "tarisvel_calc.h"

using tarisvel::Tariff;

namespace {

// "tariff:amount:below_best" per entry, cheapest first.
QString describe(const tarisvel::Comparison& c) {
    // arg() prints a double with six significant digits, so 24150.000000000004 reads 24150, while
    // a leftover such as 3.6e-12 in below_best would not print as 0. Amounts of a million or more
    // would switch to exponent form.
    QStringList parts;
    for (const tarisvel::Priced& p : c.sorted)
        parts << QStringLiteral("%1:%2:%3")
                     .arg(tarisvel::tariff_label(p.tariff))
                     .arg(p.amount)
                     .arg(p.below_best);
    return parts.join(QLatin1Char(' '));
}

}  // namespace

class TestTarisvelCalc : public QObject {
    Q_OBJECT

private slots:
    // The seven numbers stand in the order compare() takes them; the last two columns are the
    // expected string and has_spread. Spread is expected only where two amounts really differ, not
    // for one tariff, none, or equal ones.
    void compares_data() {
        QTest::addColumn<double>("weight");
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("hours");
        QTest::addColumn<double>("rate_ton");
        QTest::addColumn<double>("rate_tkm");
        QTest::addColumn<double>("rate_hourly");
        QTest::addColumn<double>("rate_km");
        QTest::addColumn<QString>("sorted");
        QTest::addColumn<bool>("spread");
        // 20 t × 700 km × 3.5 ₽ = 49 000 ₽, not 49 ₽.
        QTest::newRow("tonne-km alone")
            << 20.0 << 700.0 << 0.0 << 0.0 << 3.5 << 0.0 << 0.0 << "За тонно-км:49000:0" << false;
        // 20 × 1500 = 30 000; 20 × 700 × 3.5 = 49 000; 10 h × 2000 = 20 000;
        // 700 × 60 = 42 000. Below the best: 29 000, 19 000, 7 000, 0.
        QTest::newRow("all four") << 20.0 << 700.0 << 10.0 << 1500.0 << 3.5 << 2000.0 << 60.0
                                  << "Почасовая:20000:29000 За тонну:30000:19000 "
                                     "За километр:42000:7000 За тонно-км:49000:0"
                                  << true;
        // 10 × 100 = 1000 and 100 km × 10 = 1000: the per-tonne tariff, listed
        // first, is the one quoted, so it stands last.
        QTest::newRow("equal amounts") << 10.0 << 100.0 << 0.0 << 100.0 << 0.0 << 0.0 << 10.0
                                       << "За километр:1000:0 За тонну:1000:0" << false;
        // 16.1 h × 1500 is 24150.000000000004 in binary, 10.5 t × 2300 is
        // 24150: equal to the kopeck, so no marks and the per-tonne one quoted.
        QTest::newRow("equal to the kopeck")
            << 10.5 << 0.0 << 16.1 << 2300.0 << 0.0 << 1500.0 << 0.0
            << "Почасовая:24150:0 За тонну:24150:0" << false;
        // Both of the equal pair are below the best by the same sum.
        QTest::newRow("equal to the kopeck below a third")
            << 10.5 << 1000.0 << 16.1 << 2300.0 << 0.0 << 1500.0 << 30.0
            << "Почасовая:24150:5850 За тонну:24150:5850 За километр:30000:0" << true;
        // A rate of 0 leaves its tariff out even when its amount would be 0.
        QTest::newRow("hourly without hours")
            << 5.0 << 0.0 << 0.0 << 0.0 << 0.0 << 500.0 << 0.0 << "Почасовая:0:0" << false;
        // Trip data without a single rate gives an empty list, which describe() joins into an
        // empty string.
        QTest::newRow("no rates") << 20.0 << 700.0 << 8.0 << 0.0 << 0.0 << 0.0 << 0.0 << ""
                                  << false;
    }
    void compares() {
        QFETCH(double, weight);
        QFETCH(double, distance);
        QFETCH(double, hours);
        QFETCH(double, rate_ton);
        QFETCH(double, rate_tkm);
        QFETCH(double, rate_hourly);
        QFETCH(double, rate_km);
        QFETCH(QString, sorted);
        QFETCH(bool, spread);
        // The braces fill the input by position and all seven values are doubles, so a swapped
        // pair would compile and show up only as wrong amounts.
        const tarisvel::Comparison c =
            tarisvel::compare({weight, distance, hours, rate_ton, rate_tkm, rate_hourly, rate_km});
        QCOMPARE(describe(c), sorted);
        QCOMPARE(c.has_spread(), spread);
        // An empty comparison has no ends, so both accessors must return something that tests as
        // false.
        if (c.sorted.empty()) {
            QVERIFY(!c.cheapest());
            QVERIFY(!c.most_expensive());
        }
    }

    // Only the two rates above zero get an entry; for the others find() must return something that
    // tests as false, so callers check it before reading an amount.
    void finds_left_out_tariffs() {
        const tarisvel::Comparison c = tarisvel::compare({20, 700, 0, 1500, 3.5, 0, 0});
        QVERIFY(c.find(Tariff::Ton));
        QCOMPARE(c.find(Tariff::TonKm)->amount, 49000.0);
        QVERIFY(!c.find(Tariff::Hourly));
        QVERIFY(!c.find(Tariff::Km));
    }

    // Hours and the hourly rate stay 0 here, so at most three tariffs compete. The lead is quoted
    // against the lowest amount, 49 000 − 20 × 1500 = 19 000, even when a closer tariff gets its
    // own sentence.
    void recommends_data() {
        QTest::addColumn<double>("rate_ton");
        QTest::addColumn<double>("rate_tkm");
        QTest::addColumn<double>("rate_km");
        QTest::addColumn<QString>("text");
        // weight 20 t, distance 700 km throughout
        QTest::newRow("clear winner")
            << 1500.0 << 3.5 << 0.0
            << QStringLiteral(
                   "Выгоднее всего предложить тариф «За тонно-км» — 49 000,00 "
                   "₽: "
                   "на 19 000,00 ₽ больше, чем «За тонну».");
        // 700 × 69 = 48 300, 700 ₽ behind 49 000: within 5 %.
        QTest::newRow("close second")
            << 1500.0 << 3.5 << 69.0
            << QStringLiteral(
                   "Выгоднее всего предложить тариф «За тонно-км» — "
                   "49 000,00 ₽: "
                   "на 19 000,00 ₽ больше, чем «За тонну». Тариф «За "
                   "километр» "
                   "отстаёт всего на 700,00 ₽ — его можно "
                   "предложить, "
                   "если "
                   "заказчику он привычнее.");
        QTest::newRow("one tariff")
            << 0.0 << 3.5 << 0.0
            << QStringLiteral(
                   "Задан один тариф: «За тонно-км» — 49 000,00 ₽. "
                   "Добавьте другие ставки, чтобы сравнить.");
        // 20 × 2450 = 49 000 = 20 × 700 × 3.5
        QTest::newRow("all equal")
            << 2450.0 << 3.5 << 0.0
            << QStringLiteral(
                   "Все тарифы дают одну сумму: 49 000,00 ₽. "
                   "Выбирайте любой, удобный заказчику.");
        QTest::newRow("none") << 0.0 << 0.0 << 0.0
                              << QStringLiteral("Введите хотя бы одну ставку больше нуля.");
    }
    void recommends() {
        QFETCH(double, rate_ton);
        QFETCH(double, rate_tkm);
        QFETCH(double, rate_km);
        QFETCH(QString, text);
        // Groups are split by no-break spaces; the cases write plain ones.
        QCOMPARE(tarisvel::recommendation(
                     tarisvel::compare({20, 700, 0, rate_ton, rate_tkm, 0, rate_km}))
                     .replace(QChar(0x00A0), QLatin1Char(' ')),
                 text);
    }
};

// No application object is created, as nothing here needs widgets or an event loop. The moc
// include below is required because the Q_OBJECT class is defined in a .cpp.
QTEST_APPLESS_MAIN(TestTarisvelCalc)
#include "test_tarisvel_calc.moc"
