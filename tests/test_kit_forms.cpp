// The five calculators' forms side by side: a figure is refused or taken
// alike wherever a field holds the same kind of quantity.
#include <tronvel/kit/calculator_form.h>
#include <tronvel/kit/calculator_window.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/number_parse.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

#include "dizorat_form.h"
#include "merilan_form.h"
#include "ordium/ordium_form.h"
#include "tarisvel_form.h"
#include "veltran_form.h"

using tronvel::kit::CalculatorForm;
using tronvel::kit::NumberField;

namespace {

// Ties an owned form to the Russian name that the data tables use to refer to it. The name is a
// lookup key as well as a label: it must match the strings in the rows exactly.
struct Form {
    QString name;
    std::unique_ptr<CalculatorForm> form;
};

// Builds fresh forms on each call, so text typed by one test or data row does not reach the next.
// One form is given a file path inside `dir`, so the directory should outlive the returned forms.
// The order is fixed, which lets a caller build two lists and pair them by index.
std::vector<Form> all_forms(const QTemporaryDir& dir) {
    std::vector<Form> out;
    out.push_back({QStringLiteral("Вельтран"), std::make_unique<veltran::VeltranForm>()});
    out.push_back({QStringLiteral("Тарисвел"), std::make_unique<TarisvelForm>()});
    out.push_back({QStringLiteral("Дизорат"), std::make_unique<DizoratForm>()});
    out.push_back({QStringLiteral("Мерилан"),
                   std::make_unique<MerilanForm>(dir.filePath(QStringLiteral("log.json")))});
    out.push_back({QStringLiteral("Ордиум"), std::make_unique<ordium::OrdiumForm>()});
    return out;
}

using tronvel::kit::CalculatorWindow;

// The windows as a user meets them, without a shell: nothing is saved.
std::vector<std::unique_ptr<CalculatorWindow>> all_windows(const QTemporaryDir& dir) {
    std::vector<std::unique_ptr<CalculatorWindow>> out;
    // The reference is non-const because the body empties each entry. The temporary vector lives
    // until the loop ends.
    for (Form& f : all_forms(dir)) {
        // `release()` leaves the entry's pointer empty, so the temporary list does not delete a
        // form that its window is using.
        out.push_back(std::make_unique<CalculatorWindow>(nullptr, f.name, f.form.release()));
    }
    return out;
}

// Where a widget stands in its window.
QPoint place(const QWidget* w) {
    // Coordinates are relative to the top-level window, so positions of widgets with different
    // parents can be compared, and moving the window on the screen changes nothing.
    return w->mapTo(w->window(), QPoint(0, 0));
}

// Tab from `first` until the focus comes back: every stop, in order.
QList<QWidget*> tab_stops(QWidget* first) {
    // Focus only lands here if the window is active, so callers wait for activation first.
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget*> stops{first};
    // The cap ends the walk if focus gets caught in a loop that never returns to `first`, for
    // example A, B, C, B, C. The result then holds up to 201 entries with repeats, which the
    // caller can detect by counting.
    for (int i = 0; i < 200; ++i) {
        // The key goes to whatever holds the focus now, not to `first`, so each press continues
        // from the stop before it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // Coming back to `first` closes the ring, and breaking before the append keeps it from
        // being listed twice. Losing the focus altogether also ends the walk, with the stops found
        // so far.
        if (!now || now == first) break;
        stops << now;
    }
    return stops;
}

// Works on its own copy of the text and turns no-break spaces into plain ones, so the expected
// messages in the tables can be typed with an ordinary space: "20 000" matches whichever of the
// two the form used.
QString spaced(QString text) {
    return text.replace(QChar(0x00A0), QLatin1Char(' '));
}

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in `_data` is not a test itself:
// it fills the table for the slot of the same name without the suffix, which then runs once per
// row.
class TestKitForms : public QObject {
    Q_OBJECT

private slots:
    void every_field_has_a_named_range();
    void ranges_alike_in_every_form_data();
    void ranges_alike_in_every_form();
    void keyboard_and_layout_in_every_window();
    void veltran_tab_order();
    void saved_inputs_keep_their_kinds_data();
    void saved_inputs_keep_their_kinds();
    void reopened_calculation_saves_the_same();
};

// A field with limits of its own would refuse what the others take.
void TestKitForms::every_field_has_a_named_range() {
    QTemporaryDir dir;
    // The check reads the first character of the range name, so an unnamed range is an empty
    // string, not a null pointer. It matters to the range table too: that test picks fields by
    // range name and would silently pass over a field without one.
    for (const Form& f : all_forms(dir))
        for (NumberField* field : f.form->findChildren<NumberField*>())
            QVERIFY2(*field->rule().range != '\0', qPrintable(f.name + ": " + field->name()));
}

// Each row types one text into the fields of one range. Values sit on a limit and just beyond it
// where possible, so a limit that moves or changes between open and closed breaks a row. The
// values in a row must follow the order and types of the columns.
void TestKitForms::ranges_alike_in_every_form_data() {
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("text");
    // Empty: taken; else the refusal, blanks in numbers as plain spaces.
    QTest::addColumn<QString>("error");
    // The forms that must hold a field of this range.
    QTest::addColumn<QStringList>("forms");

    // These are the forms that must have such a field, not the only ones tested: a form outside
    // the list that holds the range is checked against the same row.
    const QStringList distance{"Вельтран", "Тарисвел", "Дизорат", "Ордиум"};
    const QString distance_range = "допустимо больше 0 и не больше 20 000 км";
    // The lower limit is open: 0 is refused here, and the message says "больше 0" rather than "от
    // 0".
    QTest::newRow("distance 0") << "distance"
                                << "0" << distance_range << distance;
    QTest::newRow("distance 1") << "distance"
                                << "1"
                                << "" << distance;
    QTest::newRow("distance 20 000") << "distance"
                                     << "20 000"
                                     << "" << distance;
    // A decimal comma and an exponent may be combined: the text reads as 1500, well inside the
    // range.
    QTest::newRow("distance 1,5e3") << "distance"
                                    << "1,5e3"
                                    << "" << distance;
    // Half a kilometre over the limit is enough for a refusal, so the value may not be rounded to
    // 20 000 before it is compared.
    QTest::newRow("distance 20 000,5") << "distance"
                                       << "20 000,5" << distance_range << distance;
    QTest::newRow("distance 1e20") << "distance"
                                   << "1e20" << distance_range << distance;
    // A very long number still has to be read as a number and refused for its range, with the same
    // message as 20 000,5.
    QTest::newRow("distance of 23 digits")
        << "distance"
        << "99999999999999999999999" << distance_range << distance;
    // The minus sign is accepted as part of a number, so the refusal is about the range and not
    // about the spelling.
    QTest::newRow("distance -5") << "distance"
                                 << "-5" << distance_range << distance;

    const QStringList legs{"Вельтран"};
    // Unlike a distance, a leg may be 0: this range is closed at both ends, which is why it has a
    // name of its own.
    QTest::newRow("leg 0") << "extra_distance"
                           << "0"
                           << "" << legs;
    QTest::newRow("leg 20 001") << "extra_distance"
                                << "20 001"
                                << "допустимо от 0 до 20 000 км" << legs;

    const QStringList mass{"Вельтран", "Тарисвел", "Мерилан", "Ордиум"};
    const QString mass_range = "допустимо больше 0 и не больше 10 000 т";
    QTest::newRow("mass 0") << "mass"
                            << "0" << mass_range << mass;
    // Fractions of a tonne are taken; only 0 itself and what lies below it fall outside the open
    // lower limit.
    QTest::newRow("mass 0,5") << "mass"
                              << "0,5"
                              << "" << mass;
    QTest::newRow("mass 10 000") << "mass"
                                 << "10 000"
                                 << "" << mass;
    QTest::newRow("mass 10 000,5") << "mass"
                                   << "10 000,5" << mass_range << mass;
    QTest::newRow("mass 1e20") << "mass"
                               << "1e20" << mass_range << mass;

    const QStringList volume{"Мерилан"};
    QTest::newRow("volume 0") << "volume"
                              << "0"
                              << "допустимо больше 0 и не больше 10 000 м³" << volume;
    // The refusal is the same as for 0: one message names both limits, whichever of them was
    // crossed.
    QTest::newRow("volume 250 000") << "volume"
                                    << "250 000"
                                    << "допустимо больше 0 и не больше 10 000 м³" << volume;
    QTest::newRow("volume 10 000") << "volume"
                                   << "10 000"
                                   << "" << volume;

    const QStringList density{"Вельтран", "Мерилан"};
    const QString density_range = "допустимо от 0,1 до 10 т/м³";
    // Both density limits are closed. 0,1 and 10 are taken below, while 0,0001 and 10,01 are
    // refused.
    QTest::newRow("density 0,0001") << "density"
                                    << "0,0001" << density_range << density;
    QTest::newRow("density 0,1") << "density"
                                 << "0,1"
                                 << "" << density;
    QTest::newRow("density 1,47") << "density"
                                  << "1,47"
                                  << "" << density;
    QTest::newRow("density 10") << "density"
                                << "10"
                                << "" << density;
    QTest::newRow("density 10,01") << "density"
                                   << "10,01" << density_range << density;
    QTest::newRow("density 30") << "density"
                                << "30" << density_range << density;

    const QStringList fuel{"Вельтран", "Дизорат"};
    QTest::newRow("fuel price 0") << "fuel_price"
                                  << "0"
                                  << "" << fuel;
    QTest::newRow("fuel price 1 000") << "fuel_price"
                                      << "1 000"
                                      << "" << fuel;
    QTest::newRow("fuel price 1 001") << "fuel_price"
                                      << "1 001"
                                      << "допустимо от 0 до 1 000 ₽/л" << fuel;
    // Consumption has its own range but shares the list of forms with the fuel price, so both
    // forms must hold both ranges.
    QTest::newRow("consumption 200") << "consumption"
                                     << "200"
                                     << "" << fuel;
    QTest::newRow("consumption 201") << "consumption"
                                     << "201"
                                     << "допустимо от 0 до 200 л/100 км" << fuel;
    QTest::newRow("litres 100 000") << "litres"
                                    << "100 000"
                                    << "" << QStringList{"Дизорат"};
    // 1e6 is 1 000 000, ten times the limit, and the message still spells the limit out in full
    // digits.
    QTest::newRow("litres 1e6") << "litres"
                                << "1e6"
                                << "допустимо от 0 до 100 000 л" << QStringList{"Дизорат"};

    const QStringList rates{"Вельтран", "Тарисвел"};
    QTest::newRow("rate 0") << "rate"
                            << "0"
                            << "" << rates;
    QTest::newRow("rate 1 000 000") << "rate"
                                    << "1 000 000"
                                    << "" << rates;
    QTest::newRow("rate 1e7") << "rate"
                              << "1e7"
                              << "допустимо от 0 до 1 000 000 ₽" << rates;
    QTest::newRow("hours 10 000") << "hours"
                                  << "10 000"
                                  << "" << rates;
    QTest::newRow("hours 10 001") << "hours"
                                  << "10 001"
                                  << "допустимо от 0 до 10 000 ч" << rates;

    const QStringList veltran{"Вельтран"};
    // 1e8 is exactly the upper limit of 100 000 000, so it is taken; 1e9 in the next row is ten
    // times over.
    QTest::newRow("money 1e8") << "money"
                               << "1e8"
                               << "" << veltran;
    QTest::newRow("money 1e9") << "money"
                               << "1e9"
                               << "допустимо от 0 до 100 000 000 ₽" << veltran;
    QTest::newRow("days 366") << "days"
                              << "366"
                              << "" << veltran;
    QTest::newRow("days 367") << "days"
                              << "367"
                              << "допустимо от 0 до 366 дн." << veltran;
    QTest::newRow("percentage 100") << "percentage"
                                    << "100"
                                    << "" << veltran;
    QTest::newRow("percentage 100,5") << "percentage"
                                      << "100,5"
                                      << "допустимо от 0 до 100 %" << veltran;
    QTest::newRow("trips 1") << "trips"
                             << "1"
                             << "" << veltran;
    QTest::newRow("trips 0") << "trips"
                             << "0"
                             << "допустимо от 1 до 1 000" << veltran;
    // 2,5 lies between 1 and 1 000 but is not whole, so the message asks for a whole number and
    // gives the limits as well. A whole number out of range, such as 0 above, gets the limits
    // alone.
    QTest::newRow("trips 2,5") << "trips"
                               << "2,5"
                               << "нужно целое число, от 1 до 1 000" << veltran;
    // 1e20 is whole but larger than a 64-bit integer can hold. It must get the ordinary range
    // refusal, not the whole-number one.
    QTest::newRow("trips 1e20") << "trips"
                                << "1e20"
                                << "допустимо от 1 до 1 000" << veltran;

    const QStringList ordium{"Ордиум"};
    // The same rule as for trips with a wider range: a fraction inside the limits gets the
    // whole-number message, and 0 gets the plain range message.
    QTest::newRow("orders 12,5") << "orders"
                                 << "12,5"
                                 << "нужно целое число, от 1 до 100 000" << ordium;
    QTest::newRow("orders 0") << "orders"
                              << "0"
                              << "допустимо от 1 до 100 000" << ordium;
    QTest::newRow("orders 100 000") << "orders"
                                    << "100 000"
                                    << "" << ordium;
}

// Types the row's text into each field of the row's range in all the forms, then checks that the
// listed forms were among those tried. A failed check returns at once, so the first field that
// differs ends the row.
void TestKitForms::ranges_alike_in_every_form() {
    QFETCH(QString, range);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(QStringList, forms);
    QTemporaryDir dir;
    // Names of the forms in which at least one field of this range was found.
    QStringList holding;
    for (const Form& f : all_forms(dir)) {
        for (NumberField* field : f.form->findChildren<NumberField*>()) {
            if (range != QLatin1String(field->rule().range)) continue;
            // A form may have several fields of one range, and its name is wanted once.
            if (!holding.contains(f.name)) holding << f.name;
            field->setText(text);
            const QString at = f.name + QStringLiteral(": ") + field->name();
            // Validity and message must agree: an empty `error` column means the text is taken,
            // anything else means it is refused. The full message is compared next.
            QVERIFY2(field->is_valid() == error.isEmpty(), qPrintable(at + " " + field->error()));
            QCOMPARE(spaced(field->error()), error);
        }
    }
    // Without this, a misspelt range or a field moved to another range would match nothing and the
    // row would pass without testing anything.
    for (const QString& name : forms) QVERIFY2(holding.contains(name), qPrintable(name));
}

// Enter calculates from any field; Tab stops only on what is shown, in
// reading order; a list of errors moves no field; a focused button's frame
// costs it no letter.
void TestKitForms::keyboard_and_layout_in_every_window() {
    QTemporaryDir dir;
    for (const auto& window : all_windows(dir)) {
        window->show();
        window->activateWindow();
        // Focus and key presses depend on the window being active. The earlier windows are still
        // open at this point, so the activation has to be waited for.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const QString name = window->display_name();
        auto* status = window->findChild<QLabel*>(QStringLiteral("status_label"));
        const QList<NumberField*> fields = window->form()->active_fields();
        QVERIFY(!fields.isEmpty());

        // Enter in a number field and in a choice.
        QList<QWidget*> typed_into{fields.front()};
        // Only the first combo box is looked at, and it joins the list only if it can take the
        // focus now.
        if (auto* combo = window->form()->findChild<QComboBox*>())
            if (combo->isEnabled() && combo->isVisible()) typed_into << combo;
        for (QWidget* w : typed_into) {
            // Cleared before each key press, so a message left by the previous Enter cannot pass
            // for the result of this one.
            status->clear();
            w->setFocus();
            // The click is delivered before the call returns, so the status can be read straight
            // away.
            QTest::keyClick(w, Qt::Key_Return);
            QVERIFY2(
                status->text().startsWith(QStringLiteral("⚠️ Рассчитано")),
                qPrintable(name + ": " + w->metaObject()->className() + ": " + status->text()));
        }

        // Tab: shown, enabled, once each, rows read top to bottom and each
        // left to right within its group.
        const QList<QWidget*> stops = tab_stops(fields.front());
        // Strictly more stops than fields: the walk must also reach something that is not a number
        // field, such as a button.
        QVERIFY2(stops.size() > fields.size(), qPrintable(name));
        for (int i = 0; i < stops.size(); ++i) {
            QWidget* w = stops[i];
            const QString at = name + ": stop " + QString::number(i) + " " +
                               w->metaObject()->className() + " " + w->objectName();
            QVERIFY2(w->isVisible() && w->isEnabled() && w->width() > 0 && w->height() > 0,
                     qPrintable(at));
            // A repeat means that Tab went round a smaller loop without getting back to the first
            // field.
            QVERIFY2(stops.count(w) == 1, qPrintable(at));
            // Order is only compared between neighbours under the same parent, because groups may
            // stand side by side and the next one may start higher up. Testing `i == 0` first also
            // keeps the index from reaching -1.
            if (i == 0 || stops[i - 1]->parentWidget() != w->parentWidget()) continue;
            const QRect before(place(stops[i - 1]), stops[i - 1]->size());
            const QRect here(place(w), w->size());
            // Two widgets share a row if the middle of the second lies within the height of the
            // first, which allows for unequal heights. With the first at y 100 to 129, a widget at
            // y 104 to 127 has its middle at 115 and must stand further right. One starting at y
            // 140 is on a new row and passes by being lower; one at y 60 to 83 fails.
            const bool same_row =
                here.center().y() <= before.bottom() && here.center().y() >= before.top();
            QVERIFY2(same_row ? here.x() > before.x() : here.top() >= before.top(), qPrintable(at));
        }
        // Being in order is not enough: an active field that Tab skips would go unnoticed by the
        // loop above.
        for (NumberField* f : fields) QVERIFY2(stops.contains(f), qPrintable(name + f->name()));

        // The list of errors appears: no field moves.
        QList<QPoint> before;
        // Positions are taken while the fields still hold what they had, before the error is
        // provoked.
        for (NumberField* f : fields) before << place(f);
        // A letter is no number, so the last field becomes invalid and the form has something to
        // list.
        fields.back()->setText(QStringLiteral("x"));
        // Showing the label and laying out the window again may wait in the event queue; without
        // this the positions could be read too early.
        QApplication::processEvents();
        // Proves that the list did appear. If it stayed hidden, unmoved fields would say nothing
        // about the layout.
        QVERIFY(window->findChild<QLabel*>(QStringLiteral("errors_label"))->isVisible());
        for (int i = 0; i < fields.size(); ++i)
            QVERIFY2(place(fields[i]) == before[i],
                     qPrintable(QStringLiteral("%1: %2 from %3,%4 to %5,%6")
                                    .arg(name, fields[i]->name())
                                    .arg(before[i].x())
                                    .arg(before[i].y())
                                    .arg(place(fields[i]).x())
                                    .arg(place(fields[i]).y())));

        // The focus frame is drawn within the button's size.
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (!button->isVisible() || !button->isEnabled()) continue;
            // The size hint can depend on the focus through the style, so it is read while the
            // button has it.
            button->setFocus();
            QApplication::processEvents();
            // If the focused button wants more width than it was given, its text has to be cut.
            QVERIFY2(button->sizeHint().width() <= button->width(),
                     qPrintable(name + ": " + button->text()));
        }
    }
}

// The one form with three columns of fields: each tariff's box before its
// rate, the base legs after the trips.
void TestKitForms::veltran_tab_order() {
    QTemporaryDir dir;
    // Kept as a plain pointer because the window takes the form while the test goes on looking up
    // widgets in it. It is used only while `window` exists.
    auto* form = new veltran::VeltranForm;
    CalculatorWindow window(nullptr, QStringLiteral("Вельтран"), form);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Ticked before the walk because the expected order includes the three base legs right after
    // the box. Setting it as a property needs only the object name, not the class of the widget.
    form->findChild<QWidget*>(QStringLiteral("with_base"))->setProperty("checked", true);
    QApplication::processEvents();
    QStringList names;
    // The walk starts from the first expected name, since `tab_stops` lists its starting widget
    // first.
    for (QWidget* w : tab_stops(form->findChild<QWidget*>(QStringLiteral("point_a"))))
        names << w->objectName();
    // Joined into one string, so a failure shows both whole sequences and a swapped or missing
    // stop is easy to find.
    QCOMPARE(names.join(QLatin1Char(' ')),
             QStringLiteral("point_a point_b distance_ab trip_count with_base base_a b_base b_a "
                            "cargo volume unit fuel_rate fuel_price "
                            "tariff_ton rate_ton tariff_tkm rate_tkm tariff_hourly hours "
                            "rate_hourly driver_percent driver_fixed days daily_rate "
                            "calculate_button favorite_button export_button"));
}

// Generates `main`, which needs the class declaration but not the bodies, so slots may still be
// defined below it in the same source.
QTEST_MAIN(TestKitForms)
// What the shell's message and older records read: a whole number typed
// into Вельтран is a real, elsewhere an integer.
void TestKitForms::saved_inputs_keep_their_kinds_data() {
    // The other columns list paths in the saved params, sorted by the JSON kind expected there. A
    // path left out of a row is not checked.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("integers");
    QTest::addColumn<QStringList>("reals");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("flags");
    QTest::newRow("Вельтран") << "Вельтран" << QStringList{"trip_count"}
                              << QStringList{"distance_ab", "base_a",       "b_base",
                                             "b_a",         "volume",       "density",
                                             "fuel_rate",   "fuel_price",   "rate_ton",
                                             "rate_tkm",    "hours",        "rate_hourly",
                                             "days",        "driver_fixed", "driver_percent",
                                             "daily_rate"}
                              << QStringList{"point_a", "point_b", "cargo", "unit", "material"}
                              << QStringList{"with_base", "tariff_ton", "tariff_tkm",
                                             "tariff_hourly"};
    // The kind belongs to the single input, not to the form: one rate here is a real among
    // integers. An empty list simply means that there is nothing of that kind to check.
    QTest::newRow("Тарисвел") << "Тарисвел" << QStringList{"weight",   "distance",    "hours",
                                                           "rate_ton", "rate_hourly", "rate_km"}
                              << QStringList{"rate_tkm"} << QStringList{"point_a", "point_b"}
                              << QStringList();
    // A slash leads into a nested object, so `fact/price` is the key `price` inside `fact`.
    QTest::newRow("Дизорат") << "Дизорат"
                             << QStringList{"forecast/distance", "forecast/consumption",
                                            "forecast/price", "fact/distance", "fact/price"}
                             << QStringList{"fact/liters"} << QStringList() << QStringList();
    QTest::newRow("Мерилан") << "Мерилан" << QStringList{"volume"} << QStringList{"density", "mass"}
                             << QStringList{"material", "direction"}
                             << QStringList{"custom_material"};
    QTest::newRow("Ордиум") << "Ордиум" << QStringList{"orders", "weight", "distance"}
                            << QStringList() << QStringList{"start", "end", "competition"}
                            << QStringList();
}

// Calculates with an untouched form, so the kinds checked are those its initial values are saved
// with.
void TestKitForms::saved_inputs_keep_their_kinds() {
    QFETCH(QString, form);
    QFETCH(QStringList, integers);
    QFETCH(QStringList, reals);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, flags);
    QTemporaryDir dir;
    for (Form& f : all_forms(dir)) {
        if (f.name != form) continue;
        const tronvel::Json params = f.form->calculate().params;
        // Builds a JSON pointer, for example "/fact/price" from `fact/price`. A missing path
        // yields null, which is none of the four kinds, so an absent key fails like one of the
        // wrong kind.
        auto at = [&params](const QString& path) {
            return params.value(tronvel::Json::json_pointer("/" + path.toStdString()),
                                tronvel::Json());
        };
        for (const QString& key : integers) QVERIFY2(at(key).is_number_integer(), qPrintable(key));
        // Strict in both directions: 5 is an integer and 5.0 a real, and neither passes for the
        // other.
        for (const QString& key : reals) QVERIFY2(at(key).is_number_float(), qPrintable(key));
        for (const QString& key : texts) QVERIFY2(at(key).is_string(), qPrintable(key));
        for (const QString& key : flags) QVERIFY2(at(key).is_boolean(), qPrintable(key));
        // The row names one form, so the work ends here. The line after the loop is reached only
        // if the name in the row matches no form, which would otherwise pass unnoticed.
        return;
    }
    QFAIL("no such form");
}

// Every input that a calculation saves comes back when it is re-opened:
// the re-opened form saves the same params again.
void TestKitForms::reopened_calculation_saves_the_same() {
    QTemporaryDir dir;
    std::vector<Form> typed = all_forms(dir);
    // A second set in the same order, so index `i` means the same calculator in both. The two sets
    // share the directory as well.
    std::vector<Form> reopened = all_forms(dir);
    for (size_t i = 0; i < typed.size(); ++i) {
        CalculatorForm* form = typed[i].form.get();
        // Something other than the defaults everywhere the user can type or choose.
        for (QComboBox* combo : form->findChildren<QComboBox*>())
            if (!combo->isEditable()) combo->setCurrentIndex(combo->count() - 1);
        // Flipping changes each box whatever its initial state, where ticking would leave some as
        // they were.
        for (QCheckBox* box : form->findChildren<QCheckBox*>()) box->toggle();
        // Number fields turn up here too, since they are line edits; the cast below tells them
        // from plain text.
        for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
            // The line edit inside an editable combo box belongs to the combo, and editable combos
            // are left alone above as well.
            if (qobject_cast<QComboBox*>(edit->parentWidget())) continue;
            auto* number = qobject_cast<NumberField*>(edit);
            if (!number) {
                // The outer blanks are deliberate: whatever the form does with them when saving, a
                // second save must give the same text. The index makes the text differ from form
                // to form.
                edit->setText(QStringLiteral("  Пункт %1 ").arg(i));
                continue;
            }
            // An empty or unreadable field has no value, so the step starts from its default
            // instead.
            const double before = number->value().value_or(number->default_value());
            // A whole-number field moves by 1 and the others by 0.5: 12 becomes 13 or 12.5. Half a
            // unit in a whole-number field would be refused.
            number->set_value(before + (number->rule().integer ? 1 : 0.5));
            // If the step crosses the upper limit, say from 100 to 100.5 where 100 is the most
            // allowed, the old value goes back so that the form can still be calculated.
            if (!number->is_valid()) number->set_value(before);
        }
        const tronvel::Json saved = form->calculate().params;
        CalculatorForm* again = reopened[i].form.get();
        // Reset first, so the restored values are laid over a known starting state.
        again->reset_fields();
        again->restore(saved);
        // The dumps are compared rather than the JSON values, because the library treats 5 and 5.0
        // as equal while their text differs. A number that changed kind on the way through
        // `restore` is therefore caught too.
        QCOMPARE(QString::fromStdString(again->calculate().params.dump()),
                 QString::fromStdString(saved.dump()));
    }
}

#include "test_kit_forms.moc"
