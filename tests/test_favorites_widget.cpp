/*
 * Drives a FavoritesWidget over a HistoryManager whose lists are filled by hand, and checks the
 * rows, signals, message boxes, focus and layout that come out. The panel reads the store when it
 * is constructed, so a test fills the favourites first or calls refresh() afterwards. Rows carry
 * shared Record pointers, and the tests compare those pointers to prove that the store's own
 * record travels through a signal. Modal boxes and dialogs block the click that opens them, so
 * whatever answers them is set up before the click.
 */
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

#include "history/favorites_widget.h"
#include "history/history_window.h"
#include "store/customer_message.h"
#include "store/history_manager.h"
#include "support/test_support.h"

using tronvel::Json;
using tronvel::Record;
using tronvel::RecordList;

// Lets QTest keep this enum in a data column, since addColumn and QFETCH work through the
// meta-type system. The macro has to stand at global scope, hence its place ahead of the unnamed
// namespace.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

using test_support::records;

// Row texts from top to bottom, so one comparison covers count, order and wording.
QStringList lines(const FavoritesWidget& panel) {
    QStringList out;
    for (int i = 0; i < panel.favorites_list->count(); ++i)
        out << panel.favorites_list->item(i)->text();
    return out;
}

// The row must exist, because item() returns null outside the list. A variant holding some other
// type would yield a default-constructed Record, which the pointer comparison then exposes.
Record stored(const FavoritesWidget& panel, int row) {
    return panel.favorites_list->item(row)->data(Qt::UserRole).value<Record>();
}

// Keeps order and duplicates, so a comparison tells exactly which entries are left after a
// command.
QStringList ids(const RecordList& list) {
    QStringList out;
    for (const Record& r : list) out << tronvel::shown_field(*r, "id", QStringLiteral("-"));
    return out;
}

// The main window as the panel sees it: a parent that exposes the panel.
struct FakeMainWindow {
    QWidget window;
    void set_panel(QWidget* panel) {
        // A plain QWidget declares no such property, so this creates a dynamic one. The variant
        // holds exactly a QWidget*, whatever the panel's class, and owns nothing.
        window.setProperty("favorites_widget", QVariant::fromValue<QWidget*>(panel));
    }
};

}  // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in _data supplies the
// rows for the slot it is named after. The class has no members: each test builds its own home,
// store and panel.
class TestFavoritesWidget : public QObject {
    Q_OBJECT

private slots:
    void panel_shape();
    void lines_data();
    void lines();
    void double_click_opens_stored_record();
    void refresh_leaves_no_current_item();
    void commands_use_current_item_even_unselected_data();
    void commands_use_current_item_even_unselected();
    void delete_needs_a_text_id_data();
    void delete_needs_a_text_id();
    void history_opened_from_panel_reaches_main_window_once();
    void enter_opens_current_favorite_data();
    void enter_opens_current_favorite();
    void keyboard_alone_reaches_everything();
    void tooltip_is_the_whole_line();
    void focus_is_framed();
    void moved_before_shown_lays_out_as_fresh();
};

void TestFavoritesWidget::panel_shape() {
    // Stands before the store here and in the other tests, so that it is in place when the
    // HistoryManager is built and is destroyed after it.
    test_support::TempHome home;
    HistoryManager store;
    FakeMainWindow main;
    // Declared after the window, so it is destroyed first and detaches itself from its parent. In
    // the other order the window's destructor would try to delete a panel that lives on the stack.
    FavoritesWidget panel(&store, &main.window);
    main.window.resize(800, 600);
    // Showing the window lays out its child; before that the height checked below would not be a
    // laid-out one.
    main.window.show();

    QCOMPARE(panel.main_window, &main.window);
    // Takes the first label in child order, so a label placed ahead of the heading would fail
    // here.
    QCOMPARE(panel.findChildren<QLabel*>().first()->text(), QStringLiteral("⭐ ИЗБРАННЫЕ РАСЧЁТЫ"));
    QCOMPARE(panel.favorites_list->count(), 0);
    QVERIFY(panel.favorites_list->height() >= 200);  // even with nothing in it
    QCOMPARE(panel.show_history_btn->text(), QStringLiteral("📜 Вся история"));
    QCOMPARE(panel.copy_btn->text(), QStringLiteral("📋 Копировать в Max"));
    QCOMPARE(panel.delete_btn->text(), QStringLiteral("❌ Удалить"));
}

// Each row pairs the store's favourites as JSON with the lines expected in the list. The form is
// "⭐ [date] module: description".
void TestFavoritesWidget::lines_data() {
    QTest::addColumn<QString>("favorites");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("all keys") << R"([{"id": "1", "date": "14.03.2026 15:30", "module": "🚛 Вельтран",
                "description": "Москва → Казань"}])"
                              << QStringList{"⭐ [14.03.2026 15:30] 🚛 Вельтран: Москва → Казань"};
    QTest::newRow("no date") << R"([{"module": "М", "description": "Д"}])"
                             << QStringList{"⭐ [нет даты] М: Д"};
    QTest::newRow("no module") << R"([{"date": "01.01.2026 00:00", "description": "Д"}])"
                               << QStringList{"⭐ [01.01.2026 00:00] Неизвестный модуль: Д"};
    // A missing description has no placeholder, unlike date and module. The line ends in a colon
    // and a space, and that space is part of the comparison.
    QTest::newRow("no description")
        << R"([{"date": "d", "module": "М"}])" << QStringList{"⭐ [d] М: "};
    QTest::newRow("no keys at all")
        << R"([{}])" << QStringList{"⭐ [нет даты] Неизвестный модуль: "};
    // Placeholders depend on the key being absent, not on its value being empty: an empty date
    // gives "[]", not "[нет даты]".
    QTest::newRow("present but empty")
        << R"([{"date": "", "module": "", "description": ""}])" << QStringList{"⭐ [] : "};
    // A number appears as its digits, null as empty text although the key is present, and 700.0
    // keeps its decimal part.
    QTest::newRow("values that are not text")
        << R"([{"date": 20260314, "module": null, "description": 700.0}])"
        << QStringList{"⭐ [20260314] : 700.0"};
    // 10 << 20 is 10,485,760 letters of two UTF-8 bytes each, hence the 20 MB. SHOWN_LIMIT letters
    // survive plus one ellipsis; the limit counts the description alone, as the prefix comes on
    // top of it.
    QTest::newRow("a description of 20 MB is cut")
        << QStringLiteral(R"([{"date": "d", "module": "М", "description": "%1"}])")
               .arg(QString(10 << 20, QChar(0x044F)))
        << QStringList{QStringLiteral("⭐ [d] М: ") + QString(tronvel::SHOWN_LIMIT, QChar(0x044F)) +
                       QChar(0x2026)};
    // Of the six entries only the first and last are objects, so two rows appear and a row number
    // no longer equals the index in the store.
    QTest::newRow("entries that are not maps are skipped, order kept")
        << R"([{"module": "A"}, 42, "text", null, [1], {"module": "B"}])"
        << QStringList{"⭐ [нет даты] A: ", "⭐ [нет даты] B: "};
}

void TestFavoritesWidget::lines() {
    QFETCH(QString, favorites);
    QFETCH(QStringList, expected);
    test_support::TempHome home;
    HistoryManager store;
    // Set before the panel is built, as nothing in this test refreshes it later.
    store.favorites = records(favorites.toUtf8().constData());
    FavoritesWidget panel(&store, nullptr);

    // The leading :: reaches the helper above; a bare lines would name this test slot.
    QCOMPARE(::lines(panel), expected);
    // Each item carries the store's very record, not a copy.
    int row = 0;
    // The row advances only for objects: in the skipping case store index 0 is row 0 and index 5
    // is row 1. QCOMPARE evaluates its argument once, so the increment inside it steps by one.
    for (const Record& r : store.favorites)
        if (r->is_object()) QCOMPARE(stored(panel, row++).get(), r.get());
}

void TestFavoritesWidget::double_click_opens_stored_record() {
    test_support::TempHome home;
    HistoryManager store;
    store.favorites = records(R"([{"id": "1", "module": "A"}, {"id": "2", "module": "B"}])");
    FavoritesWidget panel(&store, nullptr);
    panel.resize(600, 400);
    panel.show();
    // The item rectangle used for the click needs a window that is on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QList<Record> opened;
    connect(&panel, &FavoritesWidget::calculation_selected, this,
            [&](const Record& r) { opened << r; });
    QListWidget* list = panel.favorites_list;
    // visualItemRect answers in viewport coordinates, so the clicks go to the viewport and not to
    // the list around it.
    const QPoint at = list->visualItemRect(list->item(1)).center();
    // A real double click: press, release, then the double-click event.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(opened.isEmpty());  // a single click opens nothing
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);

    // Exactly one signal is expected. Where a double click also activates an item, a panel
    // listening to both itemDoubleClicked and itemActivated would open the record twice.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].get(), store.favorites[1].get());
}

void TestFavoritesWidget::refresh_leaves_no_current_item() {
    test_support::TempHome home;
    HistoryManager store;
    store.favorites = records(R"([{"id": "1"}, {"id": "2"}])");
    FavoritesWidget panel(&store, nullptr);
    // Gives refresh() a current row to drop; without this the check after it would hold trivially.
    panel.favorites_list->setCurrentRow(1);
    panel.refresh();
    QVERIFY(!panel.favorites_list->currentItem());

    // Prepared ahead of the click, because the modal box keeps click() from returning until it is
    // answered.
    test_support::BoxSeen info;
    auto answer_info = test_support::answer_box(&info);
    panel.copy_btn->click();
    QVERIFY(info.seen);
    QCOMPARE(info.title, QStringLiteral("Инфо"));
    QCOMPARE(info.text, QStringLiteral("Выберите расчёт из списка"));
    QCOMPARE(info.icon, QMessageBox::Information);

    // With no current item the delete button stays silent, unlike the copy button above. The
    // answer is ready all the same, so that an unexpected box would be recorded instead of
    // blocking the test.
    test_support::BoxSeen question;
    auto answer_question = test_support::answer_box(&question, QMessageBox::Yes);
    panel.delete_btn->click();
    QVERIFY(!question.seen);
    QCOMPARE(store.favorites.size(), size_t(2));
}

void TestFavoritesWidget::commands_use_current_item_even_unselected_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    // Deletion goes by id, not by row: with ids 1, 2, 2 and the first "2" current, Yes removes
    // both twos and leaves only "1".
    QTest::addColumn<QStringList>("favorites_left");
    // Favourites: ids 1, 2, 2; the current item is the first "2".
    QTest::newRow("delete, yes") << "delete" << QMessageBox::Yes << QStringList{"1"};
    QTest::newRow("delete, no") << "delete" << QMessageBox::No << QStringList{"1", "2", "2"};
    // Escape stands for dismissing the box without choosing, which must count as No.
    QTest::newRow("delete, box closed")
        << "delete" << QMessageBox::Escape << QStringList{"1", "2", "2"};
    QTest::newRow("copy") << "copy" << QMessageBox::Ok << QStringList{"1", "2", "2"};
}

void TestFavoritesWidget::commands_use_current_item_even_unselected() {
    QFETCH(QString, command);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, favorites_left);

    test_support::TempHome home;
    HistoryManager store;
    // This history entry shares id "2" with the favourites being deleted, so a deletion that also
    // reached the history would change its size.
    store.history = records(R"([{"id": "2", "module": "🚛 Вельтран"}])");
    store.favorites = records(R"([
        {"id": "1", "module": "🚛 Вельтран", "description": "первый", "result": "1 руб.",
         "params": {}},
        {"id": "2", "module": "🚛 Вельтран", "description": "второй", "result": "2 руб.",
         "params": {}},
        {"id": "2", "module": "🚛 Вельтран", "description": "третий", "params": {}}])");
    FavoritesWidget panel(&store, nullptr);
    panel.favorites_list->setCurrentRow(1);
    // Qt tracks the current item apart from the selection. setCurrentRow() sets both and this
    // clears only the selection, leaving row 1 current for the commands to act on.
    panel.favorites_list->clearSelection();
    QVERIFY(panel.favorites_list->selectedItems().isEmpty());

    test_support::BoxSeen box;
    auto answerer = test_support::answer_box(&box, answer);
    if (command == QLatin1String("copy")) {
        const QString current = tronvel::build_customer_message(*store.favorites[1]);
        // If records 0 and 1 give the same message, the clipboard cannot show which of them was
        // copied, so the comparison would prove nothing.
        if (current == tronvel::build_customer_message(*store.favorites[0]))
            QSKIP("this build's message builder does not tell the records apart");
        // Emptied first, so text left by earlier work cannot pass for a fresh copy.
        QGuiApplication::clipboard()->clear();
        panel.copy_btn->click();
        QVERIFY(box.seen);
        QVERIFY(box.text != QStringLiteral("Выберите расчёт из списка"));
        QCOMPARE(QGuiApplication::clipboard()->text(), current);
    } else {
        panel.delete_btn->click();
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("Подтверждение"));
        QCOMPARE(box.text, QStringLiteral("Удалить расчёт из избранного?"));
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    }
    QCOMPARE(ids(store.favorites), favorites_left);
    // The visible list has to follow the store: one row after Yes, three in the other cases.
    QCOMPARE(panel.favorites_list->count(), favorites_left.size());
    QCOMPARE(store.history.size(), size_t(1));  // the panel never touches the history
}

// Three ways of having no usable id. The numeric one counts as missing too, although a number in
// the date is displayed without trouble.
void TestFavoritesWidget::delete_needs_a_text_id_data() {
    QTest::addColumn<QString>("favorite");
    QTest::newRow("absent") << R"({"module": "М"})";
    QTest::newRow("empty") << R"({"id": "", "module": "М"})";
    QTest::newRow("not text") << R"({"id": 20260314153005, "module": "М"})";
}

void TestFavoritesWidget::delete_needs_a_text_id() {
    QFETCH(QString, favorite);
    test_support::TempHome home;
    HistoryManager store;
    store.favorites = {tronvel::make_record(Json::parse(favorite.toStdString()))};
    FavoritesWidget panel(&store, nullptr);
    panel.favorites_list->setCurrentRow(0);

    test_support::BoxSeen box;
    // Yes is ready on purpose: if the panel asked for confirmation instead of refusing, the title
    // would differ and the record could be lost, and the checks below would notice either.
    auto answer = test_support::answer_box(&box, QMessageBox::Yes);
    panel.delete_btn->click();

    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Ошибка"));
    QCOMPARE(box.text, QStringLiteral("У этой записи нет идентификатора"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(store.favorites.size(), size_t(1));
    QCOMPARE(panel.favorites_list->count(), 1);
}

void TestFavoritesWidget::history_opened_from_panel_reaches_main_window_once() {
    test_support::TempHome home;
    HistoryManager store;
    store.history = records(R"([{"id": "1", "module": "A"}, {"id": "2", "module": "B"}])");
    // The favourite is the same record object as the first history entry, so clicking that entry's
    // star takes it out of the favourites.
    store.favorites = {store.history[0]};
    FakeMainWindow main;
    FavoritesWidget panel(&store, &main.window);
    // Must come before the history window opens, since that window gets main.window as its parent
    // and the panel is published there.
    main.set_panel(&panel);

    // What the main page connects: the panel's signal to open_calculation.
    QList<Record> opened;
    connect(&panel, &FavoritesWidget::calculation_selected, this,
            [&](const Record& r) { opened << r; });

    // A QPointer turns null when its widget is destroyed, which is how the test sees afterwards
    // that the dialog was deleted and not merely hidden.
    QPointer<QWidget> dialog;
    // Starts at a value no row count can have, so a callback that stops early is told apart from
    // an emptied list.
    int listed_after_star = -1;
    // Runs while the click() further down is still blocked inside the dialog, so the captured
    // locals are alive. A failing QVERIFY here returns only from the lambda; the test function
    // itself carries on to its own checks.
    test_support::ModalAnswerer in_history([&](QWidget* w) {
        auto* window = qobject_cast<HistoryWindow*>(w);
        QVERIFY(window);
        dialog = window;
        QCOMPARE(window->parentWidget(), &main.window);
        // Column 5 holds a container widget whose layout carries the row's buttons: position 0
        // opens the entry and position 1 is the star.
        auto button = [&](int row, int position) {
            return qobject_cast<QPushButton*>(
                window->history_table->cellWidget(row, 5)->layout()->itemAt(position)->widget());
        };
        // "★" of the first entry: the history window refreshes this panel.
        QTest::mouseClick(button(0, 1), Qt::LeftButton);
        listed_after_star = panel.favorites_list->count();
        // A favourite that arrives while the window is open shows after it closes.
        store.favorites.push_back(tronvel::make_record(Json{{"id", "9"}}));
        QTest::mouseClick(button(1, 0), Qt::LeftButton);  // "📂" of the second entry
    });
    panel.show_history_btn->click();

    QVERIFY(in_history.seen());
    QVERIFY(dialog.isNull());  // run modally and discarded
    // Read while the dialog was still open: the one favourite had gone from the panel already,
    // without waiting for the window to close.
    QCOMPARE(listed_after_star, 0);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].get(), store.history[1].get());
    // This is record "9", pushed straight into the store with nothing to announce it, so it can be
    // listed only if the panel reloads once the dialog is done.
    QCOMPARE(panel.favorites_list->count(), 1);
}

// Varies the key, the current row and the selection separately. Return or Enter opens the current
// row whether or not it is selected; with no current row, or with Space, nothing opens.
void TestFavoritesWidget::enter_opens_current_favorite_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("current");  // -1: no current item
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("opened");  // row of the record opened, -1: none

    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1 << true << 1;
    QTest::newRow("Enter on the keypad")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 0 << true << 0;
    QTest::newRow("current but not selected")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1 << false << 1;
    QTest::newRow("no current item")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers() << -1 << false << -1;
    QTest::newRow("another key") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 1 << true
                                 << -1;
}

void TestFavoritesWidget::enter_opens_current_favorite() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, current);
    QFETCH(bool, selected);
    QFETCH(int, opened);
    test_support::TempHome home;
    HistoryManager store;
    store.favorites = records(R"([{"id": "1", "module": "A"}, {"id": "2", "module": "B"}])");
    FavoritesWidget panel(&store, nullptr);
    // A freshly filled panel has no current item, so for -1 it is enough to leave the list as it
    // is.
    if (current >= 0) panel.favorites_list->setCurrentRow(current);
    if (!selected) panel.favorites_list->clearSelection();

    QList<Record> seen;
    connect(&panel, &FavoritesWidget::calculation_selected, this,
            [&](const Record& r) { seen << r; });
    // The event is delivered directly to the list, so the panel need not be shown or focused.
    QTest::keyClick(panel.favorites_list, Qt::Key(key), modifiers);

    if (opened < 0) {
        QVERIFY(seen.isEmpty());
    } else {
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].get(), store.favorites[size_t(opened)].get());
    }
}

// Without a mouse: Tab from the list through the three buttons in row
// order, arrows to a favourite, Return to open it, Space to press a button.
void TestFavoritesWidget::keyboard_alone_reaches_everything() {
    test_support::TempHome home;
    HistoryManager store;
    store.favorites = records(R"([{"id": "1", "module": "A"}, {"id": "2", "module": "B"}])");
    FakeMainWindow main;
    FavoritesWidget panel(&store, &main.window);
    main.window.resize(800, 400);
    main.window.show();
    // A widget reports focus only inside the active window, and the Tab presses below depend on
    // real focus.
    QApplication::setActiveWindow(&main.window);
    QVERIFY(QTest::qWaitForWindowActive(&main.window));
    panel.favorites_list->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(panel.favorites_list->hasFocus());

    QList<Record> seen;
    connect(&panel, &FavoritesWidget::calculation_selected, this,
            [&](const Record& r) { seen << r; });
    // Two presses end on row 1 whether or not taking focus has already made row 0 current, because
    // Down stops at the last of the two rows.
    QTest::keyClick(panel.favorites_list, Qt::Key_Down);
    QTest::keyClick(panel.favorites_list, Qt::Key_Down);
    QCOMPARE(panel.favorites_list->currentRow(), 1);
    QTest::keyClick(panel.favorites_list, Qt::Key_Return);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].get(), store.favorites[1].get());

    for (QPushButton* button : {panel.show_history_btn, panel.copy_btn, panel.delete_btn}) {
        // Sent to whichever widget holds the focus now, so each pass moves one step along the real
        // tab chain and a button out of order fails at its own step.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
    }
    // Space presses the focused button: "❌ Удалить" asks about the current one.
    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box, QMessageBox::No);
    // Row 1 stays current after the focus has left the list. Without a current item the button
    // would ask nothing and the box would never be seen.
    QTest::keyClick(panel.delete_btn, Qt::Key_Space);
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("Удалить расчёт из избранного?"));
}

void TestFavoritesWidget::tooltip_is_the_whole_line() {
    test_support::TempHome home;
    HistoryManager store;
    // Over 300 characters, far more than a panel 400 pixels wide can show on one line.
    const QString description = QStringLiteral("Москва → Владивосток, ") + QString(300, QChar('x'));
    store.favorites = records(R"([{"date": "d", "module": "М"}, {"module": "М2"}])");
    (*store.favorites[0])["description"] = description.toStdString();
    FavoritesWidget panel(&store, nullptr);
    panel.resize(400, 300);

    const QStringList expected{QStringLiteral("⭐ [d] М: ") + description,
                               QStringLiteral("⭐ [нет даты] М2: ")};
    // Goes through the model, where the view itself looks up tooltips, and requires both roles to
    // give the same uncut text.
    QAbstractItemModel* model = panel.favorites_list->model();
    for (int row = 0; row < expected.size(); ++row) {
        const QModelIndex index = model->index(row, 0);
        QCOMPARE(model->data(index, Qt::ToolTipRole).toString(), expected[row]);
        QCOMPARE(model->data(index, Qt::DisplayRole).toString(), expected[row]);
    }
}

// The panel's own rules frame the focused list and button in blue.
void TestFavoritesWidget::focus_is_framed() {
    test_support::TempHome home;
    HistoryManager store;
    FakeMainWindow main;
    FavoritesWidget panel(&store, &main.window);
    main.window.resize(800, 400);
    main.window.show();
    QApplication::setActiveWindow(&main.window);
    QVERIFY(QTest::qWaitForWindowActive(&main.window));

    const QColor blue(0x19, 0x76, 0xD2);
    // Samples the leftmost pixel at mid-height, away from the corners. geometry() is relative to
    // the parent, so these coordinates fit the panel's image only while the widget is a direct
    // child of the panel and one logical pixel is one image pixel.
    auto left_edge = [&](QWidget* widget) {
        const QRect r = widget->geometry();
        return panel.grab().toImage().pixelColor(r.left(), r.center().y());
    };
    // The element type is spelled out because a list pointer and a button pointer have no common
    // type to deduce.
    for (QWidget* widget : std::initializer_list<QWidget*>{panel.favorites_list, panel.copy_btn}) {
        // Takes the focus off the widget first; the check that its edge is not blue then proves
        // that the frame comes with focus and is not there permanently.
        panel.setFocus();
        QApplication::processEvents();
        QVERIFY2(left_edge(widget) != blue, qPrintable(widget->metaObject()->className()));
        widget->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(widget->hasFocus());
        QCOMPARE(left_edge(widget), blue);
    }
}

// Built under the window and moved into a column under other style sheets
// before anything is shown: the rows stand where a fresh layout of the
// shown list puts them, to the pixel.
void TestFavoritesWidget::moved_before_shown_lays_out_as_fresh() {
    test_support::TempHome home;
    HistoryManager store;
    // Enough rows to need scrolling, so the far ones lie well outside the viewport when positions
    // are compared.
    for (int i = 0; i < 300; ++i)
        store.favorites.push_back(tronvel::make_record(
            {{"date", "14.03.2026 15:30"},
             {"module", "🚛 Вельтран"},
             {"description", "Рейс №" + std::to_string(i) + ": Екатеринбург — Челябинск"},
             {"id", std::to_string(20260314100000LL + i)}}));
    FakeMainWindow main;
    main.window.setStyleSheet(QStringLiteral("QWidget { color: #1a2a3a; }"));
    FavoritesWidget panel(&store, &main.window);
    auto* column = new QWidget(&main.window);
    column->setStyleSheet(QStringLiteral("QLabel { font-size: 12px; }"));
    auto* layout = new QVBoxLayout(column);
    // addWidget() reparents the panel from the window to the column, which puts it under a second
    // style sheet after it was built under the first.
    layout->addWidget(&panel);
    // The column sits in the window without a layout, so it gets no size from it and has to be
    // resized by hand.
    main.window.resize(900, 500);
    column->resize(900, 500);
    main.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main.window));

    QListWidget* list = panel.favorites_list;
    // Samples the first two rows, a middle one and the last, plus the scroll range. Errors in row
    // height add up: one pixel too many per row would put row 299 off by 299 pixels.
    auto shape = [&] {
        QStringList out;
        for (int row : {0, 1, 150, 299})
            out << QStringLiteral("%1: %2,%3 %4x%5")
                       .arg(row)
                       .arg(list->visualItemRect(list->item(row)).x())
                       .arg(list->visualItemRect(list->item(row)).y())
                       .arg(list->visualItemRect(list->item(row)).width())
                       .arg(list->visualItemRect(list->item(row)).height());
        out << QStringLiteral("scroll %1").arg(list->verticalScrollBar()->maximum());
        return out;
    };
    const QStringList shown = shape();
    const QImage painted = panel.grab().toImage();
    // Rows of zero height would compare equal before and after, so this keeps the comparison below
    // from passing on an empty layout.
    QVERIFY(list->visualItemRect(list->item(1)).height() > 0);
    // Forces a complete new layout of the list now that it is shown. The positions and the picture
    // were taken before this call, so any difference means the first layout used stale
    // measurements.
    list->doItemsLayout();
    QCOMPARE(shown, shape());
    QCOMPARE(painted, panel.grab().toImage());
}

// Creates the QApplication that widgets need before any test runs. The moc output is included
// afterwards because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFavoritesWidget)
#include "test_favorites_widget.moc"
