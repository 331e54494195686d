// The route analysis window inside the real shell: what it shows against the
// shell's customer message of the record it saved, refusals, re-opening a
// favourite, records of the wrong shape, and the built-in help.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

#include "history/favorites_widget.h"
#include "module_host/module_manager.h"
#include "shell/main_window.h"
#include "store/customer_message.h"
#include "support/test_support.h"

using tronvel::Json;
using tronvel::Record;

namespace {

// Has to equal the module's display_name exactly, emoji included: launch() looks for it both on
// the card button and in that property.
const QString kName = QStringLiteral("📊 Ордиум");

// The shell with only this module in its plug-in folder, under a home of
// its own.
struct Shell {
    // Declared first, so it is built before the main window and destroyed after it; the folder the
    // window works in outlasts the window.
    test_support::TempHome home;
    std::unique_ptr<MainWindow> main;
    // Both pointers are borrowed, not owned, and stay null until launch() finds the module.
    QObject* module = nullptr;
    QWidget* window = nullptr;

    // The plug-in has to be in place before MainWindow is built, because the constructor is handed
    // the folder to take modules from.
    Shell() {
        const QString folder = QDir(home.path()).filePath(QStringLiteral("modules/ordium"));
        // QFile::copy() does not create directories, so the whole path is made first.
        QDir().mkpath(folder);
        // module.so, module.dll or module.dylib, as the platform names it.
        const QDir built(QStringLiteral(TRONVEL_BINARY_DIR "/modules/ordium"));
        for (const QString& file : built.entryList({QStringLiteral("module.*")}, QDir::Files))
            QFile::copy(built.filePath(file), QDir(folder).filePath(file));
        main = std::make_unique<MainWindow>(QDir(home.path()).filePath(QStringLiteral("modules")));
    }

    // Presses the module's card button, as the user does.
    bool launch() {
        // click() runs the connected slots before it returns, so the module can be looked up
        // straight afterwards. The loop stops at the first button with the right text.
        for (QPushButton* b : main->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("▶ Запустить ") + kName) {
                b->click();
                break;
            }
        // The module is found by its property and not through the button. If the button was
        // missing, the visibility check at the end still makes launch() return false.
        for (QObject* m : main->module_manager->available_modules)
            if (m->property("display_name").toString() == kName) module = m;
        if (!module) return false;
        // The window is read through a dynamic property, so the test needs no module header.
        // value() gives null if the property is absent or holds another type.
        window = module->property("window").value<QWidget*>();
        return window && window->isVisible();
    }

    // Needs a successful launch(), since it searches inside window. The result is null when no
    // child has both this type and this object name, which is why the setters check it.
    template <typename T>
    T* child(const char* name) const {
        return window->findChild<T*>(QLatin1String(name));
    }
    // A failed check in this helper marks the test as failed but returns from the helper only; the
    // calling test goes on to its next line.
    void set_text(const char* field, const QString& text) {
        auto* edit = child<QLineEdit>(field);
        QVERIFY2(edit, field);
        // keyClicks cannot type Cyrillic; insert() edits as typing does.
        edit->selectAll();
        edit->insert(text);
        // Reading the text back proves that the field took the value whole, so a later failure is
        // not blamed on the calculation.
        QCOMPARE(edit->text(), text);
    }
    // The box has to be editable, because lineEdit() is null otherwise.
    void set_place(const char* box, const QString& text) {
        auto* combo = child<QComboBox>(box);
        QVERIFY2(combo, box);
        combo->lineEdit()->selectAll();
        combo->lineEdit()->insert(text);
        // The box has to keep the text exactly as typed. "арти" stays in lower case here, although
        // the results show it as "Арти".
        QCOMPARE(combo->currentText(), text);
    }
    void set_competition(const QString& text) {
        auto* combo = child<QComboBox>("competition");
        // findText() gives −1 for an unknown level, which clears the selection, and the comparison
        // below then reports it.
        combo->setCurrentIndex(combo->findText(text));
        QCOMPARE(combo->currentText(), text);
    }
    // Sets all six inputs, so a test that calls it does not depend on the form's defaults.
    void fill(const QString& start, const QString& end, const QString& orders,
              const QString& weight, const QString& distance, const QString& competition) {
        set_place("start", start);
        set_place("end", end);
        set_text("orders", orders);
        set_text("weight", weight);
        set_text("distance", distance);
        set_competition(competition);
    }
    // The slots run inside click(), so labels and history can be read on the next line unless a
    // dialog or a queued event is involved.
    void click(const char* button) { child<QPushButton>(button)->click(); }
    const tronvel::RecordList& history() const { return main->history_manager->get_all_history(); }
    QString label(const char* name) const { return child<QLabel>(name)->text(); }
};

}  // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row. Every run
// builds its own Shell, so the history counts start from zero.
class TestOrdiumWindow : public QObject {
    Q_OBJECT

private slots:
    void message_matches_window_data();
    void message_matches_window();
    void refusals_data();
    void refusals();
    void map_follows_the_form();
    void reopening_restores_the_form();
    void wrong_shaped_records();
    void built_in_help();
};

// The values of each row below are matched to these columns by position, and the test fetches them
// by column name.
void TestOrdiumWindow::message_matches_window_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("orders");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("competition");
    QTest::addColumn<QString>("route");  // the message's route line
    // The three figures are joined with "|" and split again in the test: "25|17.7|295.5" stands
    // for the typed "25", "17,7" and "295,5".
    QTest::addColumn<QString>("facts");  // its orders, weight and distance, as stored
    // Written with a point, as in the message; the window's comma form is derived from it in the
    // test.
    QTest::addColumn<QString>("density");
    QTest::addColumn<QString>("level");

    // (85 + 25) / 2 − 12 − 2.5 − 2 = 38.5
    QTest::newRow("reference ends") << "Екатеринбург"
                                    << "Арти"
                                    << "12"
                                    << "15"
                                    << "200"
                                    << "Средняя"
                                    << "Екатеринбург → Арти"
                                    << "12|15|200"
                                    << "38.5"
                                    << "🔴 НИЗКАЯ";
    // A typed quarry (50) and "арти" as typed: (50 + 25) / 2 + 7.5 − 1.15
    // − 3.91 − 15 = 24.94 → 24.9. Comma decimals read, shown with a point.
    QTest::newRow("typed place, comma decimals") << "Малодегтярский карьер"
                                                 << "арти"
                                                 << "25"
                                                 << "17,7"
                                                 << "295,5"
                                                 << "Высокая"
                                                 << "Малодегтярский карьер → Арти"
                                                 << "25|17.7|295.5"
                                                 << "24.9"
                                                 << "🔴 НИЗКАЯ";
    // 81.5 + 30 + 10 = 121.5, held at 100.0.
    QTest::newRow("top") << "Екатеринбург"
                         << "Челябинск"
                         << "40"
                         << "20"
                         << "100"
                         << "Низкая"
                         << "Екатеринбург → Челябинск"
                         << "40|20|100"
                         << "100.0"
                         << "🟢 ВЫСОКАЯ";
    // 50 − 2 × 500 / 100 = 40: a whole density still reads "40.0".
    QTest::newRow("boundary 40") << "Заимка"
                                 << "Сосновка"
                                 << "20"
                                 << "20"
                                 << "600"
                                 << "Средняя"
                                 << "Заимка → Сосновка"
                                 << "20|20|600"
                                 << "40.0"
                                 << "🟡 СРЕДНЯЯ";
}

void TestOrdiumWindow::message_matches_window() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, orders);
    QFETCH(QString, weight);
    QFETCH(QString, distance);
    QFETCH(QString, competition);
    QFETCH(QString, route);
    QFETCH(QString, facts);
    QFETCH(QString, density);
    QFETCH(QString, level);

    Shell shell;
    QVERIFY(shell.launch());
    shell.fill(start, end, orders, weight, distance, competition);
    shell.click("calculate_button");
    // With exactly one record, front() is the one just saved, whichever end of the list new
    // records go to.
    QCOMPARE(shell.history().size(), size_t(1));
    const Record saved = shell.history().front();
    const Json& params = (*saved)["params"];
    // The stored types matter as well as the values: orders is a whole number, and a density of 40
    // has to stay a float so that it reads "40.0".
    QVERIFY(params["orders"].is_number_integer());
    QVERIFY(params["density"].is_number_float());

    // The message is checked by line number, so adding or removing a line shifts every index
    // below. value() returns an empty string past the end, so a short message fails a comparison
    // instead of breaking the run.
    const QStringList message = tronvel::build_customer_message(*saved).split(QLatin1Char('\n'));
    const QStringList summary = shell.label("summary_label").split(QLatin1Char('\n'));
    const QStringList f = facts.split(QLatin1Char('|'));
    QCOMPARE(message.value(0), QStringLiteral("📊 ОРДИУМ - АНАЛИЗ МАРШРУТА"));
    QCOMPARE(message.value(3), QStringLiteral("📍 Маршрут: ") + route);
    QCOMPARE(summary.value(0), message.value(3));
    QCOMPARE(message.value(4), QStringLiteral("📦 Заказов: %1 в месяц").arg(f[0]));
    QCOMPARE(message.value(5), QStringLiteral("⚖️ Вес: %1 т").arg(f[1]));
    QCOMPARE(message.value(6), QStringLiteral("📏 Пробег: %1 км").arg(f[2]));
    QCOMPARE(message.value(9), QStringLiteral("🏢 Конкуренция: ") + competition);
    // These four lines have to appear word for word in the window's summary. It is joined again
    // because contains() on a list would need a whole line to match, and a fact may share its line
    // with others.
    for (int line : {4, 5, 6, 9})
        QVERIFY2(summary.join(QLatin1Char('\n')).contains(message.value(line)),
                 qPrintable(message.value(line)));

    // The window reads the Russian way, the message keeps its own format.
    const QString shown_density = QString(density).replace(QLatin1Char('.'), QLatin1Char(','));
    // The window puts a space before the percent sign and the message does not: "38,5 %" here,
    // "38.5%" there.
    QCOMPARE(shell.label("density_label"), shown_density + QStringLiteral(" %"));
    QCOMPARE(shell.label("level_label"), level);
    QCOMPARE(message.value(8), QStringLiteral("📊 ПЛОТНОСТЬ: %1% (%2)").arg(density, level));
    // The history table's columns say the same.
    QCOMPARE(QString::fromStdString((*saved)["result"].get<std::string>()),
             QStringLiteral("%1 % — %2").arg(shown_density, level));
    // The space after the count ends the number, so 12 orders cannot pass as 120. The first row
    // expects "Екатеринбург → Арти · 12 " at the start.
    QVERIFY(QString::fromStdString((*saved)["description"].get<std::string>())
                .startsWith(route + QStringLiteral(" · ") + f[0] + QLatin1Char(' ')));

    // The recommendation: the table's advice first, then what pulls the
    // figure down, exactly as the window shows it.
    const QStringList advice = shell.label("recommendation_label").split(QLatin1Char('\n'));
    QCOMPARE(message.value(11), QStringLiteral("💡 РЕКОМЕНДАЦИЯ:"));
    // The number of advice lines varies with the route, so the later positions are counted from
    // it. With two lines, 12 and 13 hold the advice, 14 is blank and 15 holds the code.
    QCOMPARE(message.mid(12, advice.size()), advice);
    // The blank line also proves that the message has no more advice than the window shows.
    QCOMPARE(message.value(12 + advice.size()), QString());
    QVERIFY(message.value(13 + advice.size()).startsWith(QStringLiteral("🔗 Код расчёта: ")));

    // The map marks the two ends.
    const QString map = shell.label("map_label");
    // The name comes from the route line and not from the input, because the map shows "Арти"
    // where "арти" was typed.
    const QString shown_end = route.section(QStringLiteral(" → "), 1);
    QVERIFY(map.contains(QStringLiteral("▶ ") + route.section(QStringLiteral(" → "), 0, 0)));
    QVERIFY(map.contains(QStringLiteral("▶ ") + shown_end));
    // Exactly one mark for each end: a mark left over from the default route would make the count
    // 2.
    QCOMPARE(map.count(QStringLiteral("← начало")), 1);
    QCOMPARE(map.count(QStringLiteral("← конец")), 1);

    // "📋 Копировать в Max" puts the shell's own message on the clipboard.
    test_support::BoxSeen box;
    // The answerer is set up before the click, because a modal box would hold click() until
    // something closes it.
    auto answer = test_support::answer_box(&box);
    shell.click("copy_button");
    QTRY_VERIFY(box.seen);
    // Joining the split lines restores the message as the shell built it, so the whole text is
    // compared, including the lines not checked above.
    QCOMPARE(QApplication::clipboard()->text(), message.join(QLatin1Char('\n')));
}

// Each row spoils one field and leaves the other five at their defaults, which can be calculated,
// so the refusal is due to that field alone.
void TestOrdiumWindow::refusals_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("orders not a number") << "orders"
                                         << "много";
    // The comma is not the problem, since weight and distance accept it; a count of orders has to
    // be whole.
    QTest::newRow("orders fractional") << "orders"
                                       << "12,5";
    QTest::newRow("weight negative") << "weight"
                                     << "-5";
    // The text has to be a number as a whole; the leading 12 is not picked out.
    QTest::newRow("distance not a number") << "distance"
                                           << "12км";
    QTest::newRow("distance empty") << "distance"
                                    << "";
    QTest::newRow("start empty") << "start"
                                 << "";
    // Blanks alone count as an empty place.
    QTest::newRow("end blanks") << "end"
                                << "   ";
}

void TestOrdiumWindow::refusals() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    Shell shell;
    QVERIFY(shell.launch());
    // Kept in a variable because constData() points into it and is used below.
    const QByteArray name = field.toLatin1();
    if (field == QLatin1String("start") || field == QLatin1String("end")) {
        auto* combo = shell.child<QComboBox>(name.constData());
        combo->setEditText(text);
    } else {
        auto* edit = shell.child<QLineEdit>(name.constData());
        // setText() is not held back by a validator, so text that typing might not be able to
        // enter still reaches the calculation.
        edit->setText(text);
    }
    shell.click("calculate_button");
    QVERIFY(shell.history().empty());
    QVERIFY(shell.label("status_label").contains(QStringLiteral("не сохранено")));
    // isVisible() is true only if the parents are visible too, so this also shows that the window
    // stayed open after the refusal.
    QVERIFY(shell.child<QLabel>("errors_label")->isVisible());
    QVERIFY(!shell.label("errors_label").isEmpty());
    // Nothing was worked out either: the results still wait.
    QVERIFY(!shell.child<QLabel>("density_label")->isVisible());
}

// Before and after a calculation the map marks the ends the form holds; the
// route's own line stands only beside the ends it was worked out for.
void TestOrdiumWindow::map_follows_the_form() {
    Shell shell;
    QVERIFY(shell.launch());
    // Finds the line marked as the end and takes the first word after "▶ ", so it suits one-word
    // places only: "Нижний Тагил" would come back as "Нижний". With no marked line it returns an
    // empty string.
    auto marked_end = [&] {
        for (const QString& line : shell.label("map_label").split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("← конец")))
                return line.section(QStringLiteral("▶ "), 1).section(QLatin1Char(' '), 0, 0);
        return QString();
    };
    shell.set_place("end", QStringLiteral("Курган"));
    QCOMPARE(marked_end(), QStringLiteral("Курган"));
    // The mark has moved without a calculation, so there is no route line to show yet.
    QVERIFY(!shell.label("map_label").contains(QStringLiteral("Маршрут")));

    shell.click("calculate_button");
    QVERIFY(shell.label("map_label").contains(QStringLiteral("Маршрут")));
    // Changing an end hides the route line at once, without a new calculation, while the mark
    // follows the new text.
    shell.set_place("end", QStringLiteral("Склад"));
    QCOMPARE(marked_end(), QStringLiteral("Склад"));
    QVERIFY(!shell.label("map_label").contains(QStringLiteral("Маршрут")));
    // The worked-out ends are remembered and compared without regard to case, so "курган" brings
    // the line back with no second click on the button.
    shell.set_place("end", QStringLiteral("курган"));
    QVERIFY(shell.label("map_label").contains(QStringLiteral("Маршрут")));
}

// A favourite double-clicked on the main page brings back every field and
// the same figures.
void TestOrdiumWindow::reopening_restores_the_form() {
    Shell shell;
    QVERIFY(shell.launch());
    // The values are chosen to be hard to restore: a typed place, decimals with a comma and a
    // competition level other than the default.
    shell.fill(QStringLiteral("Малодегтярский карьер"), QStringLiteral("Пермь"),
               QStringLiteral("31"), QStringLiteral("18,25"), QStringLiteral("410,5"),
               QStringLiteral("Низкая"));
    // Nothing was calculated before this click: the button itself works out the route, saves it
    // and marks it as a favourite.
    shell.click("favorite_button");
    QCOMPARE(shell.main->history_manager->get_favorites().size(), size_t(1));
    // Copied now, because the next calculation overwrites both labels.
    const QString density = shell.label("density_label");
    const QString advice = shell.label("recommendation_label");

    // Something else in every field, then the window closed.
    shell.fill(QStringLiteral("Курган"), QStringLiteral("Тюмень"), QStringLiteral("3"),
               QStringLiteral("5"), QStringLiteral("900"), QStringLiteral("Высокая"));
    shell.click("calculate_button");
    // The figures have to differ here, or the equal density at the end would prove nothing about
    // restoring.
    QVERIFY(shell.label("density_label") != density);
    // Closing only hides the window: the same pointer is used again below, so the object has to
    // survive.
    shell.window->close();

    // The item's position is only meaningful once the main window is on screen and the list is
    // laid out.
    QVERIFY(QTest::qWaitForWindowExposed(shell.main.get()));
    QListWidget* list = shell.main->favorites_widget->favorites_list;
    QTRY_COMPARE(list->count(), 1);
    // visualItemRect() is in viewport coordinates, so the mouse events go to the viewport and not
    // to the list itself.
    const QPoint at = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);

    // Reopening may pass through the event loop, so visibility and the first field are waited for.
    // The other fields are compared at once and have to be in place by then.
    QTRY_VERIFY(shell.window->isVisible());
    QTRY_COMPARE(shell.child<QComboBox>("start")->currentText(),
                 QStringLiteral("Малодегтярский карьер"));
    QCOMPARE(shell.child<QComboBox>("end")->currentText(), QStringLiteral("Пермь"));
    QCOMPARE(shell.child<QLineEdit>("orders")->text(), QStringLiteral("31"));
    QCOMPARE(shell.child<QLineEdit>("weight")->text(), QStringLiteral("18,25"));
    QCOMPARE(shell.child<QLineEdit>("distance")->text(), QStringLiteral("410,5"));
    QCOMPARE(shell.child<QComboBox>("competition")->currentText(), QStringLiteral("Низкая"));
    QCOMPARE(shell.label("density_label"), density);
    QCOMPARE(shell.label("recommendation_label"), advice);
    // Shown, not saved again.
    QCOMPARE(shell.history().size(), size_t(2));
}

// What restores is restored; the rest stays at the defaults, and nothing
// throws into the shell.
void TestOrdiumWindow::wrong_shaped_records() {
    Shell shell;
    QVERIFY(shell.launch());
    // Calls the window's method by name, so both the name and the argument type have to match its
    // declaration. The direct connection runs it before load() returns, and the labels can be read
    // right away.
    auto load = [&](const char* json) {
        const Record record = tronvel::make_record(Json::parse(json));
        QMetaObject::invokeMethod(shell.window, "load_calculation", Qt::DirectConnection,
                                  Q_ARG(tronvel::Record, record));
    };

    // Only "end" and "distance" fit here: the others hold a number for a place, a word for a
    // count, null, and a level that is not in the list.
    load(R"({"module": "📊 Ордиум", "params": {"start": 42, "end": "Пермь",
             "orders": "двенадцать", "weight": null, "distance": 250.0,
             "competition": "Очень высокая"}})");
    QCOMPARE(shell.child<QComboBox>("start")->currentText(), QStringLiteral("Екатеринбург"));
    QCOMPARE(shell.child<QComboBox>("end")->currentText(), QStringLiteral("Пермь"));
    QCOMPARE(shell.child<QLineEdit>("orders")->text(), QStringLiteral("20"));
    QCOMPARE(shell.child<QLineEdit>("weight")->text(), QStringLiteral("20"));
    // 250.0 is shown as "250", without an empty decimal part.
    QCOMPARE(shell.child<QLineEdit>("distance")->text(), QStringLiteral("250"));
    QCOMPARE(shell.child<QComboBox>("competition")->currentText(), QStringLiteral("Средняя"));
    // What did not fit is named, and nothing is worked out from the defaults.
    const QString status = shell.label("status_label");
    // The status quotes the stored value, so the user can see what was in the record and enter it
    // by hand.
    QVERIFY2(status.startsWith(QStringLiteral("⚠️ Не восстановлены поля: ")),
             qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("Заказов в месяц (сохранено: двенадцать)")),
             qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("(сохранено: Очень высокая)")), qPrintable(status));
    // A null weight counts as absent: the field keeps its default and is not listed among those
    // that failed.
    QVERIFY(!status.contains(QStringLiteral("Вес")));

    // A fractional count of orders is not restored; a negative weight is,
    // marked for the user to put right, and nothing is worked out from it.
    load(R"({"params": {"orders": 12.5, "weight": -3}})");
    // The field shows the value with a comma, while the status, which lists the orders as not
    // restored, quotes it with a point as stored.
    QCOMPARE(shell.child<QLineEdit>("orders")->text(), QStringLiteral("12,5"));
    // The field shows the minus sign U+2212, not a hyphen. The escape takes exactly four hex
    // digits, so the 3 after it is the figure itself.
    QCOMPARE(shell.child<QLineEdit>("weight")->text(), QString::fromUtf8("\u22123"));
    QVERIFY(
        shell.label("status_label").contains(QStringLiteral("Заказов в месяц (сохранено: 12.5)")));

    // These three break the shape at different levels: params is an array, the record itself is an
    // array, and the places are empty or blank.
    load(R"({"params": []})");
    load(R"([1, 2])");
    load(R"({"params": {"start": "", "end": "   "}})");
    // The first record had set the end to "Пермь", so finding the default here shows that loading
    // resets fields a record does not fill.
    QCOMPARE(shell.child<QComboBox>("start")->currentText(), QStringLiteral("Екатеринбург"));
    QCOMPARE(shell.child<QComboBox>("end")->currentText(), QStringLiteral("Нижний Тагил"));
    // Loading a record never adds one to the history, whatever its shape.
    QVERIFY(shell.history().empty());
}

void TestOrdiumWindow::built_in_help() {
    Shell shell;
    QVERIFY(shell.launch());
    QString shown;
    // Has to exist before the click, because a modal dialog keeps click() from returning until it
    // is closed. The text is copied out first, as the browser belongs to the dialog.
    test_support::ModalAnswerer answer([&](QWidget* dialog) {
        if (auto* browser = dialog->findChild<QTextBrowser*>()) shown = browser->toPlainText();
        dialog->close();
    });
    shell.click("help_button");
    QTRY_VERIFY(answer.seen());
    QVERIFY(shown.contains(QStringLiteral("Встроенная справка по использованию")));
    // The worked example gives what the window gives for the same route.
    QVERIFY(shown.contains(QStringLiteral("Итог: 38.5 %, уровень 🔴 НИЗКАЯ")));
    shell.fill(QStringLiteral("Екатеринбург"), QStringLiteral("Арти"), QStringLiteral("12"),
               QStringLiteral("15"), QStringLiteral("200"), QStringLiteral("Средняя"));
    shell.click("calculate_button");
    QCOMPARE(shell.label("density_label"), QStringLiteral("38,5 %"));
}

// Supplies main() with the application object that widgets need. The .moc include is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestOrdiumWindow)
#include "test_ordium_window.moc"
