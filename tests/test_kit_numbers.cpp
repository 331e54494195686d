// The kit's number reading and writing: what a Russian user types, and the
// shell's number formats, whatever the process locale.
#include <tronvel/kit/materials.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/number_parse.h>
#include <tronvel/kit/number_text.h>
#include <tronvel/kit/ranges.h>

#include <QSignalSpy>
#include <QtTest>
#include <clocale>
#include <limits>
#include <string>

using tronvel::kit::NumberRule;

// Makes NumberRule known to Qt's meta-type system, which the addColumn<NumberRule> and
// QFETCH(NumberRule, ...) calls below need. It has to stand at global scope, after the full type
// is visible.
Q_DECLARE_METATYPE(NumberRule)

class TestKitNumbers : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row it made. A pair is tied by this name and by the column names that QFETCH repeats as
    // variable names, so both sides must be renamed together.
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void field_text_reads_back_data();
    void field_text_reads_back();
    void money_and_fixed_data();
    void money_and_fixed();
    void plural_forms_data();
    void plural_forms();
    void field_marks_and_unmarks();
    void field_reset_and_set_value();
    void material_table();
};

// Rows of text that check_number must take, with the rule in force and the number it must give.
// The rows differ in grouping, decimal sign, minus sign, exponent and size.
void TestKitNumbers::accepted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<NumberRule>("rule");
    QTest::addColumn<double>("expected");
    // A default rule has 0 as its lowest value, takes fractions, sets no maximum and refuses empty
    // text. Rows that need something else build their own rule.
    const NumberRule plain;
    QTest::newRow("grouped by a space, comma") << "1 234,5" << plain << 1234.5;
    QTest::newRow("point") << "1234.5" << plain << 1234.5;
    QTest::newRow("comma") << "1234,5" << plain << 1234.5;
    QTest::newRow("non-breaking spaces")
        << QString::fromUtf8("1\u00a0234\u00a0567,25") << plain << 1234567.25;
    QTest::newRow("narrow non-breaking space")
        << QString::fromUtf8("12\u202f000") << plain << 12000.0;
    QTest::newRow("blanks around") << "  75 " << plain << 75.0;
    // With both signs present the commas group and the point is decimal, so this is 207000. The
    // next row has a comma alone, which is decimal even before exactly three digits: "1,234" is
    // 1.234 and not 1234.
    QTest::newRow("money format of the messages") << "207,000.00" << plain << 207000.0;
    QTest::newRow("a lone comma is a decimal comma") << "1,234" << plain << 1.234;
    QTest::newRow("leading comma") << ",5" << plain << 0.5;
    QTest::newRow("zero") << "0" << plain << 0.0;
    QTest::newRow("negative where allowed") << "-12,5" << NumberRule::any() << -12.5;
    QTest::newRow("minus sign") << QString::fromUtf8("\u221212") << NumberRule::any() << -12.0;
    QTest::newRow("integer") << "3" << NumberRule::whole(1) << 3.0;
    // Wholeness is judged on the value and not on the spelling, so "3,0" passes where "2,5" is
    // refused in the other table.
    QTest::newRow("integer written with zero fraction") << "3,0" << NumberRule::whole(1) << 3.0;
    QTest::newRow("at the maximum") << "100" << NumberRule().up_to(100) << 100.0;
    QTest::newRow("exponent") << "1e5" << plain << 1e5;
    QTest::newRow("exponent after a decimal comma") << "2,5E3" << plain << 2500.0;
    // Too small a number quietly becomes 0 and is accepted, while too large a one ("1e400" in
    // refused_data) is refused.
    QTest::newRow("exponent below what a double holds") << "1e-400" << plain << 0.0;
    // The 23 nines are rounded to a nearby double. QCOMPARE on doubles allows a relative
    // difference of about 1e-12, so the row does not depend on the last bit.
    QTest::newRow("more digits than a double keeps") << "99999999999999999999999" << plain << 1e23;
    // Empty text passes when the rule is optional, and the result is then empty_value, here 24.
    // With the plain rule the same text is an error.
    NumberRule optional;
    optional.optional = true;
    optional.empty_value = 24;
    QTest::newRow("empty optional reads its value") << "" << optional << 24.0;
}

// Runs a row under both a point and a comma locale, since C functions such as strtod follow
// LC_NUMERIC and would stop at a different sign in each. Where the Russian locale is not
// installed, setlocale leaves the current one in place and the second pass repeats the first.
void TestKitNumbers::accepted() {
    QFETCH(QString, text);
    QFETCH(NumberRule, rule);
    QFETCH(double, expected);
    for (const char* locale : {"C", "ru_RU.UTF-8"}) {
        std::setlocale(LC_ALL, locale);
        const auto check = tronvel::kit::check_number(text, rule);
        QVERIFY2(check.ok, qPrintable(locale + QStringLiteral(": ") + check.error));
        QCOMPARE(check.value, expected);
        QVERIFY(check.error.isEmpty());
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

// Rows that check_number must refuse, with the exact message. There are three kinds: nothing
// typed, text that is not a number, and a number outside the rule. The last kind is answered with
// the permitted range.
void TestKitNumbers::refused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<NumberRule>("rule");
    QTest::addColumn<QString>("error");
    const NumberRule plain;
    QTest::newRow("empty") << "" << plain << "введите число";
    // A no-break space counts as blank, so this reads as empty input and not as bad text.
    QTest::newRow("blanks only") << QString::fromUtf8(" \u00a0") << plain << "введите число";
    QTest::newRow("text") << "много" << plain << "не число";
    QTest::newRow("number then text") << "12 т" << plain << "не число";
    QTest::newRow("two decimal separators") << "1,2,3" << plain << "не число";
    // Spaces may split digits only into groups of three: "1 234" is a number and "12 34" is not.
    QTest::newRow("groups not of three") << "12 34" << plain << "не число";
    QTest::newRow("trailing comma") << "5," << plain << "не число";
    QTest::newRow("exponent without digits") << "1e" << plain << "не число";
    QTest::newRow("infinity word") << "inf" << plain << "не число";
    // QChar::isDigit is true for these Arabic-Indic digits, so a parser that relied on it would
    // let them through.
    QTest::newRow("other digits") << QString::fromUtf8("١٢") << plain << "не число";
    // Every refusal of a value says what the field takes.
    QTest::newRow("negative") << "-5" << plain << "допустимо от 0";
    // The wording tells an open bound from a closed one: positive() excludes 0 and says "больше
    // 0", while whole(1) includes 1 and says "от 1".
    QTest::newRow("zero where above zero") << "0" << NumberRule::positive() << "допустимо больше 0";
    QTest::newRow("below a minimum") << "0" << NumberRule::whole(1) << "допустимо от 1";
    // 2,5 lies within 1 to 1000 and fails on wholeness alone, yet the message still gives the
    // range. Numbers inside messages are grouped with a no-break space.
    QTest::newRow("fraction where whole")
        << "2,5" << NumberRule::whole(1).up_to(1000)
        << QString::fromUtf8("нужно целое число, от 1 до 1\u00a0000");
    QTest::newRow("above the maximum")
        << "100,5" << NumberRule().up_to(100) << "допустимо от 0 до 100";
    // 400 nines exceed the largest double, about 1.8e308. The text is still a well-formed number,
    // so the answer is the range and not "не число".
    QTest::newRow("beyond a double") << QString(400, QLatin1Char('9')) << plain << "допустимо от 0";
    QTest::newRow("exponent beyond a double") << "1e400" << plain << "допустимо от 0";
    QTest::newRow("a named range says its unit")
        << "1e20" << tronvel::kit::range::distance()
        << QString::fromUtf8("допустимо больше 0 и не больше 20\u00a0000 км");
    QTest::newRow("23 digits in a named range")
        << "99999999999999999999999" << tronvel::kit::range::density()
        << QString::fromUtf8("допустимо от 0,1 до 10 т/м³");
}

// Compares the whole message, so a change of wording in the kit must be made in the table too.
void TestKitNumbers::refused() {
    QFETCH(QString, text);
    QFETCH(NumberRule, rule);
    QFETCH(QString, error);
    const auto check = tronvel::kit::check_number(text, rule);
    QVERIFY(!check.ok);
    QCOMPARE(check.error, error);
}

// The column reads_as is separate from value because the shown text may be shorter than the
// number: 0.1 + 0.2 is shown as "0,3" and reads back as 0.3.
void TestKitNumbers::field_text_reads_back_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("reads_as");
    QTest::newRow("whole") << 25.0 << "25" << 25.0;
    QTest::newRow("fraction") << 1.47 << "1,47" << 1.47;
    // Text in an edit field has no group separators, unlike money: 1234567,5 and not 1 234 567,5.
    QTest::newRow("large") << 1234567.5 << "1234567,5" << 1234567.5;
    // The field writes the minus as U+2212, so check_number has to accept that sign as well as the
    // ASCII hyphen.
    QTest::newRow("negative") << -0.75 << QString::fromUtf8("\u22120,75") << -0.75;
    QTest::newRow("binary tail cut") << 0.1 + 0.2 << "0,3" << 0.3;
    QTest::newRow("negative zero") << -0.0 << "0" << 0.0;
    // Beyond 64 characters: these once showed raw memory after a re-open.
    // A whole number beyond 2^53 shows its exact binary value in digits.
    QTest::newRow("1e64") << 1e64
                          << "10000000000000000213204190094543968723012578712679649467743338496"
                          << 1e64;
    // "309 digits" is a marker and not the expected text. The test sees it and checks the length
    // and the digits by pattern instead.
    QTest::newRow("largest double")
        << 1.7976931348623157e308 << "309 digits" << 1.7976931348623157e308;
    QTest::newRow("1e-63") << 1e-63 << "0" << 0.0;
    // A value that shows as 0 must also lose its minus, so the text is "0" and not "−0".
    QTest::newRow("tiny negative") << -1e-70 << "0" << 0.0;
    QTest::newRow("smallest double") << 5e-324 << "0" << 0.0;
}

// What a field shows must read back as the number (or as its short form).
void TestKitNumbers::field_text_reads_back() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(double, reads_as);
    // The text is made under a comma locale and parsed under "C", so a dependence on the locale on
    // either side would break the round trip.
    std::setlocale(LC_ALL, "ru_RU.UTF-8");
    const QString shown = tronvel::kit::field_text(value);
    if (text == "309 digits")
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{309}$")).match(shown).hasMatch());
    else
        QCOMPARE(shown, text);
    // From here the shown text is parsed and not the table's, which for the largest double is just
    // the marker.
    text = shown;
    std::setlocale(LC_ALL, "C");
    const auto check = tronvel::kit::check_number(text, NumberRule::any());
    QVERIFY(check.ok);
    QCOMPARE(check.value, reads_as);
}

// The Russian way on screen and in workbooks: a decimal comma, groups split
// by no-break spaces (written here as plain ones), one minus sign "−".
void TestKitNumbers::money_and_fixed_data() {
    // Each value has two expected texts: format_money with two decimals and groups, and
    // format_fixed with one decimal and no groups.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("one_decimal");
    QTest::newRow("the help card's price") << 207000.0 << "207 000,00"
                                           << "207000,0";
    QTest::newRow("thousands") << 1234.5 << "1 234,50"
                               << "1234,5";
    QTest::newRow("zero") << 0.0 << "0,00"
                          << "0,0";
    // The two columns round separately from the same value: 999.994 gives 999,99 with two decimals
    // and 1000,0 with one.
    QTest::newRow("below a thousand") << 999.994 << "999,99"
                                      << "1000,0";
    // Rounding carries into a fourth digit, so the groups must be split after rounding and not
    // before.
    QTest::newRow("rounding up into a group") << 999.995 << "1 000,00"
                                              << "1000,0";
    // 0.125 is exact in binary, a true tie, and goes to the even digit 2. In the next row 2.675 is
    // stored slightly below its decimal value, so it goes down to 2,67 without being a tie.
    QTest::newRow("tie to even") << 0.125 << "0,12"
                                 << "0,1";
    QTest::newRow("just below a tie") << 2.675 << "2,67"
                                      << "2,7";
    QTest::newRow("negative") << -1234567.891 << "−1 234 567,89"
                              << "−1234567,9";
    // The sign is dropped when rounding leaves nothing but zeros.
    QTest::newRow("negative that rounds to zero") << -0.004 << "0,00"
                                                  << "0,0";
    QTest::newRow("the help card's fuel") << 16740.0 << "16 740,00"
                                          << "16740,0";
    // Never "inf" or "nan" on screen.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "—"
                              << "—";
    QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << "—"
                               << "—";
}

void TestKitNumbers::money_and_fixed() {
    QFETCH(double, value);
    QFETCH(QString, money);
    QFETCH(QString, one_decimal);
    for (const char* locale : {"C", "ru_RU.UTF-8"}) {
        std::setlocale(LC_ALL, locale);
        QCOMPARE(tronvel::kit::format_money(value).replace(QChar(0x00A0), QLatin1Char(' ')), money);
        // The comparison above turns no-break spaces into plain ones, which would hide a plain
        // space written by mistake. This check looks at the untouched text.
        QVERIFY(!tronvel::kit::format_money(value).contains(QLatin1Char(' ')));
        QCOMPARE(tronvel::kit::format_fixed(value, 1), one_decimal);
    }
    std::setlocale(LC_ALL, "C");
}

void TestKitNumbers::plural_forms_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("word");
    // The last digit picks the form, except that 11 to 14 take the third one: 21 gives "рейс" and
    // 22 "рейса", but 11, 12 and 111 give "рейсов". Zero takes the third form too.
    for (auto [n, w] : std::initializer_list<std::pair<int, const char*>>{{1, "рейс"},
                                                                          {2, "рейса"},
                                                                          {4, "рейса"},
                                                                          {5, "рейсов"},
                                                                          {11, "рейсов"},
                                                                          {12, "рейсов"},
                                                                          {14, "рейсов"},
                                                                          {21, "рейс"},
                                                                          {22, "рейса"},
                                                                          {111, "рейсов"},
                                                                          {0, "рейсов"}})
        QTest::addRow("%d", n) << n << QString::fromUtf8(w);
}

void TestKitNumbers::plural_forms() {
    QFETCH(int, count);
    QFETCH(QString, word);
    QCOMPARE(tronvel::kit::plural(count, "рейс", "рейса", "рейсов"), word);
}

// Follows one field from valid to invalid and back. The style sheet, tooltip, value and checked
// signal must all agree at every stage.
void TestKitNumbers::field_marks_and_unmarks() {
    tronvel::kit::NumberField field(QStringLiteral("Ставка"), NumberRule(), 10);
    // The spy is connected after the field is built, so the count below starts from the first
    // setText and leaves out whatever construction emits.
    QSignalSpy checked(&field, &tronvel::kit::NumberField::checked);
    QCOMPARE(field.value(), std::optional<double>(10.0));
    QVERIFY(!field.styleSheet().contains("#dc3545"));

    // Setting the text from code is enough to run the check; no key press or loss of focus is
    // needed.
    field.setText(QStringLiteral("-3"));
    QVERIFY(!field.is_valid());
    QVERIFY(!field.value());
    QVERIFY(field.styleSheet().contains("#dc3545"));
    // The tooltip is check_number's message with a cross in front and its first letter made a
    // capital.
    QCOMPARE(field.toolTip(), QStringLiteral("❌ Допустимо от 0"));
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked.last().at(0).toBool(), false);

    field.setText(QStringLiteral("1 500,5"));
    QCOMPARE(field.value(), std::optional<double>(1500.5));
    QVERIFY(!field.styleSheet().contains("#dc3545"));
    QVERIFY(field.toolTip().isEmpty());
    QCOMPARE(checked.last().at(0).toBool(), true);
}

// reset() goes back to the constructor's value, 1, and not to the 3 that set_value put in before
// the bad text.
void TestKitNumbers::field_reset_and_set_value() {
    tronvel::kit::NumberField field(QStringLiteral("Рейсы"), NumberRule::whole(1), 1);
    field.set_value(3);
    QCOMPARE(field.text(), QStringLiteral("3"));
    field.setText(QStringLiteral("abc"));
    field.reset();
    QCOMPARE(field.text(), QStringLiteral("1"));
    QVERIFY(field.is_valid());
}

// The first six are the help document's; all eighteen have distinct names
// and a plausible loose bulk density.
void TestKitNumbers::material_table() {
    const auto& table = tronvel::kit::materials();
    QCOMPARE(int(table.size()), 18);
    const QList<QPair<QString, double>> help_card = {{"Щебень гранитный (5-20)", 1.47},
                                                     {"Щебень гранитный (20-40)", 1.38},
                                                     {"Песок строительный (сухой)", 1.44},
                                                     {"Песок речной (влажный)", 1.65},
                                                     {"Керамзит", 0.45},
                                                     {"Цемент (насыпной)", 1.30}};
    // Compares by index, so the order of the first six materials is fixed as well as their names
    // and densities.
    for (int i = 0; i < help_card.size(); ++i) {
        QCOMPARE(table[i].name, help_card[i].first);
        QCOMPARE(table[i].density, help_card[i].second);
    }
    // A set drops duplicates, so a size of 18 at the end proves that no name occurs twice.
    QSet<QString> names;
    for (const auto& m : table) {
        names << m.name;
        QVERIFY2(m.density > 0.2 && m.density < 2.5, qPrintable(m.name));
        // Compares addresses and not contents: find_material must return a pointer into the very
        // table that materials() refers to, not to a copy. An unknown name gives a null pointer.
        QCOMPARE(tronvel::kit::find_material(m.name), &m);
    }
    QCOMPARE(names.size(), 18);
    QVERIFY(!tronvel::kit::find_material(QStringLiteral("Уран")));
}

// Creates the application object before the tests run, which the NumberField widgets need. The moc
// output is included last because the Q_OBJECT class is defined in this .cpp and must be seen
// first.
QTEST_MAIN(TestKitNumbers)
#include "test_kit_numbers.moc"
