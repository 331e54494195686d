// The converter's form: the material list shows each density, and a double
// click on a line of the recent list puts that conversion back into the form.
#include <tronvel/kit/number_field.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "merilan_form.h"

namespace {

// Searches all descendants, however deep the layout puts them, and returns the first whose name()
// matches, or null.
tronvel::kit::NumberField* field(const MerilanForm& form, const QString& name) {
    for (auto* f : form.findChildren<tronvel::kit::NumberField*>())
        if (f->name() == name) return f;
    return nullptr;
}

// The caller has to cast the result: a widget of another class under this accessible name becomes
// null there and fails the test's check.
QWidget* named(const MerilanForm& form, const QString& accessible) {
    for (auto* w : form.findChildren<QWidget*>())
        if (w->accessibleName() == accessible) return w;
    return nullptr;
}

// Matches the button's text exactly, capital letter included.
QRadioButton* direction(const MerilanForm& form, const QString& text) {
    for (auto* r : form.findChildren<QRadioButton*>())
        if (r->text() == text) return r;
    return nullptr;
}

// Converts as the user does: the window calls both.
QString convert(MerilanForm& form) {
    const tronvel::kit::Calculation calc = form.calculate();
    form.calculated_by_user(calc);
    return calc.result;
}

}  // namespace

class TestMerilanForm : public QObject {
    Q_OBJECT

private slots:
    void materials_show_their_density() {
        MerilanForm form{QString()};
        auto* material = qobject_cast<QComboBox*>(named(form, QStringLiteral("Материал")));
        QVERIFY(material);
        QCOMPARE(material->itemText(0), QStringLiteral("Щебень гранитный (5-20) — 1,47 т/м³"));
        // findData searches the item data, which is the bare material name; the visible text
        // differs because the density is appended to it.
        QCOMPARE(material->itemText(material->findData(QStringLiteral("Керамзит"))),
                 QStringLiteral("Керамзит — 0,45 т/м³"));
        QCOMPARE(material->itemText(material->count() - 1), QStringLiteral("Другой материал"));
        // The record keeps the material's name, not the list's text.
        material->setCurrentIndex(material->findData(QStringLiteral("Керамзит")));
        // 40 m³ × 0.45 t/m³ = 18 t.
        field(form, QStringLiteral("Объём"))->setText(QStringLiteral("40"));
        const tronvel::kit::Calculation calc = form.calculate();
        QCOMPARE(calc.params.value("material", ""), std::string("Керамзит"));
        QCOMPARE(calc.result, QStringLiteral("40,00 м³ → 18,00 т"));
    }

    void double_click_puts_a_line_back() {
        // Declared before the form and so destroyed after it: the history file's folder exists as
        // long as the form does.
        QTemporaryDir dir;
        MerilanForm form(dir.filePath(QStringLiteral("merilan_history.json")));
        auto* material = qobject_cast<QComboBox*>(named(form, QStringLiteral("Материал")));
        auto* own = qobject_cast<QLineEdit*>(named(form, QStringLiteral("Название материала")));
        auto* list = qobject_cast<QListWidget*>(named(form, QStringLiteral("Последние расчёты")));
        QVERIFY(material && own && list);
        tronvel::kit::NumberField* density = field(form, QStringLiteral("Плотность"));
        tronvel::kit::NumberField* volume = field(form, QStringLiteral("Объём"));
        tronvel::kit::NumberField* mass = field(form, QStringLiteral("Масса"));

        // Older: 40 m³ of expanded clay. Newer: 12 t of a material typed in.
        material->setCurrentIndex(material->findData(QStringLiteral("Керамзит")));
        volume->setText(QStringLiteral("40"));
        const QString clay = convert(form);
        material->setCurrentIndex(material->findData(QStringLiteral("Другой материал")));
        own->setText(QStringLiteral("Торф верховой"));
        // The decimal comma has to be understood, since value() must later give 0.3. 12 t ÷ 0.3
        // t/m³ = 40 m³.
        density->setText(QStringLiteral("0,3"));
        direction(form, QStringLiteral("Тонны → кубы"))->setChecked(true);
        mass->setText(QStringLiteral("12"));
        const QString peat = convert(form);
        QCOMPARE(list->count(), 2);
        // Without this the form would still hold the peat typed above, and the checks could pass
        // on leftover input.
        form.reset_fields();

        // The click positions come from the list's layout, so the window has to be on screen
        // first.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // visualItemRect gives viewport coordinates, so the events go to the viewport. The row is
        // looked up at each call and follows the list's current order.
        const auto double_click = [list](int row) {
            const QPoint at = list->visualItemRect(list->item(row)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        };

        double_click(1);
        QCOMPARE(material->currentData().toString(), QStringLiteral("Керамзит"));
        QVERIFY(direction(form, QStringLiteral("Кубы → тонны"))->isChecked());
        QCOMPARE(volume->value(), std::optional<double>(40));
        QCOMPARE(density->value(), std::optional<double>(0.45));
        // A listed material brings its own density, so the field is locked; for the typed-in
        // material it is open again, as checked below.
        QVERIFY(!density->isEnabled());
        // Besides comparing the text, this repeats the clay conversion, which puts clay on top and
        // peat in row 1.
        QCOMPARE(convert(form), clay);

        double_click(1);  // the peat, now second after the clay again
        QCOMPARE(material->currentData().toString(), QStringLiteral("Другой материал"));
        QCOMPARE(own->text(), QStringLiteral("Торф верховой"));
        QVERIFY(direction(form, QStringLiteral("Тонны → кубы"))->isChecked());
        QCOMPARE(mass->value(), std::optional<double>(12));
        QCOMPARE(density->value(), std::optional<double>(0.3));
        QVERIFY(density->isEnabled());
        QCOMPARE(convert(form), peat);
    }
};

// The form is made of widgets, so this test needs the application object that QTEST_MAIN creates.
QTEST_MAIN(TestMerilanForm)
#include "test_merilan_form.moc"
