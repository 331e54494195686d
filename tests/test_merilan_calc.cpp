/*
 * Checks merilan::convert and the direction_text labels without any window. Each _data slot fills
 * a table whose rows QtTest feeds one at a time to the slot of the same name: one pair covers
 * conversions that must succeed, the other input that must be refused with an exact message.
 * Directions travel through the tables as int and are cast back to the enum just before the call.
 */
#include <QtTest>

#include "merilan_calc.h"

using merilan::Direction;

class TestMerilanCalc : public QObject {
    Q_OBJECT

private slots:
    void converts_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("density");
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("mass");
        const int to_mass = int(Direction::VolumeToMass);
        const int to_volume = int(Direction::MassToVolume);
        // 10 m³ × 1.47 t/m³ = 14.7 t
        QTest::newRow("granite 5-20, m³ → t") << to_mass << 10.0 << 1.47 << 10.0 << 14.7;
        // 14.7 t ÷ 1.47 t/m³ = 10 m³
        QTest::newRow("granite 5-20, t → m³") << to_volume << 14.7 << 1.47 << 10.0 << 14.7;
        // 20 t ÷ 0.45 t/m³ = 44.44… m³: light expanded clay fills a body fast
        QTest::newRow("expanded clay, t → m³") << to_volume << 20.0 << 0.45 << 20.0 / 0.45 << 20.0;
        // 33.5 m³ × 1.65 = 55.275 t
        QTest::newRow("wet river sand") << to_mass << 33.5 << 1.65 << 33.5 << 55.275;
        // Zero is a valid amount: 0 m³ × 1.3 t/m³ gives 0 t with ok set, unlike a negative amount,
        // which must be refused.
        QTest::newRow("nothing loaded") << to_mass << 0.0 << 1.3 << 0.0 << 0.0;
    }
    void converts() {
        QFETCH(int, direction);
        QFETCH(double, amount);
        QFETCH(double, density);
        QFETCH(double, volume);
        QFETCH(double, mass);
        const merilan::Result r = merilan::convert({Direction(direction), amount, density});
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.error.isEmpty());
        // Values such as 20.0 / 0.45 have no exact binary form, so results are compared within
        // 1e-9.
        QVERIFY(qAbs(r.volume - volume) < 1e-9);
        QVERIFY(qAbs(r.mass - mass) < 1e-9);
    }

    void refuses_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("density");
        QTest::addColumn<QString>("error");
        const QString no_density = QStringLiteral("Плотность должна быть больше нуля");
        QTest::newRow("density 0, t → m³")
            << int(Direction::MassToVolume) << 10.0 << 0.0 << no_density;
        // Only mass to volume divides by the density, yet zero is refused here too: 10 m³ × 0
        // would otherwise pass as 0 t.
        QTest::newRow("density 0, m³ → t")
            << int(Direction::VolumeToMass) << 10.0 << 0.0 << no_density;
        QTest::newRow("negative density")
            << int(Direction::MassToVolume) << 10.0 << -1.2 << no_density;
        QTest::newRow("negative volume") << int(Direction::VolumeToMass) << -3.0 << 1.4
                                         << QStringLiteral("Объём не может быть отрицательным");
        QTest::newRow("negative mass") << int(Direction::MassToVolume) << -3.0 << 1.4
                                       << QStringLiteral("Масса не может быть отрицательной");
        // 1e308 ÷ 1e-10 would be 1e318, beyond the largest double (about 1.8e308). Both inputs are
        // finite and positive, so sign checks alone would let them through.
        QTest::newRow("overflow") << int(Direction::MassToVolume) << 1e308 << 1e-10
                                  << QStringLiteral("Слишком большое число");
    }
    void refuses() {
        QFETCH(int, direction);
        QFETCH(double, amount);
        QFETCH(double, density);
        QFETCH(QString, error);
        const merilan::Result r = merilan::convert({Direction(direction), amount, density});
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error);
    }

    void direction_texts() {
        // The shell's message looks for this very text in `direction`.
        QCOMPARE(merilan::direction_text(Direction::VolumeToMass), QStringLiteral("кубы → тонны"));
        QCOMPARE(merilan::direction_text(Direction::MassToVolume), QStringLiteral("тонны → кубы"));
    }
};

QTEST_APPLESS_MAIN(TestMerilanCalc)
#include "test_merilan_calc.moc"
