// The fuel form as it reads on screen and in its workbook: every row is
// Факт − the column beside it, the norm for the distance driven.
#include <tronvel/kit/number_field.h>

#include <QLabel>
#include <QTableWidget>
#include <QtTest>

#include "dizorat_form.h"

namespace {

using Inputs = QList<QPair<QString, QString>>;

// Types the inputs into the form by field name. The strings go in as a user would enter them, with
// a decimal comma ("30,01"), and an empty string stands for a value left out.
void fill(DizoratForm& form, const Inputs& inputs) {
    for (const auto& [name, text] : inputs) {
        tronvel::kit::NumberField* field = nullptr;
        // The scan has no break, so if two fields shared a name the last one found would get the
        // text. A name that no field carries fails with that name as the message.
        for (auto* f : form.findChildren<tronvel::kit::NumberField*>())
            if (f->name() == name) field = f;
        QVERIFY2(field, qPrintable(name));
        field->setText(text);
    }
}

// A cell with no item becomes an empty string, so the list keeps one entry per column and a
// missing cell shows up as a mismatch instead of a null dereference.
QStringList row_texts(const QTableWidget* table, int row) {
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << (table->item(row, c) ? table->item(row, c)->text() : QString());
    return texts;
}

}  // namespace

class TestDizoratForm : public QObject {
    Q_OBJECT

private slots:
    // The expected lists hold all five cells, row label first. Texts are compared exactly:
    // thousands are split by U+00A0, a negative deviation starts with U+2212 rather than a hyphen,
    // a positive one with a plus, and zero has no sign.
    void window_rows_data() {
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("norm_header");
        QTest::addColumn<QStringList>("liters");
        QTest::addColumn<QStringList>("money");
        QTest::addColumn<QString>("verdict");
        // The plan gives 1000 × 30 / 100 = 300 l, but the norm is taken for the 600 km driven: 180
        // l. The deviation is 200 − 180 = 20 l, or 1240 ₽ at 62.
        const Inputs planned{{"Расстояние (прогноз)", "1000"}, {"Норма расхода", "30"},
                             {"Цена (прогноз)", "62"},         {"Израсходовано", "200"},
                             {"Пробег (факт)", "600"},         {"Цена (факт)", "62"}};
        QTest::newRow("200 l on 600 km of a 1000 km plan")
            << planned << "Норма на 600 км"
            << QStringList{"Топливо", "300,0 л", "180,0 л", "200,0 л", "+20,0 л (перерасход)"}
            << QStringList{"Стоимость", "18\u00A0600,00 ₽", "11\u00A0160,00 ₽",
                           "12\u00A0400,00 ₽", "+1\u00A0240,00 ₽"}
            << "🔴 Перерасход к норме на 600 км: +3,3 л/100км, +20,0 л, +1\u00A0240,00 "
               "₽";
        // The verdict follows the litres as shown, not the money: 30,01 shows as 30,0, so the row
        // is within the norm although the cost still differs by 0,62 ₽.
        QTest::newRow("30.01 l against 30 l")
            << Inputs{{"Расстояние (прогноз)", "100"}, {"Норма расхода", "30"},
                      {"Цена (прогноз)", "62"},        {"Израсходовано", "30,01"},
                      {"Пробег (факт)", "100"},        {"Цена (факт)", "62"}}
            << "Норма на 100 км"
            << QStringList{"Топливо", "30,0 л", "30,0 л", "30,0 л", "0,0 л (в норме)"}
            << QStringList{"Стоимость", "1\u00A0860,00 ₽", "1\u00A0860,00 ₽",
                           "1\u00A0860,62 ₽", "+0,62 ₽"}
            << "✅ Расход в норме";
        QTest::newRow("the help card's example")
            << Inputs{{"Расстояние (прогноз)", "100"}, {"Норма расхода", "30"},
                      {"Цена (прогноз)", "62"},        {"Израсходовано", "35,2"},
                      {"Пробег (факт)", "100"},        {"Цена (факт)", "62"}}
            << "Норма на 100 км"
            << QStringList{"Топливо", "30,0 л", "30,0 л", "35,2 л", "+5,2 л (перерасход)"}
            << QStringList{"Стоимость", "1\u00A0860,00 ₽", "1\u00A0860,00 ₽",
                           "2\u00A0182,40 ₽", "+322,40 ₽"}
            << "🔴 Перерасход к норме на 100 км: +5,2 л/100км, +5,2 л, +322,40 "
               "₽";
        // With no actual price, the fact is costed at the forecast's 60: 150 × 60 = 9000. The note
        // about this belongs in the fact's money cell and the verdict, not in the deviation cell.
        QTest::newRow("price of the fact unknown")
            << Inputs{{"Расстояние (прогноз)", "500"}, {"Норма расхода", "32"},
                      {"Цена (прогноз)", "60"},        {"Израсходовано", "150"},
                      {"Пробег (факт)", "500"},        {"Цена (факт)", ""}}
            << "Норма на 500 км"
            << QStringList{"Топливо", "160,0 л", "160,0 л", "150,0 л", "−10,0 л (экономия)"}
            << QStringList{"Стоимость", "9\u00A0600,00 ₽", "9\u00A0600,00 ₽",
                           "9\u00A0000,00 ₽ (по цене прогноза)", "−600,00 ₽"}
            << "🟢 Экономия к норме на 500 км: −2,0 л/100км, −10,0 л, −600,00 ₽ "
               "(по "
               "цене "
               "прогноза)";
    }
    void window_rows() {
        QFETCH(Inputs, inputs);
        QFETCH(QString, norm_header);
        QFETCH(QStringList, liters);
        QFETCH(QStringList, money);
        QFETCH(QString, verdict);
        DizoratForm form;
        fill(form, inputs);
        // Confirms that the form accepts the inputs, the empty price included, before anything is
        // calculated from them.
        QVERIFY(form.form_errors().isEmpty());
        const tronvel::kit::Calculation calc = form.calculate();
        const auto* table = form.findChild<QTableWidget*>();
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 5);
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Прогноз"));
        // This header carries the actual distance, so it differs from one data row to another,
        // while its neighbours are fixed.
        QCOMPARE(table->horizontalHeaderItem(2)->text(), norm_header);
        QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("Факт"));
        QCOMPARE(row_texts(table, 1), liters);
        QCOMPARE(row_texts(table, 2), money);
        // The label is looked up by object name, so renaming it in the form breaks this line.
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("dizorat_verdict"))->text(), verdict);

        // The workbook holds the same figures under the same headers.
        const auto report = form.report();
        QVERIFY(report);
        QCOMPARE(report->columns.value(2), norm_header);
        QCOMPARE(report->rows.size(), size_t(3));
        for (const auto& row : report->rows) {
            QCOMPARE(row.size(), size_t(5));
            const double deviation = row[4].number;
            // Subtracting doubles leaves binary noise (1860.62 − 1860 is not exactly 0.62), hence
            // the rounding to hundredths, the finest step the money shows.
            QCOMPARE(deviation, std::round((row[3].number - row[2].number) * 100) / 100);
        }
    }
};

// Widgets need a QApplication, which this macro creates; the appless variant would not do here.
QTEST_MAIN(TestDizoratForm)
#include "test_dizorat_form.moc"
