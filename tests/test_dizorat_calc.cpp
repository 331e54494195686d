#include <QtTest>

#include "dizorat_calc.h"

using dizorat::Verdict;
using Rows = QList<QList<double>>;  // consumption, litres, money: forecast, norm, fact, deviation

class TestDizoratCalc : public QObject {
    Q_OBJECT

private slots:
    // Each row as shown: forecast, norm for the distance driven, fact, and
    // the deviation fact − norm.
    void compares_data() {
        QTest::addColumn<double>("f_distance");
        QTest::addColumn<double>("f_consumption");
        QTest::addColumn<double>("f_price");
        QTest::addColumn<double>("a_liters");
        QTest::addColumn<double>("a_distance");
        QTest::addColumn<double>("a_price");
        QTest::addColumn<Rows>("rows");  // l/100 km, l, ₽
        QTest::addColumn<bool>("estimated");
        QTest::addColumn<int>("verdict");
        // The help card's table: 100 km at 30 l/100 km and 62 ₽/l, 35.2 l used
        // over the same 100 km: 30.0 → 35.2 l/100 km, 1 860 → 2 182.40 ₽.
        QTest::newRow("help card example")
            << 100.0 << 30.0 << 62.0 << 35.2 << 100.0 << 62.0
            << Rows{{30, 30, 35.2, 5.2}, {30, 30, 35.2, 5.2}, {1860, 1860, 2182.4, 322.4}} << false
            << int(Verdict::Overspend);
        // Planned 1000 km; 200 l on 600 km: the norm for 600 km is 180 l, so
        // the row reads 300.0 | 180.0 | 200.0 | +20.0, and 11 160 → 12 400 ₽.
        QTest::newRow("shorter route than planned")
            << 1000.0 << 30.0 << 62.0 << 200.0 << 600.0 << 62.0
            << Rows{{30, 30, 33.3, 3.3}, {300, 180, 200, 20}, {18600, 11160, 12400, 1240}} << false
            << int(Verdict::Overspend);
        // Planned 400 km at 25 → 100 l, 6 000 ₽ at 60. Drove 480 km on 130 l at
        // 65 ₽: 27.08 l/100 km; the norm for 480 km is 120 l, 7 800 ₽ at 65.
        QTest::newRow("longer route than planned")
            << 400.0 << 25.0 << 60.0 << 130.0 << 480.0 << 65.0
            << Rows{{25, 25, 27.1, 2.1}, {100, 120, 130, 10}, {6000, 7800, 8450, 650}} << false
            << int(Verdict::Overspend);
        // The actual price unknown: both the norm and the fact at the
        // forecast's 60 ₽; 10 l saved is 600 ₽.
        QTest::newRow("saving, price unknown")
            << 500.0 << 32.0 << 60.0 << 150.0 << 500.0 << 0.0
            << Rows{{32, 32, 30, -2}, {160, 160, 150, -10}, {9600, 9600, 9000, -600}} << true
            << int(Verdict::Saving);
        QTest::newRow("exactly the norm")
            << 250.0 << 28.0 << 55.0 << 70.0 << 250.0 << 55.0
            << Rows{{28, 28, 28, 0}, {70, 70, 70, 0}, {3850, 3850, 3850, 0}} << false
            << int(Verdict::Norm);
        // 30.01 l against a norm of 30 l shows as 30.0 | 30.0 | 0.0: below what
        // is shown there is no overspend, only the kopecks show.
        QTest::newRow("over by less than shown")
            << 100.0 << 30.0 << 62.0 << 30.01 << 100.0 << 62.0
            << Rows{{30, 30, 30, 0}, {30, 30, 30, 0}, {1860, 1860, 1860.62, 0.62}} << false
            << int(Verdict::Norm);
        QTest::newRow("under by less than shown")
            << 100.0 << 30.0 << 62.0 << 29.96 << 100.0 << 62.0
            << Rows{{30, 30, 30, 0}, {30, 30, 30, 0}, {1860, 1860, 1857.52, -2.48}} << false
            << int(Verdict::Norm);
        QTest::newRow("over by what shows")
            << 100.0 << 30.0 << 62.0 << 30.06 << 100.0 << 62.0
            << Rows{{30, 30, 30.1, 0.1}, {30, 30, 30.1, 0.1}, {1860, 1860, 1863.72, 3.72}} << false
            << int(Verdict::Overspend);
        // 200.04 l against a norm of 179.97 l (599.9 km): shown 200.0 and
        // 180.0, so the deviation shows 20.0, not the 20.1 of the raw litres.
        QTest::newRow("deviation of the figures shown")
            << 1000.0 << 30.0 << 62.0 << 200.04 << 599.9 << 62.0
            << Rows{{30, 30, 33.3, 3.3}, {300, 180, 200, 20}, {18600, 11158.14, 12402.48, 1244.34}}
            << false << int(Verdict::Overspend);
    }
    void compares() {
        QFETCH(double, f_distance);
        QFETCH(double, f_consumption);
        QFETCH(double, f_price);
        QFETCH(double, a_liters);
        QFETCH(double, a_distance);
        QFETCH(double, a_price);
        QFETCH(Rows, rows);
        QFETCH(bool, estimated);
        QFETCH(int, verdict);
        const dizorat::Result r = dizorat::calculate({f_distance, f_consumption, f_price},
                                                     {a_liters, a_distance, a_price});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.norm_distance, a_distance);
        const dizorat::Row* got[] = {&r.rows.consumption, &r.rows.liters, &r.rows.money};
        const char* names[] = {"l/100 km", "l", "money"};
        for (int i = 0; i < 3; ++i) {
            const QList<double> g{got[i]->forecast, got[i]->norm, got[i]->fact, got[i]->deviation};
            for (int k = 0; k < 4; ++k)
                QVERIFY2(qAbs(g[k] - rows[i][k]) < 1e-9,
                         qPrintable(QStringLiteral("%1, value %2: %3 != %4")
                                        .arg(QLatin1String(names[i]))
                                        .arg(k)
                                        .arg(g[k], 0, 'g', 17)
                                        .arg(rows[i][k])));
        }
        QCOMPARE(r.rows.estimated, estimated);
        QCOMPARE(int(r.rows.verdict), verdict);
        // The figures the message sends: the forecast and the receipts as they are.
        QCOMPARE(r.forecast.liters, f_distance * f_consumption / 100.0);
        QCOMPARE(r.fact.cost, a_price > 0 ? a_liters * a_price : 0.0);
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
