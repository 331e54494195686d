// Мерилан, Тарисвел and Дизорат as a user meets them: loaded by the real
// shell from the build's modules folder, computed through their windows,
// copied through the shell's own message builder and re-opened from the
// favourites panel.
#include <tronvel/kit/number_field.h>

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "history/favorites_widget.h"
#include "shell/main_window.h"
#include "store/customer_message.h"
#include "store/history_manager.h"
#include "support/test_support.h"

namespace {

using Inputs = QList<QPair<QString, QString>>;  // accessible name → what the user types

const QString kModules = QStringLiteral(TRONVEL_BINARY_DIR "/modules");

// Every text the window shows: labels and table cells.
QStringList shown_texts(QWidget* window) {
    // Hidden labels count as well, since findChildren walks the widget tree without asking about
    // visibility. A cell that has no item is passed over, because table->item gives null for it.
    QStringList out;
    for (auto* label : window->findChildren<QLabel*>()) out << label->text();
    for (auto* table : window->findChildren<QTableWidget*>())
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (table->item(r, c)) out << table->item(r, c)->text();
    // Groups of digits are split by no-break spaces; the cases write plain ones.
    for (QString& text : out) text.replace(QChar(0x00A0), QLatin1Char(' '));
    return out;
}

// Returns the first enabled widget with this accessible name, so a field that an earlier choice
// has yet to enable is not found. Null when there is none; enter and value_of hand that null to
// qobject_cast, which gives null back.
QWidget* named(QWidget* window, const QString& name) {
    for (auto* w : window->findChildren<QWidget*>())
        if (w->accessibleName() == name && w->isEnabled()) return w;
    return nullptr;
}

// Types into a field or a line edit, picks a combo item, or ticks a radio
// button whose text is the name ("=" as the value).
bool enter(QWidget* window, const QString& name, const QString& value) {
    // Radio buttons are found by their visible text and not by accessible name, so this case is
    // settled before named is asked.
    if (value == QLatin1String("=")) {
        for (auto* radio : window->findChildren<QRadioButton*>())
            if (radio->text() == name) {
                radio->click();
                return true;
            }
        return false;
    }
    QWidget* w = named(window, name);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // findText by default wants the whole text in the same case and gives -1 when no item
        // matches. Index -1 then clears the choice, and the false returned below tells the caller.
        const int i = combo->findText(value);
        combo->setCurrentIndex(i);
        return i >= 0;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Typed through the edit's own input path; QTest's key clicks know ASCII only.
        edit->selectAll();
        // insert replaces the selection made above, and a validator may turn the new text down.
        // That is why the text is read back: "1 250" has to stand there as typed, or enter reports
        // false.
        edit->insert(value);
        return edit->text() == value;
    }
    return false;
}

QString value_of(QWidget* window, const QString& name) {
    QWidget* w = named(window, name);
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    // The marker names the missing field in the failure text; an empty string could pass for a
    // field that is merely empty.
    return QStringLiteral("<no field %1>").arg(name);
}

}  // namespace

// QtTest calls init and cleanup around each data row as well, so a row starts with its own
// temporary home and its own shell, and records saved by one row are not seen by the next. A test
// opens a calculator by display name, fills it through enter, presses buttons by object name and
// then looks at the window, the history manager, the message or the clipboard. The helpers report
// a miss as null or false, which the test turns into a failure.
class TestCalculatorsInShell : public QObject {
    Q_OBJECT

private:
    // Declared before shell_, so that the shell is destroyed first even if cleanup has not run.
    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<MainWindow> shell_;

    QObject* module(const QString& name) const {
        for (QObject* m : shell_->module_manager->available_modules)
            if (m->property("display_name").toString() == name) return m;
        return nullptr;
    }

    // run is called by name through the meta-object, and the window property is read only after
    // it. An unknown module name gives null.
    QWidget* open(const QString& name) {
        QObject* m = module(name);
        if (!m) return nullptr;
        QMetaObject::invokeMethod(m, "run");
        return m->property("window").value<QWidget*>();
    }

    // QVERIFY2 returns from this helper only: with the button missing, the test is marked as
    // failed but the caller goes on with its next line. A disabled button ignores click.
    void click(QWidget* window, const char* object_name) {
        auto* button = window->findChild<QPushButton*>(QLatin1String(object_name));
        QVERIFY2(button, object_name);
        button->click();
    }

private slots:
    void init() {
        home_ = std::make_unique<test_support::TempHome>();
        shell_ = std::make_unique<MainWindow>(kModules);
    }
    void cleanup() {
        shell_.reset();
        home_.reset();
    }

    // The two outputs write numbers differently: the message has a decimal point and, in money,
    // commas between groups (49,000.00), the window a decimal comma and spaces (49 000,00). Inputs
    // are entered in the listed order, and named sees enabled fields only, so an input that
    // depends on a choice has to come after it.
    void message_matches_window_and_reopens_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QStringList>("message_lines");
        QTest::addColumn<QStringList>("window_shows");

        // 1 250 m³ × 1.47 t/m³ = 1 837.5 t
        QTest::newRow("Мерилан, кубы → тонны")
            << "📦 Мерилан" << Inputs{{"Объём", "1 250"}}
            << QStringList{"🧱 Материал: Щебень гранитный (5-20)",
                           "⚖️ Плотность: 1.470 т/м³",
                           "📊 Результат: 1250.00 м³ → 1837.50 т"}
            << QStringList{"📊 1 250,00 м³ → 1 837,50 т"};
        // 30 t ÷ 1.2 t/m³ = 25 m³, a material typed by hand
        QTest::newRow("Мерилан, тонны → кубы, свой материал")
            << "📦 Мерилан"
            << Inputs{{"Тонны → кубы", "="},
                      {"Материал", "Другой материал"},
                      {"Название материала", "Шлак доменный"},
                      {"Плотность", "1,2"},
                      {"Масса", "30"}}
            << QStringList{"🧱 Материал: Шлак доменный",
                           "⚖️ Плотность: 1.200 т/м³",
                           "📊 Результат: 30.00 т → 25.00 м³"}
            << QStringList{"📊 30,00 т → 25,00 м³"};
        // 20 × 1 500 = 30 000; 20 × 700 × 3.5 = 49 000; 10 × 2 000 = 20 000;
        // 700 × 60 = 42 000: the tonne-km tariff is dearest.
        QTest::newRow("Тарисвел")
            << "🛣️ Тарисвел"
            << Inputs{{"Пункт А", "Малодегтярский карьер"},
                      {"Пункт Б", "Арти"},
                      {"Вес", "20"},
                      {"Расстояние", "700"},
                      {"Время", "10"},
                      {"Ставка за тонну", "1500"},
                      {"Ставка за т/км", "3,5"},
                      {"Ставка в час", "2 000"},
                      {"Ставка за км", "60"}}
            << QStringList{"📍 Маршрут: Малодегтярский карьер → Арти",
                           "📏 Расстояние: 700 км",
                           "⚖️ Вес груза: 20.0 т",
                           "⏱️ Время: 10 ч",
                           "💰 МАКСИМАЛЬНАЯ СТОИМОСТЬ: 49,000.00 ₽",
                           "📊 Тариф: За тонно-км"}
            << QStringList{"За тонно-км",   "49 000,00 ₽", "🟢 (выгодный)",
                           "За тонну",      "30 000,00 ₽", "Почасовая",
                           "20 000,00 ₽", "🔴 (невыгодный)"};
        // The help card's example: 100 km at 30 l/100 km and 62 ₽/l → 30 l,
        // 1 860 ₽; 35.2 l used over 100 km → 35.2 l/100 km, 2 182.40 ₽.
        QTest::newRow("Дизорат")
            << "⛽ Дизорат" << Inputs{{"Расстояние (прогноз)", "100"}, {"Норма расхода", "30"},
                                     {"Цена (прогноз)", "62"},        {"Израсходовано", "35,2"},
                                     {"Пробег (факт)", "100"},        {"Цена (факт)", "62"}}
            << QStringList{"🔮 ПРОГНОЗ:",
                           "📏 Расстояние: 100 км",
                           "🛢️ Расход: 30 л/100км",
                           "⛽ Топливо: 30.0 л",
                           "💰 Стоимость: 1,860.00 ₽",
                           "📊 ФАКТ:",
                           "⛽ Израсходовано: 35.2 л",
                           "📏 Пробег: 100 км",
                           "📈 Расход: 35.20 л/100км",
                           "💰 Потрачено: 2,182.40 ₽"}
            << QStringList{"30,0 л/100км", "35,2 л/100км", "1 860,00 ₽",
                           "2 182,40 ₽", "+322,40 ₽",  "+5,2 л (перерасход)"};
    }
    void message_matches_window_and_reopens() {
        QFETCH(QString, module);
        QFETCH(Inputs, inputs);
        QFETCH(QStringList, message_lines);
        QFETCH(QStringList, window_shows);

        QWidget* window = open(module);
        QVERIFY2(window, "the module is in the build's modules folder and makes its window");
        for (const auto& [name, value] : inputs)
            QVERIFY2(enter(window, name, value), qPrintable(name));
        // Calculate has not been pressed: the favourite button alone has to compute, save one
        // history record and mark it as a favourite.
        click(window, "favorite_button");

        const tronvel::RecordList& favourites = shell_->history_manager->get_favorites();
        QCOMPARE(int(favourites.size()), 1);
        QCOMPARE(int(shell_->history_manager->get_all_history().size()), 1);
        const tronvel::Record saved = favourites.front();
        QCOMPARE(QString::fromStdString((*saved)["module"].get<std::string>()), module);

        // Split into lines so that contains compares whole ones: "📏 Расстояние: 100 км" is not met
        // by a line that reads 1000 км.
        const QStringList message =
            tronvel::build_customer_message(*saved).split(QLatin1Char('\n'));
        for (const QString& line : message_lines)
            QVERIFY2(message.contains(line), qPrintable(line));
        // Whole texts are compared here too. For Дизорат they include the differences between fact
        // and forecast: 35.2 − 30 = 5.2 l and 2 182.40 − 1 860 = 322.40 ₽.
        const QStringList shown = shown_texts(window);
        for (const QString& text : window_shows)
            QVERIFY2(shown.contains(text), qPrintable(text + " not in " + shown.join(" | ")));
        // Shown whole: no cell of a results table is cut short.
        QApplication::processEvents();
        for (const QTableWidget* table : window->findChildren<QTableWidget*>()) {
            const QAbstractItemView* view = table;  // its size hints are public there
            for (int c = 0; c < table->columnCount(); ++c)
                QVERIFY2(table->columnWidth(c) >= view->sizeHintForColumn(c),
                         qPrintable(QStringLiteral("column %1").arg(c)));
        }

        // Another calculation in the same window, then the favourite back.
        QStringList typed;
        // typed runs parallel to inputs. A radio button has no text to read back, so its entry is
        // empty and the loop below skips it.
        for (const auto& [name, value] : inputs)
            typed << (value == QLatin1String("=") ? QString() : value);
        click(window, "calculate_button");  // the form as it is: no new record, same params
        // None of the rows types a 7, so a number field that shows its old value later can only
        // have got it from the favourite.
        for (auto* field : window->findChildren<tronvel::kit::NumberField*>())
            if (field->isEnabled()) field->setText(QStringLiteral("7"));
        auto* view = shell_->findChild<QAbstractItemView*>();
        QVERIFY(view);
        const QModelIndex first = view->model()->index(0, 0);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                           view->visualRect(first).center());
        for (int i = 0; i < inputs.size(); ++i) {
            if (typed[i].isEmpty()) continue;
            // QTRY_COMPARE keeps the event loop turning until the values agree or time runs out,
            // so the restore may finish after the double click returns. The text has to come back
            // exactly as typed: in one Тарисвел row "1500" without a space and "2 000" with one.
            QTRY_COMPARE(value_of(window, inputs[i].first), typed[i]);
        }
        QCOMPARE(int(shell_->history_manager->get_all_history().size()),
                 1);  // restoring saves nothing
    }

    // The module's own log, on screen and on disk, gains an entry for a conversion and none for a
    // re-opened favourite. The volume is changed from 20 to 7 without computing, so the 20 seen
    // later is a restored one.
    void merilan_log_keeps_conversions_not_reopenings() {
        QWidget* window = open(QStringLiteral("📦 Мерилан"));
        QVERIFY(window);
        auto* log = window->findChild<QListWidget*>();
        QVERIFY(log);
        QVERIFY(enter(window, QStringLiteral("Объём"), QStringLiteral("20")));
        click(window, "favorite_button");
        QCOMPARE(log->count(), 1);
        QVERIFY(enter(window, QStringLiteral("Объём"), QStringLiteral("7")));

        shell_->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell_.get()));
        QListWidget* list = shell_->favorites_widget->favorites_list;
        QCOMPARE(list->count(), 1);
        const QPoint at = list->visualItemRect(list->item(0)).center();
        // A user's double click begins with a plain click on the same spot, so both are sent in
        // that order.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE(value_of(window, QStringLiteral("Объём")), QStringLiteral("20"));
        // Re-opening shows the conversion again; it is not a new one.
        QCOMPARE(log->count(), 1);
        QFile file(home_->root() + QStringLiteral("/data/merilan_history.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(tronvel::Json::parse(file.readAll().toStdString()).size(), size_t(1));
    }

    void merilan_copies_the_result_alone() {
        QWidget* window = open(QStringLiteral("📦 Мерилан"));
        QVERIFY(window);
        auto* copy = window->findChild<QPushButton*>(QStringLiteral("copy_result_button"));
        QVERIFY(copy);
        QVERIFY(!copy->isEnabled());  // nothing to copy before a conversion
        // In the action row, right after the shell's copy.
        auto* row = window->findChild<QPushButton*>(QStringLiteral("copy_button"))->parentWidget();
        QCOMPARE(copy->parentWidget(), row);
        QVERIFY(enter(window, QStringLiteral("Объём"), QStringLiteral("20")));
        click(window, "calculate_button");
        QVERIFY(copy->isEnabled());
        QApplication::clipboard()->clear();
        copy->click();
        // 20 m³ × 1.47 t/m³ = 29.4 t
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("20,00 м³ → 29,40 т"));
    }

    // reason is a text the errors label must contain: a field's name where one field is refused, a
    // whole sentence where the four rates are refused together. An empty value means that the
    // field is cleared, and fields not listed keep what the window opened with.
    void refuses_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<QString>("reason");
        QTest::newRow("Мерилан: плотность 0")
            << "📦 Мерилан" << Inputs{{"Материал", "Другой материал"}, {"Плотность", "0"}}
            << "Плотность";
        QTest::newRow("Мерилан: масса текстом")
            << "📦 Мерилан" << Inputs{{"Тонны → кубы", "="}, {"Масса", "много"}} << "Масса";
        QTest::newRow("Тарисвел: все ставки 0") << "🛣️ Тарисвел"
                                                << Inputs{{"Ставка за тонну", "0"},
                                                          {"Ставка за т/км", "0"},
                                                          {"Ставка в час", "0"},
                                                          {"Ставка за км", "0"}}
                                                << "Укажите хотя бы одну ставку больше нуля";
        QTest::newRow("Тарисвел: отрицательный вес")
            << "🛣️ Тарисвел" << Inputs{{"Вес", "-5"}} << "Вес";
        // Litres per 100 km are litres divided by this distance and multiplied by 100, so 0 leaves
        // nothing to divide by.
        QTest::newRow("Дизорат: пробег 0")
            << "⛽ Дизорат" << Inputs{{"Пробег (факт)", "0"}} << "Пробег (факт)";
        QTest::newRow("Дизорат: пустая норма")
            << "⛽ Дизорат" << Inputs{{"Норма расхода", ""}} << "Норма расхода";
    }
    void refuses() {
        QFETCH(QString, module);
        QFETCH(Inputs, inputs);
        QFETCH(QString, reason);
        QWidget* window = open(module);
        QVERIFY(window);
        for (const auto& [name, value] : inputs) {
            if (value.isEmpty()) {
                qobject_cast<QLineEdit*>(named(window, name))->clear();
                continue;
            }
            // The result of enter is left unread: a field may turn away a bad text while it is
            // typed, and the errors label decides the case.
            enter(window, name, value);
        }
        click(window, "calculate_button");
        // Both buttons are pressed on the same bad form, as neither way may leave a record behind.
        click(window, "favorite_button");
        QVERIFY(shell_->history_manager->get_all_history().empty());
        QVERIFY(shell_->history_manager->get_favorites().empty());
        auto* errors = window->findChild<QLabel*>(QStringLiteral("errors_label"));
        QVERIFY(errors && errors->isVisible());
        QVERIFY2(errors->text().contains(reason), qPrintable(errors->text()));
    }

    // params is JSON source, field the accessible name to watch and shows its text after loading.
    // A value of the wrong kind does not spoil its neighbours: in the Тарисвел row weight is a
    // map, and yet rate_tkm 2.5 arrives and shows as "2,5".
    void odd_records_restore_defaults_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shows");
        QTest::newRow("Мерилан: volume as text") << "📦 Мерилан"
                                                 << R"({"volume": "много", "density": null})"
                                                 << "Объём"
                                                 << "10";
        QTest::newRow("Мерилан: params an array") << "📦 Мерилан"
                                                  << R"([1, 2])"
                                                  << "Материал"
                                                  << "Щебень гранитный (5-20)";
        QTest::newRow("Тарисвел: weight as a map") << "🛣️ Тарисвел"
                                                   << R"({"weight": {"a": 1}, "rate_tkm": 2.5})"
                                                   << "Ставка за т/км"
                                                   << "2,5";
        QTest::newRow("Дизорат: blocks of the wrong kind")
            << "⛽ Дизорат"
            << R"({"forecast": 5, "fact": {"liters": true, "distance": 250}})"
            << "Пробег (факт)"
            << "250";
    }
    void odd_records_restore_defaults() {
        QFETCH(QString, module);
        QFETCH(QString, params);
        QFETCH(QString, field);
        QFETCH(QString, shows);
        QWidget* window = open(module);
        QVERIFY(window);
        const tronvel::Record record =
            tronvel::make_record({{"module", module.toStdString()},
                                  {"params", tronvel::Json::parse(params.toStdString())}});
        // The field holds something else first, so that a default shown is one restored.
        QWidget* w = named(window, field);
        // The last item is taken as one that differs from the expected text; the check after this
        // branch fails if it does not.
        if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setCurrentIndex(combo->count() - 1);
        else
            QVERIFY(enter(window, field, QStringLiteral("7")));
        QVERIFY(value_of(window, field) != shows);
        // Called by name, as the widget is known here only as a QObject. Q_ARG needs the type
        // spelled as in the method's signature.
        QVERIFY(QMetaObject::invokeMethod(module_widget(module), "load_calculation",
                                          Q_ARG(tronvel::Record, record)));
        QCOMPARE(value_of(window, field), shows);
        QVERIFY(shell_->history_manager->get_all_history().empty());
    }

private:
    // widget is another property than the window that open returns, and its object is the one with
    // load_calculation. Only for a name that module finds, since its result is used at once.
    QObject* module_widget(const QString& name) const {
        return module(name)->property("widget").value<QWidget*>();
    }
};

// QTEST_MAIN makes a QApplication, which widgets and the clipboard need. The moc file is included
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestCalculatorsInShell)
#include "test_calculators_in_shell.moc"
