/*
 * Drives a HistoryWindow over a HistoryManager filled in memory and checks what its table shows
 * and what clicks and keys do to the store, the clipboard and the favourites panel. The table is
 * filled when the window is constructed, so a test first prepares the store, then builds the
 * window, then acts; later changes to the store show only after a reload. Slots ending in _data
 * supply the rows that the slot of the same name fetches. Message boxes and exec() block inside a
 * nested event loop, so whatever answers them is set up before the click or exec() that opens
 * them.
 */
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QtTest>

#include "base/settings.h"
#include "history/favorites_widget.h"
#include "history/history_window.h"
#include "store/customer_message.h"
#include "store/history_manager.h"
#include "store/json_io.h"
#include "support/test_support.h"

using tronvel::Json;
using tronvel::Record;
using tronvel::RecordList;

// Lets QTest::addColumn and QFETCH carry the button enum in a QVariant for delete_from_history.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

using test_support::records;

// Column 5 holds one widget per filled row, and its layout order is the button number used
// throughout: 0 opens, 1 is the star, 2 copies, 3 deletes. Returns null for a row without that
// widget or an item that is not a button. The position must exist in the layout, because itemAt()
// gives null past the end and is dereferenced here.
QPushButton* action(HistoryWindow& window, int row, int position) {
    QWidget* cell = window.history_table->cellWidget(row, 5);
    if (!cell) return nullptr;
    return qobject_cast<QPushButton*>(cell->layout()->itemAt(position)->widget());
}

// A missing item and an item with empty text both give an empty string. A test that must tell them
// apart looks at item() itself, as fill() does for blank rows.
QString cell(HistoryWindow& window, int row, int column) {
    QTableWidgetItem* item = window.history_table->item(row, column);
    return item ? item->text() : QString();
}

// Keeps the list's order and its duplicates, so comparing with {"1", "1", "2"} checks how many
// entries are left and in what order, not just which ids.
QStringList ids(const RecordList& list) {
    QStringList out;
    for (const Record& r : list) out << tronvel::shown_field(*r, "id", QStringLiteral("-"));
    return out;
}

// Stands in for the main window: exposes its panel the way the real one does.
struct FakeMainWindow {
    QWidget window;
    explicit FakeMainWindow(QWidget* panel = nullptr) { set_panel(panel); }
    // The variant holds exactly a QWidget*, whatever the panel's real class, so a reader has to
    // ask for that type. With a null panel the property still exists and holds a null pointer.
    void set_panel(QWidget* panel) {
        window.setProperty("favorites_widget", QVariant::fromValue<QWidget*>(panel));
    }
};

// A failed QVERIFY returns from this helper only, and the calling test runs on with the failure
// recorded. When the button opens a modal box, mouseClick returns only after that box has been
// closed.
void click(QPushButton* button) {
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Objects released with deleteLater() normally die when control returns to the event loop, which
// does not happen in the middle of a test. This delivers those pending deletions for all objects
// at once, so a QPointer can then show whether the widget is gone.
void flush_deferred_deletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// There are no init or cleanup slots: each test builds its home, store and window as locals. They
// are destroyed in reverse order, so the window goes before the store it points to, and the store
// before the temporary home. Keep that order of declaration in new tests.
class TestHistoryWindow : public QObject {
    Q_OBJECT

private slots:
    void window_shape();
    void looks();
    void fill_data();
    void fill();
    void cell_values_data();
    void cell_values();
    void huge_texts_are_cut_data();
    void huge_texts_are_cut();
    void row_that_stops_being_a_map_is_blanked();
    void export_button_data();
    void export_button();
    void add_marks_every_entry_with_that_id();
    void add_refused_by_store_changes_nothing();
    void star_removes_at_once();
    void delete_from_history_data();
    void delete_from_history();
    void record_without_id_cannot_be_removed_data();
    void record_without_id_cannot_be_removed();
    void open_closes_before_emitting();
    void copy_uses_bound_record_not_selection();
    void row_buttons_in_focus_order_data();
    void row_buttons_in_focus_order();
    void enter_opens_a_row_data();
    void enter_opens_a_row();
    void focus_frame_on_row_buttons();
    void description_tooltip_holds_the_whole_text();
};

void TestHistoryWindow::window_shape() {
    test_support::TempHome home;
    HistoryManager store;
    // One record without favourites is enough: it gives row 0 its items and buttons, and its star
    // is the hollow one expected below.
    store.history = records(R"([{"id": "1", "module": "m"}])");
    HistoryWindow window(&store);

    QCOMPARE(window.windowTitle(), QStringLiteral("📜 Вся история расчётов"));
    QCOMPARE(window.minimumSize(), QSize(1400, 700));
    // Relies on the heading being the first label that findChildren returns; a label created ahead
    // of it would make this check read the wrong text.
    QCOMPARE(window.findChildren<QLabel*>().first()->text(),
             QStringLiteral("📜 ПОЛНАЯ ИСТОРИЯ РАСЧЁТОВ"));

    QTableWidget* table = window.history_table;
    const QStringList headers = {"Дата",      "Модуль",      "Описание",
                                 "Результат", "В избранном", "Действия"};
    // Same order as the headers. The widths add up to 1350, which is below the minimum window
    // width of 1400.
    const int widths[] = {150, 180, 400, 150, 120, 350};
    QCOMPARE(table->columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(table->horizontalHeaderItem(c)->text(), headers[c]);
        QCOMPARE(table->columnWidth(c), widths[c]);
    }
    // With stretching on, the last column would take up the spare width and no longer keep its 350
    // pixels.
    QVERIFY(!table->horizontalHeader()->stretchLastSection());
    QVERIFY(table->verticalHeader()->isHidden());
    QCOMPARE(table->verticalHeader()->defaultSectionSize(), 65);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(table->alternatingRowColors());

    // Centred columns: date, module, result, favourite mark; description default.
    for (int c : {0, 1, 3, 4}) QCOMPARE(table->item(0, c)->textAlignment(), int(Qt::AlignCenter));
    // Zero means the item carries no alignment of its own, so the view's default applies; an
    // explicit left alignment would give another number.
    QCOMPARE(table->item(0, 2)->textAlignment(), 0);

    const QStringList texts = {"📂", "☆", "📋", "🗑️"};
    const QStringList tips = {"Открыть этот расчёт", "Добавить в избранное",
                              "Копировать в Max (для заказчика)", "Удалить из истории"};
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = action(window, 0, i);
        QVERIFY(b);
        QCOMPARE(b->text(), texts[i]);
        QCOMPARE(b->toolTip(), tips[i]);
        QCOMPARE(b->size(), QSize(42, 42));
    }
    QCOMPARE(window.refresh_btn->text(), QStringLiteral("🔄 Обновить"));
    QCOMPARE(window.export_btn->text(), QStringLiteral("📊 Экспорт в Excel"));
    QCOMPARE(window.close_btn->text(), QStringLiteral("Закрыть"));
}

void TestHistoryWindow::looks() {
    test_support::TempHome home;
    HistoryManager store;
    store.history = records(R"([{"id": "1"}, {"id": "2"}])");
    // Puts the same Record pointer into both lists, so row 0 is a favourite and row 1 is not.
    store.favorites = {store.history[0]};
    HistoryWindow window(&store);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Under a window with a style sheet of its own, as the main window is.
    QWidget styled_parent;
    styled_parent.setStyleSheet(QStringLiteral("QPushButton { padding: 5px 10px; }"));
    HistoryWindow over_main(&store, &styled_parent);
    over_main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&over_main));
    for (HistoryWindow* w : {&window, &over_main}) {
        QHeaderView* header = w->history_table->horizontalHeader();
        // Samples close to the left edge of the first section, at half height, to get the
        // background and not the header text.
        const QColor section = header->grab().toImage().pixelColor(6, header->height() / 2);
        QCOMPARE(section.name(), QStringLiteral("#e0e0e0"));
    }

    // Row 0 is the favourite, so the star is checked in both states: amber in row 0 and grey in
    // row 1. The other buttons are checked in row 0 only.
    const struct {
        int row, position;
        const char* colour;
    } cases[] = {{0, 0, "#1976D2"},
                 {0, 1, "#FFA000"},
                 {1, 1, "#757575"},
                 {0, 2, "#00A3FF"},
                 {0, 3, "#dc3545"}};
    for (const auto& c : cases) {
        QPushButton* b = action(window, c.row, c.position);
        // A point inside the rounded border, away from the emoji.
        const QColor seen = b->grab().toImage().pixelColor(b->width() / 2, 2);
        // Both sides go through name(), which writes lower-case hex, so "#1976D2" in the table
        // compares equal to "#1976d2" from the pixel.
        QCOMPARE(seen.name(), QColor(QLatin1String(c.colour)).name());
    }
}

// Favourites are parsed from a JSON text of their own, so they never share a pointer with the
// history. A "yes" mark here can come only from comparing ids.
void TestHistoryWindow::fill_data() {
    QTest::addColumn<QString>("history");
    QTest::addColumn<QString>("favorites");
    QTest::addColumn<QString>("stats");
    // Column 4 of each row; "" for a row left blank.
    QTest::addColumn<QStringList>("marks");

    const QString yes = QStringLiteral("⭐ Да"), no = QStringLiteral("○ Нет");
    QTest::newRow("empty") << "[]"
                           << "[]" << QStringLiteral("📊 Всего записей: 0 | ⭐ В избранном: 0")
                           << QStringList{};
    // The number 42 still takes a table row and counts in the total of 3, but its row stays blank.
    QTest::newRow("entry that is not a map")
        << R"([{"id": "1"}, 42, {"id": "2"}])"
        << R"([{"id": "2"}])" << QStringLiteral("📊 Всего записей: 3 | ⭐ В избранном: 1")
        << QStringList{no, "", yes};
    // The favourites figure is the size of the whole list, including ids that the history lacks
    // and the string "junk", hence 3.
    QTest::newRow("favourites outside the history count")
        << R"([{"id": "1"}])"
        << R"([{"id": "8"}, {"id": "9"}, "junk"])"
        << QStringLiteral("📊 Всего записей: 1 | ⭐ В избранном: 3") << QStringList{no};
    QTest::newRow("shared id") << R"([{"id": "1", "n": 1}, {"id": "1", "n": 2}, {"id": "3"}])"
                               << R"([{"id": "1"}])"
                               << QStringLiteral("📊 Всего записей: 3 | ⭐ В избранном: 1")
                               << QStringList{yes, yes, no};
    // An absent id matches another absent id, although the two records differ in everything else.
    // record_without_id_cannot_be_removed builds on this to get a filled star.
    QTest::newRow("missing id matches a favourite without id")
        << R"([{"module": "m"}, {"id": "1"}])"
        << R"([{"module": "other"}])" << QStringLiteral("📊 Всего записей: 2 | ⭐ В избранном: 1")
        << QStringList{yes, no};
    QTest::newRow("missing id, every favourite has one")
        << R"([{"module": "m"}])"
        << R"([{"id": "1"}])" << QStringLiteral("📊 Всего записей: 1 | ⭐ В избранном: 1")
        << QStringList{no};
    // The number 5 equals 5.0 and is marked, while the string "5" is not, though both would look
    // the same in a cell.
    QTest::newRow("ids compare as values, not as text")
        << R"([{"id": 5}, {"id": "5"}])"
        << R"([{"id": 5.0}])" << QStringLiteral("📊 Всего записей: 2 | ⭐ В избранном: 1")
        << QStringList{yes, no};
    QTest::newRow("own favorite key plays no part")
        << R"([{"id": "1", "favorite": true}, {"id": "2", "favorite": false}])"
        << R"([{"id": "2"}])" << QStringLiteral("📊 Всего записей: 2 | ⭐ В избранном: 1")
        << QStringList{no, yes};
}

void TestHistoryWindow::fill() {
    QFETCH(QString, history);
    QFETCH(QString, favorites);
    QFETCH(QString, stats);
    QFETCH(QStringList, marks);

    test_support::TempHome home;
    HistoryManager store;
    // The pointer leads into a temporary byte array that dies at the end of this statement, so it
    // must not be kept.
    store.history = records(history.toUtf8().constData());
    store.favorites = records(favorites.toUtf8().constData());
    HistoryWindow window(&store);

    QCOMPARE(window.stats_label->text(), stats);
    QCOMPARE(window.history_table->rowCount(), marks.size());
    for (int row = 0; row < marks.size(); ++row) {
        QCOMPARE(cell(window, row, 4), marks[row]);
        QPushButton* second = action(window, row, 1);
        // A blank row must have no items at all in the first four columns and no buttons. The text
        // check above cannot prove that, since cell() also returns an empty string for an existing
        // empty item.
        if (marks[row].isEmpty()) {
            for (int c = 0; c < 4; ++c) QVERIFY(!window.history_table->item(row, c));
            QVERIFY(!second);
            continue;
        }
        QVERIFY(second);
        const bool favourite = marks[row] == QStringLiteral("⭐ Да");
        QCOMPARE(second->text(), favourite ? QStringLiteral("★") : QStringLiteral("☆"));
        const QBrush fg = window.history_table->item(row, 4)->foreground();
        // Only a favourite gets a colour of its own. Qt::NoBrush means that no foreground was set,
        // so the table's normal text colour applies.
        if (favourite)
            QCOMPARE(fg.color(), QColor(QStringLiteral("#FFA000")));
        else
            QCOMPARE(fg.style(), Qt::NoBrush);
    }
}

// The first column is JSON source, the second the text expected in the cell. A JSON string appears
// without its quotes, while arrays and maps appear as compact JSON.
void TestHistoryWindow::cell_values_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << R"("Москва — Казань 🚛")" << QStringLiteral("Москва — Казань 🚛");
    QTest::newRow("empty text") << R"("")" << QString();
    QTest::newRow("integer") << "12000" << QStringLiteral("12000");
    QTest::newRow("negative integer") << "-7" << QStringLiteral("-7");
    // The point survives, so 700.0 does not turn into 700 and can still be told from an integer.
    QTest::newRow("real keeps its point") << "700.0" << QStringLiteral("700.0");
    QTest::newRow("small real") << "0.00001" << QStringLiteral("1e-05");
    QTest::newRow("boolean") << "true" << QStringLiteral("true");
    QTest::newRow("null") << "null" << QString();
    QTest::newRow("array") << R"([1, "два"])" << QStringLiteral(R"([1,"два"])");
    // Keys come out in the order written, b before a, and not sorted.
    QTest::newRow("map") << R"({"b": 1, "a": 2.5})" << QStringLiteral(R"({"b":1,"a":2.5})");
    // Thirty digits fit neither a 64-bit integer, which ends at 20 digits, nor a double without
    // rounding, so the expected text demands each digit back.
    QTest::newRow("integer beyond 64 bits")
        << "123456789012345678901234567890" << QStringLiteral("123456789012345678901234567890");
}

void TestHistoryWindow::cell_values() {
    QFETCH(QString, value);
    QFETCH(QString, shown);
    test_support::TempHome home;
    HistoryManager store;
    // Through the program's own reader, which keeps big integers' digits.
    const auto parsed = tronvel::json_io::parse(value.toUtf8());
    // Has to come before the dereference below: on a parse error the test returns here with the
    // parser's message.
    QVERIFY2(parsed.value, qPrintable(parsed.error));
    const Json v = *parsed.value;
    // The same value goes into all four text columns of the first record, so one data row checks
    // each of them. The second record has only an id and covers the absent keys.
    store.history = {
        tronvel::make_record(
            Json{{"id", "1"}, {"date", v}, {"module", v}, {"description", v}, {"result", v}}),
        tronvel::make_record(Json{{"id", "2"}})};
    HistoryWindow window(&store);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(cell(window, 0, c), shown);
        QCOMPARE(cell(window, 1, c), QString());  // absent keys
    }
}

void TestHistoryWindow::row_that_stops_being_a_map_is_blanked() {
    test_support::TempHome home;
    HistoryManager store;
    store.history = records(R"([{"id": "1", "module": "A"}, {"id": "2", "module": "B"}])");
    HistoryWindow window(&store);
    // A QPointer turns null when its widget is destroyed, which lets the end of the test prove
    // that the old buttons were really freed and not just hidden.
    QPointer<QWidget> old_actions = window.history_table->cellWidget(1, 5);

    // Swaps the entry in the store only. The window still shows "B" until load_history() reads the
    // list again.
    store.history[1] = tronvel::make_record(Json("hand-edited"));
    window.load_history();
    QCOMPARE(cell(window, 0, 1), QStringLiteral("A"));
    QCOMPARE(cell(window, 1, 1), QString());
    QVERIFY(!window.history_table->cellWidget(1, 5));
    flush_deferred_deletes();
    QVERIFY(old_actions.isNull());
}

void TestHistoryWindow::export_button_data() {
    QTest::addColumn<bool>("available");
    QTest::newRow("writer available") << true;
    QTest::newRow("writer missing") << false;
}

void TestHistoryWindow::export_button() {
    QFETCH(bool, available);
    test_support::TempHome home;
    HistoryManager store;
    // The flag is global and read while the window is being built. It is put back straight after
    // that and before the first check, because a failing QCOMPARE leaves the function and would
    // carry the changed flag into later tests.
    const bool saved = tronvel::EXCEL_AVAILABLE;
    tronvel::EXCEL_AVAILABLE = available;
    HistoryWindow window(&store);
    tronvel::EXCEL_AVAILABLE = saved;

    QCOMPARE(window.export_btn->isEnabled(), available);
    if (available) {
        QCOMPARE(window.export_btn->toolTip(), QString());
    } else {
        const QString library = tronvel::settings::spreadsheet_library();
        const QString command = tronvel::settings::spreadsheet_install_command();
        // Without these two checks, empty settings would make the expected tooltip a bare
        // "Установите : " and the comparison could still pass.
        QVERIFY(!library.isEmpty());
        QVERIFY(!command.isEmpty());
        QCOMPARE(window.export_btn->toolTip(),
                 QStringLiteral("Установите ") + library + QStringLiteral(": ") + command);
    }
}

void TestHistoryWindow::add_marks_every_entry_with_that_id() {
    test_support::TempHome home;
    HistoryManager store;
    store.history = records(R"([{"id": "1", "n": 1}, {"id": "1", "n": 2}, {"id": "2"}])");
    FavoritesWidget panel(&store, nullptr);
    // The fake window only refers to the panel through its property and does not own it.
    // HistoryWindow below is a child of main.window but is declared later, so it is destroyed
    // first and detaches itself before its parent goes.
    FakeMainWindow main(&panel);
    HistoryWindow window(&store, &main.window);
    window.show();
    QPointer<QWidget> pressed_row = window.history_table->cellWidget(1, 5);

    test_support::BoxSeen box;
    // Set up before the click, since the click does not return while the box is open.
    auto answer = test_support::answer_box(&box);
    click(action(window, 1, 1));  // "☆" of the second entry

    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Готово"));
    QCOMPARE(box.text, QStringLiteral("✅ Добавлено в избранное"));
    QCOMPARE(box.icon, QMessageBox::Information);
    // The very history entry became the favourite.
    QCOMPARE(store.favorites.size(), size_t(1));
    // Compares pointers, not contents: entry 1, the one pressed, must be in the list and not its
    // namesake in row 0. Rows 0 and 1 are then both marked because they share the id "1", while
    // the favourites count stays 1.
    QCOMPARE(store.favorites[0].get(), store.history[1].get());
    QCOMPARE(cell(window, 0, 4), QStringLiteral("⭐ Да"));
    QCOMPARE(cell(window, 1, 4), QStringLiteral("⭐ Да"));
    QCOMPARE(cell(window, 2, 4), QStringLiteral("○ Нет"));
    QCOMPARE(action(window, 0, 1)->text(), QStringLiteral("★"));
    QCOMPARE(window.stats_label->text(), QStringLiteral("📊 Всего записей: 3 | ⭐ В избранном: 1"));
    QCOMPARE(panel.favorites_list->count(), 1);  // the main page's panel was refreshed

    // The pressed button's row was rebuilt, even across the box's own event
    // loop, yet its widget lives until the event loop gets it back.
    QVERIFY(!pressed_row.isNull());
    QVERIFY(window.history_table->cellWidget(1, 5) != pressed_row);
    flush_deferred_deletes();
    QVERIFY(pressed_row.isNull());
}

void TestHistoryWindow::add_refused_by_store_changes_nothing() {
    test_support::TempHome home;
    HistoryManager store;
    store.history = records(R"([{"id": "1"}])");
    HistoryWindow window(&store);
    window.show();
    // The same id became a favourite after the fill.
    store.favorites = records(R"([{"id": "1", "other": true}])");
    // Remembered to detect a reload, which would give the row a new widget.
    QPointer<QWidget> row_widget = window.history_table->cellWidget(0, 5);

    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box);
    click(action(window, 0, 1));

    // The row still shows a hollow star, so the click asks to add, but the store already has a
    // favourite with that id. No message may appear, and neither the favourites nor the history
    // entry may change.
    QVERIFY(!box.seen);
    QCOMPARE(store.favorites.size(), size_t(1));
    QVERIFY(!store.history[0]->contains("favorite"));
    QCOMPARE(cell(window, 0, 4), QStringLiteral("○ Нет"));  // no reload either
    flush_deferred_deletes();
    // The flush above matters: had the row been rebuilt, the old widget would be deleted by now
    // and the QPointer null, so a new widget at a reused address could not pass for the old one.
    QCOMPARE(window.history_table->cellWidget(0, 5), row_widget.data());
}

void TestHistoryWindow::star_removes_at_once() {
    test_support::TempHome home;
    HistoryManager store;
    store.history = records(R"([{"id": "1"}, {"id": "2"}])");
    store.favorites = {store.history[0]};
    FavoritesWidget panel(&store, nullptr);
    FakeMainWindow main(&panel);
    HistoryWindow window(&store, &main.window);
    window.show();
    QCOMPARE(panel.favorites_list->count(), 1);
    QPointer<QWidget> pressed_row = window.history_table->cellWidget(0, 5);

    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box);
    click(action(window, 0, 1));  // "★"

    // Unlike adding, which reports success, and deleting, which asks first, taking the star off
    // shows no box.
    QVERIFY(!box.seen);
    QVERIFY(store.favorites.empty());
    // Only the favourites list shrinks; the record itself stays in the history.
    QCOMPARE(store.history.size(), size_t(2));
    QCOMPARE(cell(window, 0, 4), QStringLiteral("○ Нет"));
    QCOMPARE(action(window, 0, 1)->text(), QStringLiteral("☆"));
    QCOMPARE(panel.favorites_list->count(), 0);
    QVERIFY(!pressed_row.isNull());
    flush_deferred_deletes();
    QVERIFY(pressed_row.isNull());
}

void TestHistoryWindow::delete_from_history_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QStringList>("history_left");
    QTest::addColumn<QStringList>("favorites_left");

    // History: ids 1, 1, 2; favourites: the first entry.
    QTest::newRow("yes, shared id and its favourite")
        << 1 << QMessageBox::Yes << QStringList{"2"} << QStringList{};
    // Deleting id "2" leaves both entries with id "1" and their favourite alone. In the case
    // above, pressing row 1 removes rows 0 and 1 together, and also the favourite, which was made
    // from row 0.
    QTest::newRow("yes, not a favourite")
        << 2 << QMessageBox::Yes << QStringList{"1", "1"} << QStringList{"1"};
    QTest::newRow("no") << 0 << QMessageBox::No << QStringList{"1", "1", "2"} << QStringList{"1"};
    // Closing the box without choosing counts as "no": both lists keep their contents.
    QTest::newRow("box closed") << 0 << QMessageBox::Escape << QStringList{"1", "1", "2"}
                                << QStringList{"1"};
}

void TestHistoryWindow::delete_from_history() {
    QFETCH(int, row);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, history_left);
    QFETCH(QStringList, favorites_left);

    test_support::TempHome home;
    HistoryManager store;
    store.history = records(R"([{"id": "1", "n": 1}, {"id": "1", "n": 2}, {"id": "2"}])");
    store.favorites = {store.history[0]};
    FavoritesWidget panel(&store, nullptr);
    FakeMainWindow main(&panel);
    HistoryWindow window(&store, &main.window);
    window.show();
    QPointer<QWidget> pressed_row = window.history_table->cellWidget(row, 5);

    test_support::BoxSeen box;
    auto answerer = test_support::answer_box(&box, answer);
    click(action(window, row, 3));  // "🗑️"

    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Подтверждение"));
    QCOMPARE(box.text, QStringLiteral("Удалить эту запись из истории?"));
    QCOMPARE(box.icon, QMessageBox::Question);
    // Both buttons must be offered, and no others.
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);

    QCOMPARE(ids(store.history), history_left);
    QCOMPARE(ids(store.favorites), favorites_left);
    QCOMPARE(window.history_table->rowCount(), history_left.size());
    // The panel on the main page has to follow the store as well, whether or not something was
    // deleted.
    QCOMPARE(panel.favorites_list->count(), favorites_left.size());
    if (answer == QMessageBox::Yes) {
        // Favourites go first and are written even when nothing matched.
        QVERIFY(QFile::exists(store.favorites_file));
        QVERIFY(!pressed_row.isNull());
        flush_deferred_deletes();
        QVERIFY(pressed_row.isNull());
    }
}

// Covers the three kinds of id that removal does not accept: absent, empty, and a number instead
// of a string.
void TestHistoryWindow::record_without_id_cannot_be_removed_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("button");
    QTest::newRow("absent id, ★") << R"({"module": "m"})" << 1;
    QTest::newRow("absent id, 🗑️") << R"({"module": "m"})" << 3;
    QTest::newRow("empty id, 🗑️") << R"({"id": ""})" << 3;
    QTest::newRow("id that is not text, 🗑️") << R"({"id": 20260314153005})" << 3;
}

void TestHistoryWindow::record_without_id_cannot_be_removed() {
    QFETCH(QString, entry);
    QFETCH(int, button);
    test_support::TempHome home;
    HistoryManager store;
    store.history = {tronvel::make_record(Json::parse(entry.toStdString()))};
    // A favourite without an id makes a history entry without an id show the filled star, so in
    // the first case the click takes the removal path.
    store.favorites = records(R"([{"module": "kept without id"}])");
    HistoryWindow window(&store);
    window.show();
    if (button == 1) QCOMPARE(action(window, 0, 1)->text(), QStringLiteral("★"));

    test_support::BoxSeen box;
    // Prepared to answer "yes", so a confirmation that wrongly appeared would go through and the
    // losses would show in the counts below.
    auto answer = test_support::answer_box(&box, QMessageBox::Yes);
    click(action(window, 0, button));

    QVERIFY(!box.seen);
    QCOMPARE(store.history.size(), size_t(1));
    QCOMPARE(store.favorites.size(), size_t(1));
    // The missing file shows that the favourites were not saved either. A confirmed deletion does
    // write it, even when no favourite matched.
    QVERIFY(!QFile::exists(store.favorites_file));
}

void TestHistoryWindow::open_closes_before_emitting() {
    test_support::TempHome home;
    HistoryManager store;
    store.history = records(R"([{"id": "1"}, {"module": "no id, still opens"}])");
    FakeMainWindow main;
    HistoryWindow window(&store, &main.window);

    QList<Record> received;
    // Starts as true so that the final check can pass only if the signal arrived and found the
    // window hidden.
    bool visible_when_received = true;
    connect(&window, &HistoryWindow::calculation_selected, this, [&](const Record& r) {
        received << r;
        visible_when_received = window.isVisible();
    });
    // Must exist before exec(), which blocks. The callback runs while the dialog is open, and its
    // click is what ends exec(). Row 1 has no id, which shows that opening does not need one.
    test_support::ModalAnswerer opener([&](QWidget* w) {
        QCOMPARE(w, &window);
        QTest::mouseClick(action(window, 1, 0), Qt::LeftButton);  // "📂"
    });
    const int result = window.exec();

    QVERIFY(opener.seen());
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(received.size(), 1);
    // The signal hands over the very record from the store, not an equal copy.
    QCOMPARE(received[0].get(), store.history[1].get());
    QVERIFY(!visible_when_received);
}

void TestHistoryWindow::copy_uses_bound_record_not_selection() {
    test_support::TempHome home;
    HistoryManager store;
    store.history = records(R"([
        {"id": "1", "module": "🚛 Вельтран", "description": "первый", "result": "1000 руб.",
         "params": {}},
        {"id": "2", "module": "🚛 Вельтран", "description": "второй", "result": "2000 руб.",
         "params": {}}])");
    const QString first = tronvel::build_customer_message(*store.history[0]);
    const QString second = tronvel::build_customer_message(*store.history[1]);
    // With equal messages the clipboard could not show which record was copied, so the test is
    // skipped instead of passing for no reason.
    if (first == second) QSKIP("this build's message builder does not tell the records apart");

    HistoryWindow window(&store);
    window.show();
    // Selects the other row on purpose: the button has to copy the record of its own row, whatever
    // is selected.
    window.history_table->selectRow(0);
    // Empties the clipboard so that text left from earlier cannot satisfy the check.
    QGuiApplication::clipboard()->clear();

    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box);
    click(action(window, 1, 2));  // "📋" of the second row

    QCOMPARE(QGuiApplication::clipboard()->text(), second);
    QVERIFY(box.seen);
}

namespace {

// Shows the window and makes it the active one, so that focus and key
// presses reach its widgets as they would on a desktop.
void show_active(QWidget& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    // Activation arrives asynchronously, so this polls. Until the window is active, setFocus()
    // does not give a widget the keyboard focus that the tests wait for.
    QTRY_VERIFY(window.isActiveWindow());
}

}  // namespace

void TestHistoryWindow::row_buttons_in_focus_order_data() {
    QTest::addColumn<bool>("reload");
    QTest::newRow("first fill") << false;
    // Refilled rows get new buttons, made after the button row.
    QTest::newRow("after a reload") << true;
}

void TestHistoryWindow::row_buttons_in_focus_order() {
    QFETCH(bool, reload);
    test_support::TempHome home;
    HistoryManager store;
    store.history = records(R"([{"id": "1"}, 7, {"id": "3"}])");
    HistoryWindow window(&store);
    show_active(window);
    if (reload) {
        window.load_history();
        // Gets rid of the replaced buttons first, so that only the new ones are left for Tab to
        // visit.
        flush_deferred_deletes();
    }
    window.history_table->setFocus();
    QTRY_VERIFY(window.history_table->hasFocus());

    // Tab from the table: four buttons of row 0, four of row 2 (row 1 holds
    // no record), then the button row.
    QList<QWidget*> expected;
    QList<int> rows;
    for (int row : {0, 2})
        for (int position = 0; position < 4; ++position) {
            expected << action(window, row, position);
            rows << row;
        }
    expected << window.refresh_btn << window.export_btn << window.close_btn;
    // A disabled button is skipped by Tab. That leaves 10 stops instead of 11: eight row buttons
    // and two or three below the table.
    if (!window.export_btn->isEnabled()) expected.removeOne(window.export_btn);
    // Each Tab goes to whichever widget has the focus, so one wrong stop shows up at once. Stops 0
    // to 3 must make row 0 current and stops 4 to 7 row 2; the buttons after them have no row to
    // check.
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected[i]);
        // The focused button's row is the current one.
        if (i < rows.size()) QCOMPARE(window.history_table->currentRow(), rows[i]);
    }
}

void TestHistoryWindow::enter_opens_a_row_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    // Combine this only with a row that holds a record: for a blank row action() returns null, and
    // the test would call setFocus() on it.
    QTest::addColumn<bool>("on_button");  // the key goes to the row's "📂", else to the table
    QTest::addColumn<bool>("opens");
    QTest::newRow("Return on the table") << 2 << int(Qt::Key_Return) << false << true;
    QTest::newRow("keypad Enter on the table") << 0 << int(Qt::Key_Enter) << false << true;
    QTest::newRow("Return on the focused open button") << 2 << int(Qt::Key_Return) << true << true;
    // Enter on a blank row must do nothing, so the dialog stays open and nothing is emitted.
    QTest::newRow("row without a record") << 1 << int(Qt::Key_Return) << false << false;
}

void TestHistoryWindow::enter_opens_a_row() {
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(bool, on_button);
    QFETCH(bool, opens);
    test_support::TempHome home;
    HistoryManager store;
    store.history = records(R"([{"id": "1"}, "not a record", {"id": "3"}])");
    FakeMainWindow main;
    HistoryWindow window(&store, &main.window);

    QList<Record> received;
    connect(&window, &HistoryWindow::calculation_selected, this,
            [&](const Record& r) { received << r; });
    bool still_open = false;
    test_support::ModalAnswerer user([&](QWidget* w) {
        QCOMPARE(w, &window);
        // Done inside the callback because it is exec() that shows the dialog; before that there
        // is nothing to activate.
        QApplication::setActiveWindow(&window);
        QTRY_VERIFY(window.isActiveWindow());
        window.history_table->setCurrentCell(row, 0);
        QWidget* target = window.history_table;
        if (on_button) target = action(window, row, 0);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key(key));
        still_open = window.isVisible();
        // When the key opened nothing, the dialog has to be closed here, or exec() would never
        // return. That also explains the Rejected result expected for this case.
        if (still_open) window.reject();
    });
    const int result = window.exec();

    QVERIFY(user.seen());
    QCOMPARE(still_open, !opens);
    QCOMPARE(result, int(opens ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(received.size(), opens ? 1 : 0);
    if (opens) QCOMPARE(received[0].get(), store.history[row].get());
}

// A filled row button shows a dark frame while it has the focus.
void TestHistoryWindow::focus_frame_on_row_buttons() {
    test_support::TempHome home;
    HistoryManager store;
    store.history = records(R"([{"id": "1"}])");
    HistoryWindow window(&store);
    show_active(window);
    const QColor frame(QStringLiteral("#1a2a3a"));
    for (int position = 0; position < 4; ++position) {
        QPushButton* button = action(window, 0, position);
        // Reads the outermost pixel column at half height, where the straight part of the border
        // runs and the rounded corners do not reach.
        const auto edge = [button] {
            return button->grab().toImage().pixelColor(0, button->height() / 2);
        };
        // Checked before the focus is set, so that a button with a permanently dark border cannot
        // pass.
        QVERIFY(edge() != frame);
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(edge().name(), frame.name());
    }
}

void TestHistoryWindow::description_tooltip_holds_the_whole_text() {
    test_support::TempHome home;
    HistoryManager store;
    // The second line contains a tag and an ampersand as plain text. They must come back literally
    // from the HTML tooltip, which works only if the window escapes them.
    const QString long_text = QStringLiteral("Щебень 75 т, карьер → Арти; ").repeated(20) +
                              QStringLiteral("\nвторая строка <b>не разметка</b> & конец");
    // The long text is put into the first record separately, before the window is built, so it
    // needs no JSON escaping. The second record has an empty description and must get no tooltip.
    store.history = records(R"([{"id": "1"}, {"id": "2", "description": ""}])");
    (*store.history[0])["description"] = long_text.toStdString();
    HistoryWindow window(&store);

    const QString tip = window.history_table->item(0, 2)->toolTip();
    QVERIFY(Qt::mightBeRichText(tip));  // so that it wraps
    QTextDocument shown;
    shown.setHtml(tip);
    // A line break in HTML may come back as a line separator character, so it is turned into a
    // newline before the texts are compared.
    QCOMPARE(shown.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n')), long_text);
    QVERIFY(window.history_table->item(1, 2)->toolTip().isEmpty());
}

// A description of megabytes once froze the window for a minute in text
// layout: what a cell or a panel line shows is cut, the record keeps all.
void TestHistoryWindow::huge_texts_are_cut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString limit(tronvel::SHOWN_LIMIT, QChar(0x044F));  // "я", two bytes each
    QTest::newRow("at the limit") << limit << limit;
    // The ellipsis comes on top of the limit: the cell holds SHOWN_LIMIT characters plus one.
    QTest::newRow("one over") << limit + "ж" << limit + QChar(0x2026);
    // 10 << 20 is 10,485,760 letters of two bytes each, which makes 20,971,520 bytes in UTF-8.
    QTest::newRow("20 MB") << QString(10 << 20, QChar(0x044F)) << limit + QChar(0x2026);
    // An emoji is two UTF-16 units: never split in half.
    QTest::newRow("emoji across the limit")
        << QString(tronvel::SHOWN_LIMIT - 1, 'a') + QStringLiteral("🚛🚛")
        << QString(tronvel::SHOWN_LIMIT - 1, 'a') + QChar(0x2026);
}

void TestHistoryWindow::huge_texts_are_cut() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    test_support::TempHome home;
    HistoryManager store;
    store.history = {tronvel::make_record(
        Json{{"id", "1"}, {"module", "М"}, {"description", text.toStdString()}})};
    HistoryWindow window(&store);
    // The limit counts UTF-16 units. In the emoji case the text before it fills SHOWN_LIMIT - 1
    // units, so the first emoji would straddle the cut; it is dropped whole, and the result is one
    // unit shorter than in the other cut cases.
    QCOMPARE(window.history_table->item(0, 2)->text(), shown);
    // Leaves room for markup around the text but not for the whole description, so the tooltip
    // must be cut too.
    QVERIFY(window.history_table->item(0, 2)->toolTip().size() < 2 * tronvel::SHOWN_LIMIT + 200);
    // Compares UTF-8 bytes on both sides: only the display is shortened, the record keeps its full
    // length.
    QCOMPARE((*store.history[0])["description"].get<std::string>().size(),
             size_t(text.toUtf8().size()));
}

// Generates main() with an application object, which widgets need. The include after it brings in
// the moc output, required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestHistoryWindow)
#include "test_history_window.moc"
