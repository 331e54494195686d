// The workbook of a route analysis: its rows are the breakdown, the row the
// recommendation blames is marked worst, the input that helps most best.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "ordium/ordium_form.h"

class TestOrdiumReport : public QObject {
    Q_OBJECT

private slots:
    void nothing_before_a_calculation();
    void rows_data();
    void rows();
};

namespace {

// A negative index means that no row is marked and becomes "none", the word the data rows use.
// Otherwise the first cell of the indexed row is its label.
QString label_of(const tronvel::kit::Report& r, int row) {
    if (row < 0) return QStringLiteral("none");
    return r.rows.at(static_cast<size_t>(row)).at(0).text;
}

}  // namespace

// report() tests false until calculate() has run, so it has to be checked before anything is read
// through it.
void TestOrdiumReport::nothing_before_a_calculation() {
    ordium::OrdiumForm form;
    QVERIFY(!form.report());
}

void TestOrdiumReport::rows_data() {
    QTest::addColumn<QStringList>("inputs");  // start, end, orders, weight, distance, competition
    QTest::addColumn<QString>("worst");
    QTest::addColumn<QString>("best");
    QTest::addColumn<double>("density");
    QTest::addColumn<double>("weight_points");

    // −12, −2.5, −2, 0: orders pull most; nothing adds.
    QTest::newRow("orders") << QStringList{"Екатеринбург", "Арти", "12", "15", "200", "Средняя"}
                            << "Заказы"
                            << "none" << 38.5 << -2.5;
    // Region 25 − 50 = −25 pulls most; +7.5 orders, +10 competition helps most.
    QTest::newRow("region") << QStringList{"Арти", "Арти", "25", "19,1", "205", "Низкая"}
                            << "База маршрута"
                            << "Конкуренция" << 40.0 << -0.45;
    // 85 − 1.15 − 3.9 = 79.95, rounded to 80.0. A base well above 50 is still not named as the
    // best row.
    QTest::newRow("distance") << QStringList{"Екатеринбург", "Екатеринбург", "20",
                                             "17,7",         "295",          "Средняя"}
                              << "Пробег"
                              << "none" << 80.0 << -1.15;
    // 72 + 9 − 15 = 66.
    QTest::newRow("competition") << QStringList{"Пермь", "Пермь", "26", "20", "100", "Высокая"}
                                 << "Конкуренция"
                                 << "Заказы" << 66.0 << 0.0;
    // 72 + 0.5 × (4 − 20) = 64. Twenty orders, 100 km and medium competition add nothing either
    // way.
    QTest::newRow("weight") << QStringList{"Пермь", "Пермь", "20", "4", "100", "Средняя"} << "Вес"
                            << "none" << 64.0 << -8.0;
}

void TestOrdiumReport::rows() {
    QFETCH(QStringList, inputs);
    QFETCH(QString, worst);
    QFETCH(QString, best);
    QFETCH(double, density);
    QFETCH(double, weight_points);

    ordium::OrdiumForm form;
    // The two places are set as free text, while the competition is picked by index and so has to
    // match an entry of its list.
    form.findChild<QComboBox*>(QStringLiteral("start"))->setEditText(inputs[0]);
    form.findChild<QComboBox*>(QStringLiteral("end"))->setEditText(inputs[1]);
    form.findChild<QLineEdit*>(QStringLiteral("orders"))->setText(inputs[2]);
    form.findChild<QLineEdit*>(QStringLiteral("weight"))->setText(inputs[3]);
    form.findChild<QLineEdit*>(QStringLiteral("distance"))->setText(inputs[4]);
    auto* competition = form.findChild<QComboBox*>(QStringLiteral("competition"));
    competition->setCurrentIndex(competition->findText(inputs[5]));
    // calculate() has to come before report(). Its result is kept because the note is compared
    // with the recommendation in it.
    const tronvel::kit::Calculation saved = form.calculate();

    const auto report = form.report();
    QVERIFY(report);
    QStringList labels;
    for (const auto& row : report->rows) labels << row.at(0).text;
    // The order matters as well as the names: the checks below take the weight as row 2 and the
    // density as the last row.
    QCOMPARE(labels, (QStringList{"База маршрута", "Заказы", "Вес", "Пробег", "Конкуренция",
                                  "Сумма", "Плотность"}));
    QCOMPARE(label_of(*report, report->worst_row), worst);
    QCOMPARE(label_of(*report, report->best_row), best);
    QVERIFY(report->rows.back().at(2).is_number);
    // The rounded figure is expected: for "region", 25 + 7.5 − 0.45 − 2.1 + 10 = 39.95 has to
    // arrive as 40.0.
    QCOMPARE(report->rows.back().at(2).number, density);
    // Cells hold the figures a haulier works out, without binary tails:
    // 0.5 × (19.1 − 20) is −0.45 exactly as a double can hold it.
    const double weight_cell = report->rows.at(2).at(2).number;
    // Plain == is deliberate. QCOMPARE lets doubles differ slightly and would pass the very tail
    // this check looks for; 17 digits make that tail visible in the failure text.
    QVERIFY2(weight_cell == weight_points, qPrintable(QString::number(weight_cell, 'g', 17)));
    // The note is the saved recommendation on one line.
    const QString recommendation =
        QString::fromStdString(saved.params["recommendation"].get<std::string>());
    // replace() changes the string it is called on, hence the copy.
    QCOMPARE(report->note,
             QStringLiteral("💡 ") + QString(recommendation).replace('\n', QStringLiteral(" — ")));
    QCOMPARE(report->inputs.size(), size_t(6));
}

QTEST_MAIN(TestOrdiumReport)
#include "test_ordium_report.moc"
