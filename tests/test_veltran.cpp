// "🚛 Вельтран" as the user meets it: the plug-in from the build's modules
// folder, in the real shell, saving through its store and copied through
// its message builder.
#include <tronvel/kit/calculator_window.h>
#include <tronvel/kit/number_parse.h>
#include <tronvel/kit/report.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>

#include "history/favorites_widget.h"
#include "module_host/module_contract.h"
#include "shell/main_page.h"
#include "shell/main_window.h"
#include "store/customer_message.h"
#include "support/host_program.h"
#include "support/test_support.h"
#include "veltran_form.h"

using tronvel::Json;
using tronvel::Record;

namespace {

using Entries = QList<QPair<QString, QString>>;

// Object names of the form's 20 numeric inputs. The list decides which texts snapshot() compares
// as numbers, which fields the favourite test overwrites, and which fields get the bad entries. A
// new numeric input belongs here too, or its text is compared literally and its error marking goes
// untested.
const QStringList NUMBER_FIELDS = {"distance_ab", "trip_count",     "base_a",       "b_base",
                                   "b_a",         "volume",         "density",      "fuel_rate",
                                   "fuel_price",  "rate_ton",       "rate_tkm",     "hours",
                                   "rate_hourly", "driver_percent", "driver_fixed", "days",
                                   "daily_rate",  "vat_percent",    "toll_km",      "toll_rate"};

// The help card's example: crushed stone, 75 t in 3 trips, quarry → Арти,
// the base in Красноуфимск.
const Entries HELP_CARD = {{"point_a", "Малодегтярский карьер"},
                           {"point_b", "Арти"},
                           {"cargo", "Щебень"},
                           {"with_base", "true"},
                           {"base_a", "160"},
                           {"distance_ab", "134"},
                           {"b_base", "70"},
                           {"b_a", "134"},
                           {"trip_count", "3"},
                           {"volume", "25"},
                           {"fuel_rate", "30"},
                           {"fuel_price", "62"},
                           {"rate_ton", "2 400"},
                           {"rate_tkm", "18"},
                           {"hours", "45"},
                           {"rate_hourly", "4 600"},
                           {"driver_percent", "20"},
                           {"driver_fixed", "5 000"},
                           {"days", "2"},
                           {"daily_rate", "1 500"}};

// The shell with the module loaded from the build, its window open.
struct Shell {
    // Declared first so that it is set up before the main window is built and torn down only after
    // the window is gone. Members are destroyed in reverse order, so moving this line would change
    // that.
    test_support::TempHome home;
    std::unique_ptr<MainWindow> window;
    // Plain pointers that this struct does not delete. Both stay null when the module is not
    // found, and calc is also null if the module offers no window.
    QObject* module = nullptr;
    QWidget* calc = nullptr;

    // Looks the module up by its title among those the shell found, starts it with "run", and only
    // then reads its window property. A missing module leaves the object half built instead of
    // failing here, because a constructor cannot end the calling test; ready() reports it.
    Shell() {
        window = std::make_unique<MainWindow>(QStringLiteral(TRONVEL_BINARY_DIR "/modules"));
        module = tronvel::main_page::find_module(window->module_manager->available_modules,
                                                 QStringLiteral("🚛 Вельтран"));
        if (!module) return;
        tronvel::contract::call(module, "run");
        calc = tronvel::contract::widget_property(module, "window");
    }
    // Each test that goes through the loaded module checks this first, since the helpers below use
    // calc without testing it.
    bool ready() const { return module && calc; }

    QWidget* input(const QString& name) const { return calc->findChild<QWidget*>(name); }
    // Sets an input by its object name, whatever its kind. A failed QVERIFY2 marks the test as
    // failed but returns only from this helper, so the caller carries on with its next line.
    void set(const QString& name, const QString& value) {
        QWidget* w = input(name);
        QVERIFY2(w, qPrintable(name));
        // Only the exact text "true" ticks a box; any other value unticks it.
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            box->setChecked(value == QLatin1String("true"));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // The item's data is tried before its visible text. "Керамзит" is shown as "Керамзит —
            // 0,45 т/м³", so an exact text search would miss it, while the data matches.
            int index = combo->findData(value);
            if (index < 0) index = combo->findText(value);
            QVERIFY2(index >= 0, qPrintable(value));
            combo->setCurrentIndex(index);
        } else {
            auto* edit = qobject_cast<QLineEdit*>(w);
            QVERIFY2(edit, qPrintable(name));
            // setText() emits textChanged but not textEdited, so a form that listened only for
            // textEdited would not notice values set here.
            edit->setText(value);
        }
    }
    // Entries are applied in list order, and inputs not named keep their value. Tests rely on this
    // to lay a few changes over HELP_CARD with a second fill.
    void fill(const Entries& entries) {
        for (const auto& [name, value] : entries) set(name, value);
    }
    // The name must exist, as the lookup is used directly. click() does nothing on a disabled
    // button, so a test has to check the effect and not just the click.
    void click(const char* name) { calc->findChild<QPushButton*>(QLatin1String(name))->click(); }
    // Returns the label's source text, markup included, which is why the price checks look for the
    // <b> tags.
    QString label(const char* name) const {
        return calc->findChild<QLabel*>(QLatin1String(name))->text();
    }
    // Numbers as the values they read as ("2 400" and "2400" alike).
    static QString number_or_text(const QString& name, const QString& text) {
        // Seventeen significant digits tell any two doubles apart, but they also show binary
        // rounding: 0,45 becomes "0.45000000000000001". Expected values written by hand must
        // therefore be exact in binary, as 27.5, 1.5 and 2.5 are. Text that is not a number gets a
        // "✗ " prefix, so it can never equal a readable one.
        if (!NUMBER_FIELDS.contains(name)) return text;
        const auto check = tronvel::kit::check_number(text, tronvel::kit::NumberRule::any());
        return check.ok ? QString::number(check.value, 'g', 17) : QStringLiteral("✗ ") + text;
    }
    // Every input of the form by name: texts, ticks and chosen items.
    QMap<QString, QString> snapshot() const {
        // Only the form area is searched, at any depth, so results, status and buttons stay out of
        // the comparison. The map is keyed by object name, which makes two snapshots comparable
        // regardless of the widgets' order.
        QMap<QString, QString> out;
        QWidget* form = calc->findChild<QWidget*>(QStringLiteral("form_area"));
        for (QWidget* w : form->findChildren<QWidget*>()) {
            // Unnamed widgets cannot be keyed, and names starting with "qt_" belong to Qt's own
            // inner widgets, not to inputs of the form.
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            if (auto* box = qobject_cast<QCheckBox*>(w))
                out[w->objectName()] = box->isChecked() ? "true" : "false";
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                out[w->objectName()] = combo->currentText();
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                out[w->objectName()] = number_or_text(w->objectName(), edit->text());
        }
        // Labels and other widgets that are none of the three kinds have added nothing, so the
        // size of the map is the number of inputs.
        return out;
    }
    // Records are read through the shell's own history manager, so a test sees what really reached
    // the store and not what the module's window says about it.
    const tronvel::RecordList& history() const {
        return window->history_manager->get_all_history();
    }
    const tronvel::RecordList& favourites() const {
        return window->history_manager->get_favorites();
    }
};

// Returns the first group of a match found anywhere in the text. On no match the whole text comes
// back inside "<нет: …>", so the failing comparison shows what was searched. Patterns are decoded
// as UTF-8 because they contain Cyrillic letters.
QString captured(const QString& text, const char* pattern) {
    const QRegularExpressionMatch m = QRegularExpression(QString::fromUtf8(pattern)).match(text);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<нет: %1>").arg(text);
}

// A figure of the message as the window writes it: "16,740.00" reads
// "16 740,00" (a no-break space), "75.0" reads "75,0".
QString russian(QString text) {
    // Commas have to go first. In the other order the decimal comma just made from the point would
    // be replaced as well, and "16,740.00" would end as "16 740 00".
    text.replace(QLatin1Char(','), QChar(0x00A0));
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

}  // namespace

// Qt Test runs these slots in the order declared and calls a slot ending in _data first, to fill
// the table for the test of the same name. Every test builds its own Shell, so records do not
// carry over from one to the next; the clipboard is shared by the whole process and does.
class TestVeltran : public QObject {
    Q_OBJECT

private slots:
    void message_matches_the_window_data();
    void message_matches_the_window();
    void reopening_a_favourite_restores_every_field();
    void copy_after_reopening_sends_the_reopened_calculation();
    void bad_entry_marked_and_nothing_saved_data();
    void bad_entry_marked_and_nothing_saved();
    void wrong_kinds_restore_defaults_data();
    void wrong_kinds_restore_defaults();
    void record_with_only_the_message_keys();
    void flags_read_as_the_message_reads_them_data();
    void numbers_as_text_restore_as_numbers();
    void flags_read_as_the_message_reads_them();
    void rate_of_zero_is_no_tariff_data();
    void rate_of_zero_is_no_tariff();
    void vat_toll_and_empty_running();
    void workbook_of_the_help_card();
    void workbook_holds_every_input();
};

// Each row gives the changes to a fresh form and four expected figures in the message's notation;
// the test derives the window's notation with russian(). The 900 km of the help card are 160 from
// the base, 3 × 134 loaded, 2 × 134 back empty between trips and 70 to the base. Without the base
// only the loaded legs count, as in 2 × 700 = 1400 km.
void TestVeltran::message_matches_the_window_data() {
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("tonnes");
    QTest::addColumn<QString>("fuel");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("tariff");
    // 25 × 3 = 75 t; fuel 900 km × 0.3 × 62; the hourly 45 × 4600 is the
    // most: the message's own example.
    QTest::newRow("help card") << HELP_CARD << "75.0"
                               << "16,740.00"
                               << "207,000.00"
                               << "Почасовая";
    // 10 m³ × 1.5 × 3 = 45 t; 300 km × 0.3 × 60 = 5400; 45 × 500.
    QTest::newRow("cubic metres, one tariff")
        << Entries{{"unit", "кубы"},           {"volume", "10"},     {"density", "1,5"},
                   {"trip_count", "3"},        {"rate_ton", "500"},  {"tariff_tkm", "false"},
                   {"tariff_hourly", "false"}, {"cargo", "Керамзит"}}
        << "45.0"
        << "5,400.00"
        << "22,500.00"
        << "За тонну";
    // 20 × 2 = 40 t; 40 × 700 × 3.5 = 98 000 beats 40 × 1000; fuel
    // 1400 km × 0.3 × 60 = 25 200.
    QTest::newRow("tonne-kilometres win") << Entries{{"trip_count", "2"},
                                                     {"distance_ab", "700"},
                                                     {"rate_tkm", "3,5"},
                                                     {"rate_ton", "1000"},
                                                     {"tariff_hourly", "false"}}
                                          << "40.0"
                                          << "25,200.00"
                                          << "98,000.00"
                                          << "За т/км";
    // 10.5 × 2300 = 24 150 and 16.1 × 1500 = 24150.000000000004: equal to
    // the kopeck, so the earlier tariff, in the window as in the message.
    QTest::newRow("equal to the kopeck") << Entries{{"volume", "10,5"},
                                                    {"rate_ton", "2300"},
                                                    {"tariff_tkm", "false"},
                                                    {"hours", "16,1"},
                                                    {"rate_hourly", "1500"}}
                                         << "10.5"
                                         << "1,800.00"
                                         << "24,150.00"
                                         << "За тонну";
    // 10 × 5 = 50 t; the default 24 h × 1000 once, whatever the trips;
    // 500 km × 0.3 × 60 = 9000.
    QTest::newRow("hourly only, default hours") << Entries{{"trip_count", "5"},
                                                           {"volume", "10"},
                                                           {"rate_hourly", "1000"},
                                                           {"tariff_ton", "false"},
                                                           {"tariff_tkm", "false"}}
                                                << "50.0"
                                                << "9,000.00"
                                                << "24,000.00"
                                                << "Почасовая";
}

// The shell's message of the saved record quotes what the window shows.
void TestVeltran::message_matches_the_window() {
    QFETCH(Entries, entries);
    QFETCH(QString, tonnes);
    QFETCH(QString, fuel);
    QFETCH(QString, price);
    QFETCH(QString, tariff);
    Shell s;
    QVERIFY(s.ready());
    s.fill(entries);
    s.click("calculate_button");
    // One click must save exactly one record; the rest of the test then compares that record with
    // the window.
    QCOMPARE(int(s.history().size()), 1);
    const Record& saved = s.history().front();

    const QString summary = s.label("summary");
    const QString shown_price = s.label("price_line");
    // The tonnage is picked out by the " т (" that follows it. The pattern admits digits and a
    // comma but no group separator, which is enough for the tonnages in the table.
    QCOMPARE(captured(summary, "([0-9,]+) т \\("), russian(tonnes));
    // Skips the litres and takes the money after the dot. The no-break space has to be in the
    // character class because it separates the groups: "16 740,00".
    QCOMPARE(captured(summary, "Топливо: [0-9,]+ л · ([0-9,\u00a0]+) ₽"), russian(fuel));
    QCOMPARE(captured(shown_price, "<b>([0-9,\u00a0]+) ₽</b>"), russian(price));
    // Anchored to the end of the line, which works because these rows leave VAT off; with VAT on,
    // more text follows the tariff's name.
    QCOMPARE(captured(shown_price, "\\((.+)\\)$"), tariff);
    // The saved result is the window's wording and not the message's: "207 000,00 ₽ (Почасовая)"
    // with a no-break space, while the message writes "207,000.00 ₽".
    QCOMPARE(QString::fromStdString(saved->value("result", "")),
             russian(price) + QStringLiteral(" ₽ (") + tariff + QLatin1Char(')'));

    // The checks below address lines of the message by position, so adding or removing a line
    // above one of them shifts them all. value() returns an empty string past the end, which makes
    // a short message fail a comparison instead of stopping the program.
    const QStringList lines = tronvel::build_customer_message(*saved).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("🚛 ВЕЛЬТРАН - РАСЧЕТ СТОИМОСТИ РЕЙСА"));
    QCOMPARE(captured(lines.value(4), ", ([0-9.]+) т \\("), tonnes);
    QCOMPARE(lines.value(5), QStringLiteral("⛽ Топливо: ") + fuel + QStringLiteral(" ₽"));
    QCOMPARE(lines.value(7),
             QStringLiteral("💰 СТОИМОСТЬ ПЕРЕВОЗКИ: ") + price + QStringLiteral(" ₽"));
    QCOMPARE(lines.value(8), QStringLiteral("📊 Тариф: ") + tariff);
    // The code in the message must be the id of the saved record, so that a message can be traced
    // back to its calculation.
    QCOMPARE(lines.value(10),
             QStringLiteral("🔗 Код расчёта: ") + QString::fromStdString(saved->value("id", "")));

    // The window's own copy command puts that very text on the clipboard.
    test_support::BoxSeen box;
    // Set up before the click, because the box appears during it and box.seen is checked as soon
    // as click() returns.
    auto answer = test_support::answer_box(&box);
    s.click("copy_button");
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Готово"));
    // Joining the lines with the same separator they were split by gives back the message
    // unchanged, so this compares the full text and not just the lines picked out above.
    QCOMPARE(QGuiApplication::clipboard()->text(), lines.join(QLatin1Char('\n')));
}

// Saved as a favourite, changed, then double-clicked in the main page's
// favourites panel: the shell re-opens it and every field comes back.
void TestVeltran::reopening_a_favourite_restores_every_field() {
    Shell s;
    QVERIFY(s.ready());
    s.fill(HELP_CARD);
    // Moves both choices, VAT, the toll and one tariff tick to other values as well, so restoring
    // has more to bring back than the help card's figures.
    s.fill({{"unit", "кубы"},
            {"material", "Керамзит"},
            {"density", "0,45"},
            {"volume", "40"},
            {"tariff_tkm", "false"},
            {"b_a", "120,5"},
            {"vat_on", "true"},
            {"vat_percent", "10"},
            {"toll_km", "300"},
            {"toll_rate", "3,5"}});
    // Saving a favourite also leaves a record in the history, which is why both counts are 1 at
    // the end of the test.
    s.click("favorite_button");
    QCOMPARE(int(s.favourites().size()), 1);
    // Taken before anything is overwritten; this is the state the re-opened form has to match.
    const QMap<QString, QString> saved = s.snapshot();
    QCOMPARE(saved.value("material"), QStringLiteral("Керамзит — 0,45 т/м³"));
    // 20 numbers, 3 texts, 5 ticks and 2 choices: every input is compared.
    QCOMPARE(saved.size(), 30);

    // No saved number is 7, so each numeric field must really be written back for the snapshots to
    // match. A field that the loading code forgot would still read 7.
    for (const QString& name : NUMBER_FIELDS) s.set(name, QStringLiteral("7"));
    s.fill({{"point_a", "Тагил"},
            {"point_b", "Ревда"},
            {"cargo", "Песок"},
            {"with_base", "false"},
            {"unit", "тонны"},
            {"material", ""},
            {"tariff_tkm", "true"},
            {"tariff_ton", "false"},
            {"vat_on", "false"}});
    // Guards the test itself: if the overwriting had no effect, the comparison after re-opening
    // would pass without anything having been restored.
    QVERIFY(s.snapshot() != saved);

    // The list needs a laid-out, exposed window before its item has a rectangle that mouse events
    // can hit.
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    FavoritesWidget* panel = s.window->favorites_widget;
    QListWidget* list = panel->favorites_list;
    QCOMPARE(list->count(), 1);
    // The spy is connected before the clicks, or it would miss the signal. One entry in it means
    // that the press, release and double click together open the favourite just once.
    QSignalSpy selected(panel, &FavoritesWidget::calculation_selected);
    // visualItemRect() is in the viewport's coordinates, so the mouse events are sent to the
    // viewport and not to the list itself.
    const QPoint at = list->visualItemRect(list->item(0)).center();
    // A real double click: press and release, then the double-click event.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(selected.size(), 1);
    // Takes a new snapshot on each try while events are processed, so the test does not depend on
    // the form being filled before the double click returns.
    QTRY_COMPARE(s.snapshot(), saved);
    QVERIFY(s.calc->isVisible());
    QCOMPARE(int(s.history().size()), 1);  // re-opening saves nothing
    QCOMPARE(int(s.favourites().size()), 1);
}

// X at 500 ₽/t (a favourite), then Y at 700 ₽/t, then X re-opened from the favourites:
// the clipboard gets X's message, as the window shows X.
void TestVeltran::copy_after_reopening_sends_the_reopened_calculation() {
    Shell s;
    QVERIFY(s.ready());
    // With the other two tariffs off, the price depends on the per-tonne rate alone: 75 t × 500 =
    // 37 500 ₽ for X and 75 t × 700 = 52 500 ₽ for Y. The two messages therefore differ in more
    // than the id.
    s.fill(HELP_CARD);
    s.fill({{"tariff_tkm", "false"}, {"tariff_hourly", "false"}, {"rate_ton", "500"}});
    s.click("favorite_button");
    s.set("rate_ton", QStringLiteral("700"));
    s.click("calculate_button");  // Y: saved last, in the history only
    QCOMPARE(int(s.favourites().size()), 1);
    // X counts in both lists and Y only in the history, hence one favourite and two history
    // records.
    QCOMPARE(int(s.history().size()), 2);
    // Held by value, so X stays at hand for the final comparison whatever happens to the list of
    // favourites meanwhile.
    const Record x = s.favourites().front();
    QCOMPARE((*x)["params"]["rate_ton"].get<double>(), 500.0);

    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    QListWidget* list = s.window->favorites_widget->favorites_list;
    QCOMPARE(list->count(), 1);
    const QPoint at = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // Copying has to wait until the form shows X again; clicking earlier could still catch Y at
    // 700.
    QTRY_COMPARE(s.snapshot().value("rate_ton"), QStringLiteral("500"));

    // Puts known other text on the clipboard, so a copy command that did nothing could not pass on
    // what an earlier test left there.
    QGuiApplication::clipboard()->setText(QStringLiteral("прежнее"));
    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box);
    s.click("copy_button");
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Готово"));
    const QString copied = QGuiApplication::clipboard()->text();
    // Compared with the message of X itself. The id below names the very record, which a newly
    // saved calculation with the same inputs would not share.
    QCOMPARE(copied, tronvel::build_customer_message(*x));
    QVERIFY(copied.contains(QString::fromStdString((*x)["id"].get<std::string>())));
}

void TestVeltran::bad_entry_marked_and_nothing_saved_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("entry");
    // Every numeric field meets a word, a negative number and nothing at all: 20 × 3 = 60 rows.
    // The row's name says "empty" for the last kind, since an empty string would not show in the
    // test log.
    for (const QString& field : NUMBER_FIELDS)
        for (const char* entry : {"двадцать", "-5", ""})
            QTest::addRow("%s %s", qPrintable(field), *entry ? entry : "empty")
                << field << QString::fromUtf8(entry);
}

void TestVeltran::bad_entry_marked_and_nothing_saved() {
    QFETCH(QString, field);
    QFETCH(QString, entry);
    Shell s;
    QVERIFY(s.ready());
    // Every field counts, and one tariff has a rate to count with.
    s.fill({{"with_base", "true"}, {"unit", "кубы"}, {"vat_on", "true"}, {"rate_ton", "500"}});
    // Entered after the valid values, so this field is the only one at fault and the message under
    // the form can come from nothing else.
    s.set(field, entry);
    auto* edit = qobject_cast<QLineEdit*>(s.input(field));
    // The red mark, the tooltip and the message must appear as soon as the text changes; no button
    // has been pressed yet.
    QVERIFY(edit->styleSheet().contains(QStringLiteral("#dc3545")));
    QVERIFY(edit->toolTip().startsWith(QStringLiteral("❌ ")));
    QVERIFY2(s.label("errors_label").contains(QStringLiteral("⚠️ ")),
             qPrintable(s.label("errors_label")));

    // Both commands that save have to refuse: neither the history nor the favourites may gain a
    // record.
    s.click("calculate_button");
    s.click("favorite_button");
    QVERIFY(s.history().empty());
    QVERIFY(s.favourites().empty());
    // isVisibleTo() tells whether the table would show if the window did. isVisible() would also
    // be false for a window that is not on the screen and would prove nothing.
    QVERIFY(!s.calc->findChild<QWidget*>(QStringLiteral("tariff_table"))->isVisibleTo(s.calc));

    // 2 is valid in each of the fields, including the trip count, which must be whole. Correcting
    // the entry clears the message, and the one record afterwards shows that the refused clicks
    // left nothing behind.
    s.set(field, QStringLiteral("2"));
    QVERIFY(s.label("errors_label").isEmpty());
    s.click("calculate_button");
    QCOMPARE(int(s.history().size()), 1);
}

void TestVeltran::wrong_kinds_restore_defaults_data() {
    QTest::addColumn<QByteArray>("record");
    // Fields that differ from the defaults afterwards, and what the status
    // names as not restored.
    QTest::addColumn<QStringList>("changed");
    // Texts that the status must contain, with the saved value quoted in them. They are a
    // selection: a row may damage more fields than it names here.
    QTest::addColumn<QStringList>("named");
    // A params map without tariff flags turns them off, as the message reads it.
    const QStringList tariffs_off{"tariff_ton=false", "tariff_tkm=false", "tariff_hourly=false"};
    // Flags have no wrong kind: see flags_read_as_the_message_reads_them.
    QTest::newRow("every number and text of the wrong kind")
        << QByteArray(R"({"module": "🚛 Вельтран",
        "params": {"trip_count": "три", "unit": 5, "volume": "20 м³", "density": [1],
        "rate_ton": null, "distance_ab": {"km": 5},
        "rate_tkm": "x", "hours": true, "rate_hourly": "1,5",
        "fuel_rate": " ", "fuel_price": false, "fuel_cost": "дорого", "point_a": 1,
        "point_b": [], "cargo": null, "base_a": "1 500", "b_base": [],
        "b_a": {}, "material": 7, "driver_percent": "20%", "driver_fixed": null, "days": "",
        "daily_rate": [], "tonnes_total": "x"}})")
        << tariffs_off
        << QStringList{"Рейсов (сохранено: три)", "Плотность (сохранено: [1])",
                       "А→Б (сохранено: {\"km\":5})", "Суточные (сохранено: [])"};
    // A number saved as text is read as the number, and refused as one.
    QTest::newRow("trips as text, not whole")
        << QByteArray(R"({"params": {"trip_count": "2.5"}})")
        << (QStringList{"trip_count=2.5"} + tariffs_off)
        << QStringList{"Рейсов (сохранено: 2.5)"};
    // The fractional trip count stays in its field for the user to see and is reported, whereas
    // the unknown material and unit fall back to the default choice.
    QTest::newRow("trips not whole, material unknown")
        << QByteArray(R"({"params":
        {"trip_count": 2.5, "material": "Уран", "unit": "литры"}})")
        << (QStringList{"trip_count=2.5"} + tariffs_off)
        << QStringList{"Рейсов (сохранено: 2.5)", "(сохранено: Уран)"};
    // Without a usable params map nothing is applied, so the tariff ticks keep their defaults.
    // That differs from a params map that merely lacks the flags, which turns the three tariffs
    // off.
    QTest::newRow("params not a map")
        << QByteArray(R"({"params": [1, 2, 3]})") << QStringList() << QStringList();
    QTest::newRow("no params") << QByteArray(R"({"module": "🚛 Вельтран"})") << QStringList()
                               << QStringList();
    // Here the whole record is a JSON string. Loading must still report success and leave the form
    // at its defaults.
    QTest::newRow("not a map") << QByteArray(R"("Вельтран")") << QStringList() << QStringList();
}

void TestVeltran::wrong_kinds_restore_defaults() {
    QFETCH(QByteArray, record);
    Shell s;
    QVERIFY(s.ready());
    // Read from the untouched form, so the test holds no copy of the default values and need not
    // change when they do.
    const QMap<QString, QString> defaults = s.snapshot();
    // Fills the form with other values first, so that finding defaults afterwards proves that
    // loading reset it and did not just leave it alone.
    s.fill(HELP_CARD);
    QWidget* widget = tronvel::contract::widget_property(s.module, "widget");
    QVERIFY(tronvel::contract::call_load_calculation(
        widget, tronvel::make_record(Json::parse(record.constData()))));
    QFETCH(QStringList, changed);
    QFETCH(QStringList, named);
    // Expected is the default form with the row's changes laid over it. "trip_count=2.5" splits at
    // the first "=" into the field and its value; the second section runs to the end, so a value
    // could itself contain "=".
    QMap<QString, QString> expected = defaults;
    for (const QString& pair : changed)
        expected[pair.section(QLatin1Char('='), 0, 0)] = pair.section(QLatin1Char('='), 1);
    QCOMPARE(s.snapshot(), expected);
    const QString status = s.label("status_label");
    // The status must tell the user which saved values were not taken over; the whole status is
    // printed if one is missing.
    for (const QString& name : named) QVERIFY2(status.contains(name), qPrintable(status));
    // Opening a record is not a calculation, so the history must stay empty.
    QVERIFY(s.history().empty());
}

// A number saved as text reads as the number, as the customer message reads
// it: the window and the message must agree on what was calculated.
void TestVeltran::numbers_as_text_restore_as_numbers() {
    Shell s;
    QVERIFY(s.ready());
    QWidget* widget = tronvel::contract::widget_property(s.module, "widget");
    // Spaces around a number and exponent form are accepted, and a real JSON number works beside
    // the texts. A saved text follows stricter rules than typed input: "1,5" and "1 500" can be
    // typed into the form, but in a record they count as the wrong kind.
    QVERIFY(tronvel::contract::call_load_calculation(
        widget, tronvel::make_record(Json::parse(R"({"module": "🚛 Вельтран", "params":
            {"trip_count": "4", "volume": " 20 ", "rate_hourly": "1e3", "fuel_rate": "27.5",
             "days": 3}})"))));
    // Reading through snapshot() compares values and not spelling, so "1000" matches however the
    // form groups its digits.
    const QMap<QString, QString> restored = s.snapshot();
    QCOMPARE(restored.value("trip_count"), QStringLiteral("4"));
    QCOMPARE(restored.value("volume"), QStringLiteral("20"));
    QCOMPARE(restored.value("rate_hourly"), QStringLiteral("1000"));
    QCOMPARE(restored.value("fuel_rate"), QStringLiteral("27.5"));
    QCOMPARE(restored.value("days"), QStringLiteral("3"));
}

// Each value is a piece of raw JSON. Unset are false, zero of either kind, null, and empty text,
// list or map; everything else in the table counts as set.
void TestVeltran::flags_read_as_the_message_reads_them_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("set");
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("one") << QByteArray("1") << true;
    QTest::newRow("zero") << QByteArray("0") << false;
    QTest::newRow("zero real") << QByteArray("0.0") << false;
    QTest::newRow("text") << QByteArray("\"да\"") << true;
    QTest::newRow("empty text") << QByteArray("\"\"") << false;
    // The list is set because it has an element; that the element is 0 does not matter.
    QTest::newRow("list") << QByteArray("[0]") << true;
    QTest::newRow("empty list") << QByteArray("[]") << false;
    QTest::newRow("empty map") << QByteArray("{}") << false;
    QTest::newRow("null") << QByteArray("null") << false;
}

// The window shows the tariffs and the base that the shell's message counts.
void TestVeltran::flags_read_as_the_message_reads_them() {
    QFETCH(QByteArray, value);
    QFETCH(bool, set);
    Shell s;
    QVERIFY(s.ready());
    // The same value goes into all four flags. The rates, the volume and the distance are above
    // zero, so a tariff that is set has something to count with: 10 t × 100 = 1000 ₽ per tonne,
    // for instance.
    const QByteArray params = "{\"tariff_ton\": " + value + ", \"tariff_tkm\": " + value +
                              ", \"tariff_hourly\": " + value + ", \"with_base\": " + value +
                              ", \"rate_ton\": 100, \"rate_tkm\": 1, \"rate_hourly\": 10" +
                              ", \"volume\": 10, \"distance_ab\": 50}";
    // One record serves both sides: it is loaded into the form and given to the message builder
    // without going through the store, so a difference can only come from how the two read it.
    const Record record = tronvel::make_record(
        Json::parse(("{\"module\": \"🚛 Вельтран\", \"params\": " + params + "}").constData()));
    QWidget* widget = tronvel::contract::widget_property(s.module, "widget");
    QVERIFY(tronvel::contract::call_load_calculation(widget, record));
    const QMap<QString, QString> shown = s.snapshot();
    const QString expected = set ? QStringLiteral("true") : QStringLiteral("false");
    // Keys and object names are the same words, so the flag's key also finds its tick box in the
    // snapshot.
    for (const char* key : {"tariff_ton", "tariff_tkm", "tariff_hourly", "with_base"})
        QCOMPARE(shown.value(QLatin1String(key)), expected);
    // No tariff set: the message names none.
    QCOMPARE(tronvel::build_customer_message(*record).contains(QStringLiteral("Не выбран")), !set);
}

// A record that carries only the keys the message builder reads (no base,
// none of the form's own): no base, and the tonnes the message shows.
void TestVeltran::record_with_only_the_message_keys() {
    Shell s;
    QVERIFY(s.ready());
    // Ticked beforehand, so the unticked box after loading is the record's doing and not a
    // leftover from the start.
    s.set("with_base", "true");
    const Record record = tronvel::make_record(Json::parse(R"({"module": "🚛 Вельтран",
        "params": {"trip_count": 3, "unit": "кубы", "volume": 10, "density": 1.5,
        "tariff_ton": true, "rate_ton": 700, "distance_ab": 120, "point_a": "А",
        "point_b": "Б", "cargo": "Песок", "fuel_cost": 0, "fuel_rate": 30, "fuel_price": 60}})"));
    QVERIFY(tronvel::contract::call_load_calculation(
        tronvel::contract::widget_property(s.module, "widget"), record));
    const QMap<QString, QString> now = s.snapshot();
    // A missing with_base is read as "no base", even though the box was ticked a moment ago.
    QCOMPARE(now.value("with_base"), QStringLiteral("false"));
    QCOMPARE(now.value("unit"), QStringLiteral("кубы"));
    QCOMPARE(now.value("density"), QStringLiteral("1.5"));
    QCOMPARE(now.value("tariff_ton"), QStringLiteral("true"));
    // Missing flags are not set, as the message reads them.
    QCOMPARE(now.value("tariff_tkm"), QStringLiteral("false"));
    // The tariffs are ticked in a new form, so these two values show that absent flags switch them
    // off.
    QCOMPARE(now.value("tariff_hourly"), QStringLiteral("false"));
    // 10 m³ × 1.5 t/m³ × 3 trips = 45 t. The window writes it with a decimal comma and the message
    // with a point, but the figure has to be the same.
    QVERIFY(s.label("summary").contains(QStringLiteral("45,0 т")));
    QVERIFY(tronvel::build_customer_message(*record).contains(QStringLiteral(", 45.0 т (3 рейс)")));
    QVERIFY(s.history().empty());
}

void TestVeltran::rate_of_zero_is_no_tariff_data() {
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QStringList>("columns");  // the tariffs shown
    QTest::addColumn<QString>("error");        // under the form; nothing saved when set
    // The tariff at 0 gets no column. With the help card's load, 75 t × 500 = 37 500 ₽ stands
    // against 45 h × 1000 = 45 000 ₽, so the trophy goes to the hourly one.
    QTest::newRow("one of three at 0")
        << Entries{{"rate_ton", "500"}, {"rate_tkm", "0"}, {"rate_hourly", "1000"}}
        << QStringList{"За тонну", "🏆 Почасовая"} << QString();
    // No changes are needed here, because the test sets all three rates to 0 before it applies the
    // row.
    QTest::newRow("all ticked at 0")
        << Entries{} << QStringList{}
        << "⚠️ Укажите ставку больше 0 хотя бы для одного "
           "выбранного тарифа";
    QTest::newRow("the only ticked one at 0")
        << Entries{{"rate_ton", "500"}, {"tariff_ton", "false"}, {"tariff_tkm", "false"}}
        << QStringList{}
        << "⚠️ Укажите ставку больше 0 хотя бы для одного "
           "выбранного "
           "тарифа";
    // With no tariff ticked the rates do not matter, and the message asks for a tariff and not for
    // a rate.
    QTest::newRow("none ticked") << Entries{{"tariff_ton", "false"},
                                            {"tariff_tkm", "false"},
                                            {"tariff_hourly", "false"}}
                                 << QStringList{}
                                 << "⚠️ Выберите хотя бы один тариф";
}

// A rate of 0 is no tariff, as in the tariff comparison: a ticked tariff at
// 0 is unticked when calculating, and the saved flags say so.
void TestVeltran::rate_of_zero_is_no_tariff() {
    QFETCH(Entries, entries);
    QFETCH(QStringList, columns);
    QFETCH(QString, error);
    Shell s;
    QVERIFY(s.ready());
    s.fill(HELP_CARD);
    // Comes between the help card and the row's entries: a row names only the rates it wants above
    // zero, and the order lets it override these zeros.
    s.fill({{"rate_ton", "0"}, {"rate_tkm", "0"}, {"rate_hourly", "0"}});
    s.fill(entries);
    // The message depends on the input alone and is there before anything is calculated. A row
    // without an error has a null string, which compares equal to the label's empty text.
    QCOMPARE(s.label("errors_label"), error);
    s.click("calculate_button");
    // A refused calculation leaves no record, and everything below reads one.
    if (!error.isEmpty()) {
        QVERIFY(s.history().empty());
        return;
    }
    QCOMPARE(int(s.history().size()), 1);
    const Json& params = (*s.history().front())["params"];
    auto* table = s.calc->findChild<QTableWidget*>(QStringLiteral("tariff_table"));
    QStringList shown;
    // The column headings are the tariffs that were counted, with the trophy in front of the best.
    for (int c = 0; c < table->columnCount(); ++c) shown << table->horizontalHeaderItem(c)->text();
    QCOMPARE(shown, columns);
    // A tariff counted at 0 would earn nothing against the fuel and show a loss. The two real ones
    // stay in profit: at 37 500 ₽, taking off 16 740 for fuel, 3000 daily allowance and 5000 × 3
    // fixed pay still leaves 2760.
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            QVERIFY(!table->item(r, c)->text().contains(QStringLiteral("Убыток")));
    const char* keys[] = {"tariff_ton", "tariff_tkm", "tariff_hourly"};
    const char* rates[] = {"rate_ton", "rate_tkm", "rate_hourly"};
    // Checks one rule in two places: the saved flag and the tick in the form must both say whether
    // the rate is above zero. A record with a flag set at rate 0 would otherwise re-open with a
    // tariff that was not counted.
    for (int i = 0; i < 3; ++i) {
        const bool counted = params[rates[i]].get<double>() > 0;
        QCOMPARE(params[keys[i]].get<bool>(), counted);
        QCOMPARE(s.snapshot().value(QLatin1String(keys[i])),
                 counted ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // Unticking the tariff at 0 must not itself raise a message while others remain.
    QVERIFY(s.label("errors_label").isEmpty());
}

// VAT, the toll, the price per km and per trip and the empty running, in the
// window and under the module's own keys; the message keeps its meaning.
void TestVeltran::vat_toll_and_empty_running() {
    Shell s;
    QVERIFY(s.ready());
    s.fill(HELP_CARD);
    // Only the toll's length and rate and the VAT tick change; the 20 % comes from the form's
    // default.
    s.fill({{"vat_on", "true"}, {"toll_km", "300"}, {"toll_rate", "3"}});
    s.click("calculate_button");
    QCOMPARE(int(s.history().size()), 1);

    // VAT is added on top: 207 000 × 1.2 = 248 400. The price without it keeps its place at the
    // front of the line.
    QCOMPARE(s.label("price_line"), QStringLiteral("💰 Стоимость для заказчика: <b>207\u00A0000,00 "
                                                   "₽</b> (Почасовая) · с НДС "
                                                   "20%: <b>248\u00A0400,00 ₽</b>"));
    // Empty are the runs from the base, back between trips and home again: 160 + 2 × 134 + 70 =
    // 498 km, which is 55.3 % of 900.
    const QString summary = s.label("summary");
    QVERIFY2(summary.contains(QStringLiteral("🔁 Порожний пробег: 498,0 км из 900,0 км (55,3%)")),
             qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral(
                 "🚧 Платные дороги: 300 км × 3,00 ₽ = 900,00 ₽")),
             qPrintable(summary));

    auto* table = s.calc->findChild<QTableWidget*>(QStringLiteral("tariff_table"));
    // Finds a row by its heading, because the rows depend on the options: VAT adds one and renames
    // another. An absent row gives a text that no real cell has, which lets the test also check
    // that a row is gone.
    const auto cell = [table](const QString& row, int column) {
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->verticalHeaderItem(r)->text() == row) return table->item(r, column)->text();
        return QStringLiteral("<нет строки %1>").arg(row);
    };
    // Columns: За тонну, За т/км, Почасовая (the best).
    QCOMPARE(cell("Выручка без НДС", 2), QStringLiteral("207\u00A0000,00 ₽"));
    // The per-tonne price with VAT: 75 × 2400 = 180 000, times 1.2.
    QCOMPARE(cell("С НДС 20%", 0), QStringLiteral("216\u00A0000,00 ₽"));
    QCOMPARE(cell("С НДС 20%", 2), QStringLiteral("248\u00A0400,00 ₽"));
    // Revenue over the whole run, empty kilometres included: 75 × 134 × 18 = 180 900 ₽ over 900
    // km.
    QCOMPARE(cell("За км пробега", 1), QStringLiteral("201,00 ₽"));
    QCOMPARE(cell("За рейс", 2), QStringLiteral("69\u00A0000,00 ₽"));
    QCOMPARE(cell("Платные дороги", 0), QStringLiteral("900,00 ₽"));
    // 207 000 less fuel 16 740, daily allowance 2 × 1500, toll 900 and the driver's 20 % of
    // revenue, 41 400. The share is taken from the price without VAT.
    QCOMPARE(cell("Прибыль при ЗП %", 2), QStringLiteral("144\u00A0960,00 ₽"));

    // The same figures must be in the record. They are stored as numbers, so they are compared
    // unrounded and without any formatting.
    const Json& p = (*s.history().front())["params"];
    QCOMPARE(p["vat_on"], Json(true));
    QCOMPARE(p["vat_percent"].get<double>(), 20.0);
    QCOMPARE(p["toll_km"].get<double>(), 300.0);
    QCOMPARE(p["toll_cost"].get<double>(), 900.0);
    QCOMPARE(p["empty_distance"].get<double>(), 498.0);
    QCOMPARE(p["price_with_vat"].get<double>(), 248400.0);
    // The shell's keys keep their meaning: the price without VAT, the fuel alone.
    QCOMPARE(p["fuel_cost"].get<double>(), 16740.0);
    // The customer message still quotes 207,000.00 although VAT is on: the tax has its own key and
    // does not alter the price that the message reads.
    const QString message = tronvel::build_customer_message(*s.history().front());
    QVERIFY(message.contains(
        QStringLiteral("💰 СТОИМОСТЬ ПЕРЕВОЗКИ: 207,000.00 ₽\n")));

    // VAT off: one price, and no row for it.
    s.set("vat_on", "false");
    // The price line and the table are refreshed by calculating again. Without VAT its row
    // disappears and the revenue row is called just "Выручка".
    s.click("calculate_button");
    QVERIFY(!s.label("price_line").contains(QStringLiteral("НДС")));
    QCOMPARE(cell("С НДС 20%", 0), QStringLiteral("<нет строки С НДС 20%>"));
    QCOMPARE(cell("Выручка", 2), QStringLiteral("207\u00A0000,00 ₽"));
}

// The module's own workbook: one row per tariff, the best filled green and
// the least profitable red, as the window shows them.
void TestVeltran::workbook_of_the_help_card() {
    // Skipped and not failed when the writer is not built in, since the module then cannot produce
    // a workbook.
    if (!tronvel::kit::report_writer_available()) QSKIP("built without libxlsxwriter");
    Shell s;
    // Built directly and not through the loaded module, because the test needs the form's own
    // report(). The pointer is handed to the calculator window and not deleted here. That window
    // is declared after the Shell, so it is destroyed before the main window it was given.
    auto* form = new veltran::VeltranForm;
    tronvel::kit::CalculatorWindow window(s.window.get(), QStringLiteral("🚛 Вельтран"), form);
    for (const auto& [name, value] : HELP_CARD) {
        QWidget* w = form->findChild<QWidget*>(name);
        if (auto* box = qobject_cast<QCheckBox*>(w))
            box->setChecked(value == "true");
        else
            qobject_cast<QLineEdit*>(w)->setText(value);
    }
    // There is no report until something has been calculated.
    QVERIFY(!form->report());
    QVERIFY(window.calculate());
    const std::optional<tronvel::kit::Report> report = form->report();
    QVERIFY(report);
    QCOMPARE(int(report->rows.size()), 3);
    QCOMPARE(report->best_row, 2);   // hourly: 145 860 with the share
    QCOMPARE(report->worst_row, 0);  // per tonne: 124 260, below per t·km's 124 980
    QCOMPARE(report->rows[2][0].text, QStringLiteral("Почасовая"));
    QCOMPARE(report->columns.value(5), QStringLiteral("Прибыль (ЗП %), ₽"));
    QCOMPARE(report->rows[2][1].number, 207000.0);
    // Columns count from the tariff's name at 0: 1 is revenue, 5 the profit when the driver gets a
    // share, 8 the profit with fixed pay. For the per-tonne row the last is 180 000 − 16 740 −
    // 3000 − 3 × 5000 = 145 260.
    QCOMPARE(report->rows[2][5].number, 145860.0);
    QCOMPARE(report->rows[0][8].number, 145260.0);

    // Removed with its contents when it goes out of scope, so it has to outlive both the export
    // and the Python run that reads the file.
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("вельтран.xlsx"));
    // Stands in for the save dialog, which would wait for a user. It gives the path only if the
    // proposed file name starts with "veltran_", so the suggested name is tested along the way.
    window.set_save_file_dialog([&](QWidget*, const QString&, const QString& proposed,
                                    const QString&) {
        return QFileInfo(proposed).fileName().startsWith(QStringLiteral("veltran_")) ? path
                                                                                     : QString();
    });
    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box);
    window.export_report();
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Готово"));
    // A separate program opens the file, so the check does not rest on the code that wrote it. It
    // prints the fill colour of each cell holding the tariff's name and the value to its right,
    // and needs openpyxl installed.
    const host_program::Run python =
        host_program::python({QStringLiteral("-c"), QStringLiteral(R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for row in ws.iter_rows():
    for c in row:
        if c.value == 'Почасовая':
            print(c.fill.fgColor.rgb, ws.cell(c.row, c.column + 1).value)
)PY"),
                              host_program::path(path)});
    QVERIFY2(python.ok(), qPrintable(python.failure()));
    // The colour is alpha first and then red, green and blue: FF for opaque and C8E6C9, the green
    // of the best row. The comparison also requires the name to stand in just one cell, as another
    // would print a second line.
    QCOMPARE(QString::fromUtf8(python.out).trimmed(), QStringLiteral("FFC8E6C9 207000"));
}

// The workbook holds every input behind the price: the trip is worked out
// again from its input block alone, read by a reader we did not write, and
// gives the workbook's own figures.
void TestVeltran::workbook_holds_every_input() {
    if (!tronvel::kit::report_writer_available()) QSKIP("built without libxlsxwriter");
    Shell s;
    auto* form = new veltran::VeltranForm;
    tronvel::kit::CalculatorWindow window(s.window.get(), QStringLiteral("🚛 Вельтран"), form);
    // Like Shell::fill(), but for a form outside the Shell. Choices are found by their visible
    // text alone, so an entry must spell the item exactly as shown.
    const auto put = [form](const Entries& entries) {
        for (const auto& [name, value] : entries) {
            QWidget* w = form->findChild<QWidget*>(name);
            if (auto* box = qobject_cast<QCheckBox*>(w))
                box->setChecked(value == "true");
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                combo->setCurrentIndex(combo->findText(value));
            else
                qobject_cast<QLineEdit*>(w)->setText(value);
        }
    };
    put(HELP_CARD);
    // Turns on the optional parts, cubic metres, VAT and the toll, so that their inputs must be in
    // the workbook too. One tariff is off, which tests that the file records this as well.
    put({{"unit", "кубы"},
         {"density", "1,5"},
         {"volume", "17"},
         {"vat_on", "true"},
         {"vat_percent", "10"},
         {"toll_km", "250"},
         {"toll_rate", "2,5"},
         {"tariff_tkm", "false"}});
    QVERIFY(window.calculate());

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("вельтран.xlsx"));
    // Any proposed name is accepted here, as the file name is not the subject of this test.
    window.set_save_file_dialog(
        [&](QWidget*, const QString&, const QString&, const QString&) { return path; });
    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box);
    window.export_report();
    QCOMPARE(box.title, QStringLiteral("Готово"));
    // Sorts the sheet's rows by shape. A label with a single value beside it is an input; a longer
    // row that starts with a tariff's name is a result, kept as a list of its non-empty cells. A
    // blank result cell would thus shorten the list, which the check for 13 values below catches.
    const host_program::Run python =
        host_program::python({QStringLiteral("-c"), QStringLiteral(R"PY(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
cells = {}
rows = {}
for row in ws.iter_rows(values_only=True):
    if row[0] is None:
        continue
    if row[1] is not None and all(v is None for v in row[2:]):
        cells[row[0]] = row[1]
    elif row[0] in ('За тонну', 'За т/км', 'Почасовая'):
        rows[row[0]] = [v for v in row[1:] if v is not None]
print(json.dumps({'inputs': cells, 'rows': rows}, ensure_ascii=False))
)PY"),
                              host_program::path(path)});
    QVERIFY2(python.ok(), qPrintable(python.failure()));
    const Json book = Json::parse(python.out.toStdString());
    const Json& in = book["inputs"];
    // A label that is missing or holds no number gives −1, a value none of the inputs has. An
    // input left out of the workbook so distorts the figures instead of passing for a plausible 0.
    const auto number = [&in](const char* label) {
        const auto it = in.find(label);
        return it != in.end() && it->is_number() ? it->get<double>() : -1.0;
    };
    // Only "да" counts as yes; a missing label is read as an empty text and so as no.
    const auto yes = [&in](const char* label) { return in.value(label, "") == "да"; };
    // Filled from the workbook's labels alone and never from the form, since the point is that the
    // file is enough by itself. The labels are matched exactly, units included, so rewording one
    // in the report means changing it here.
    veltran::TripInput t;
    t.trip_count = static_cast<int>(number("Рейсов"));
    // The unit is not read from a cell of its own: the label that ends in "м³" shows that the load
    // was given by volume.
    t.in_cubic_metres = in.contains("Груз за рейс, м³");
    t.volume = number("Груз за рейс, м³");
    t.density = number("Плотность, т/м³");
    t.distance_ab = number("А→Б, км");
    t.with_base = yes("С базой/гаражом");
    t.base_a = number("База→А, км");
    t.b_base = number("Б→база, км");
    t.b_a = number("Б→А порожним, км");
    t.fuel_rate = number("Расход, л/100 км");
    t.fuel_price = number("Цена топлива, ₽/л");
    // The positions in tariff_on are 0 per tonne, 1 per tonne-kilometre and 2 hourly, the same
    // order as in the results used below.
    t.tariff_on[0] = yes("Тариф за тонну");
    t.rate_ton = number("Ставка за тонну, ₽/т");
    t.tariff_on[1] = yes("Тариф за т/км");
    t.rate_tkm = number("Ставка за т/км, ₽");
    t.tariff_on[2] = yes("Тариф почасовой");
    t.hours = number("Часы");
    t.rate_hourly = number("Ставка в час, ₽/ч");
    t.vat_on = yes("НДС сверх ставок");
    t.vat_percent = number("Ставка НДС, %");
    t.toll_km = number("Платные дороги, км");
    t.toll_rate = number("Плата за км платных дорог, ₽");
    t.driver_percent = number("ЗП водителя, % от выручки");
    t.driver_per_trip = number("ЗП водителя, фикс за рейс, ₽");
    t.days = number("Дней");
    t.daily_rate = number("Суточные, ₽/день");
    // Confirms that the switches were read as entered before any figure is compared. The whole
    // parsed book is printed if not, which shows a changed label at once.
    QVERIFY2(t.in_cubic_metres && t.with_base && t.vat_on && !t.tariff_on[1], book.dump().c_str());

    const veltran::TripResult again = veltran::calculate(t);
    const Json& rows = book["rows"];
    // The tariff that is off must have no row, which leaves two; the loop below accordingly skips
    // index 1.
    QCOMPARE(int(rows.size()), 2);
    for (const int i : {0, 2}) {
        const veltran::TariffResult& tr = again.tariffs[i];
        // Results are looked up by the tariff's name, the same text that starts its row in the
        // sheet, so the order of the rows does not matter.
        const Json& row = rows[veltran::tariff_name(tr.tariff)];
        // Выручка, Топливо, Суточные, ЗП %, Прибыль (ЗП %), …, Платные дороги,
        // за км, за рейс, с НДС.
        const double expected[] = {tr.revenue,         again.fuel_cost,   again.allowance,
                                   tr.percent.pay,     tr.percent.profit, tr.percent.margin_percent,
                                   tr.fixed.pay,       tr.fixed.profit,   tr.fixed.margin_percent,
                                   again.toll_cost,    tr.per_km,         tr.per_trip,
                                   tr.revenue_with_vat};
        // Checked before the loop, which reads 13 places from the row. The name is not among them,
        // so position 0 is the revenue.
        QCOMPARE(int(row.size()), 13);
        // qFuzzyCompare works with a relative tolerance and fails when one side is 0 and the other
        // is only nearly so. Adding 1 to both sides avoids that. The message counts columns from 1
        // and prints 17 digits, enough to show the smallest difference.
        for (int k = 0; k < 13; ++k)
            QVERIFY2(qFuzzyCompare(1 + row[k].get<double>(), 1 + expected[k]),
                     qPrintable(QStringLiteral("%1, column %2: %3 != %4")
                                    .arg(QString::fromUtf8(veltran::tariff_name(tr.tariff)))
                                    .arg(k + 1)
                                    .arg(row[k].get<double>(), 0, 'g', 17)
                                    .arg(expected[k], 0, 'g', 17)));
    }
    // 17 m³ × 1.5 × 3 = 76.5 t at 2 400 ₽/t; 45 h × 4 600 ₽/h; with VAT 10 %.
    QCOMPARE(rows["За тонну"][0].get<double>(), 183600.0);
    // The last of the 13 values is the revenue with VAT: 207 000 × 1.1. These two hand-worked sums
    // keep the test from resting solely on calculate(), which produced both sides of the loop
    // above.
    QCOMPARE(rows["Почасовая"][12].get<double>(), 227700.0);
}

// Unlike an application-less main, this one creates the application object, which the widgets, the
// clipboard and the mouse events need.
QTEST_MAIN(TestVeltran)
#include "test_veltran.moc"
