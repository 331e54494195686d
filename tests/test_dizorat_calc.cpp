#include <QtTest>

#include "dizorat_calc.h"

using dizorat::Verdict;

class TestDizoratCalc : public QObject {
    Q_OBJECT

private slots:
    void calculates_data() {
        QTest::addColumn<double>("f_distance");
        QTest::addColumn<double>("f_consumption");
        QTest::addColumn<double>("f_price");
        QTest::addColumn<double>("a_liters");
        QTest::addColumn<double>("a_distance");
        QTest::addColumn<double>("a_price");
        // forecast litres, cost; actual l/100 km, cost; deviation l/100 km, l, ₽
        QTest::addColumn<QList<double>>("expected");
        QTest::addColumn<int>("verdict");
        // The help card's table: 100 km at 30 l/100 km and 62 ₽/l → 30 l,
        // 1 860 ₽; 35.2 l used over 100 km → 35.2 l/100 km, 2 182.40 ₽;
        // +5.2 l/100 km, +5.2 l, +322.40 ₽.
        QTest::newRow("help card example")
            << 100.0 << 30.0 << 62.0 << 35.2 << 100.0 << 62.0
            << QList<double>{30, 1860, 35.2, 2182.4, 5.2, 5.2, 322.4} << int(Verdict::Overspend);
        // 500 km at 32 → 160 l, 9 600 ₽ at 60; 150 l over 500 km → 30 l/100 km;
        // the actual price unknown: 10 l saved at the forecast's 60 ₽ = 600 ₽.
        QTest::newRow("saving, price unknown")
            << 500.0 << 32.0 << 60.0 << 150.0 << 500.0 << 0.0
            << QList<double>{160, 9600, 30, 0, -2, -10, -600} << int(Verdict::Saving);
        // Planned 400 km at 25 → 100 l, 6 000 ₽ at 60. Drove 480 km on 130 l at
        // 65 ₽: 27.083… l/100 km, 8 450 ₽; the norm allows 120 l for 480 km,
        // so 10 l over, 650 ₽ at the actual price.
        QTest::newRow("longer route than planned")
            << 400.0 << 25.0 << 60.0 << 130.0 << 480.0 << 65.0
            << QList<double>{100, 6000, 130.0 / 480.0 * 100.0, 8450, 130.0 / 480.0 * 100.0 - 25,
                             10,  650}
            << int(Verdict::Overspend);
        // 250 km at 28 → 70 l; 70 l used over 250 km: exactly the norm.
        QTest::newRow("on the norm")
            << 250.0 << 28.0 << 55.0 << 70.0 << 250.0 << 55.0
            << QList<double>{70, 3850, 28, 3850, 0, 0, 0} << int(Verdict::Norm);
    }
    void calculates() {
        QFETCH(double, f_distance);
        QFETCH(double, f_consumption);
        QFETCH(double, f_price);
        QFETCH(double, a_liters);
        QFETCH(double, a_distance);
        QFETCH(double, a_price);
        QFETCH(QList<double>, expected);
        QFETCH(int, verdict);
        const dizorat::Result r = dizorat::calculate({f_distance, f_consumption, f_price},
                                                     {a_liters, a_distance, a_price});
        QVERIFY2(r.ok, qPrintable(r.error));
        const QList<double> got{
            r.forecast.liters,       r.forecast.cost,    r.fact.actual_consumption, r.fact.cost,
            r.deviation.consumption, r.deviation.liters, r.deviation.money};
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(qAbs(got[i] - expected[i]) < 1e-9,
                     qPrintable(QStringLiteral("value %1: %2 != %3")
                                    .arg(i)
                                    .arg(got[i], 0, 'g', 17)
                                    .arg(expected[i])));
        QCOMPARE(int(r.deviation.verdict), verdict);
    }

    void refuses_data() {
        QTest::addColumn<double>("a_distance");
        QTest::addColumn<double>("f_price");
        QTest::addColumn<QString>("error");
        QTest::newRow("actual distance 0")
            << 0.0 << 60.0 << QStringLiteral("Фактический пробег должен быть больше нуля");
        QTest::newRow("negative price")
            << 100.0 << -1.0 << QStringLiteral("Значения не могут быть отрицательными");
        QTest::newRow("negative distance")
            << -5.0 << 60.0 << QStringLiteral("Значения не могут быть отрицательными");
    }
    void refuses() {
        QFETCH(double, a_distance);
        QFETCH(double, f_price);
        QFETCH(QString, error);
        const dizorat::Result r = dizorat::calculate({100, 30, f_price}, {30, a_distance, 0});
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error);
    }

    void verdict_texts() {
        QCOMPARE(dizorat::verdict_text(Verdict::Overspend), QStringLiteral("перерасход"));
        QCOMPARE(dizorat::verdict_text(Verdict::Saving), QStringLiteral("экономия"));
    }
};

QTEST_APPLESS_MAIN(TestDizoratCalc)
#include "test_dizorat_calc.moc"
