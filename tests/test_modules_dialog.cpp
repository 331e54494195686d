// The modules dialog over a real manager and test plug-ins: the rows, and
// what checking and un-checking does to the menus and the count label.

#include <tronvel/module_sdk.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "fixtures/modules/module_test_support.h"
#include "module_host/module_manager.h"
#include "module_host/modules_dialog.h"
#include "module_host/plugin_loader.h"
#include "support/test_support.h"

using module_test::entry_texts;
using module_test::PluginFolder;
using module_test::TestHost;

namespace {

// Gives null when the row holds something other than a checkbox, such as the skipped line or a
// refused plug-in's label. The tests rely on that to tell module rows from message rows.
QCheckBox* box_at(const ModulesDialog& dialog, int row) {
    return qobject_cast<QCheckBox*>(
        dialog.modules_list->itemWidget(dialog.modules_list->item(row)));
}

// Rows are matched by the exact text, emoji included, and the first match wins. After a refresh
// the tests call this again instead of keeping the old pointer, since the rows may hold new
// widgets by then.
QCheckBox* box_named(const ModulesDialog& dialog, const QString& name) {
    for (int row = 0; row < dialog.modules_list->count(); ++row)
        if (QCheckBox* box = box_at(dialog, row); box && box->text() == name) return box;
    return nullptr;
}

// The dialog ties a row to its module through the box's dynamic property "module". A box without
// that property gives null.
QObject* module_of(const QCheckBox* box) {
    return box->property("module").value<QObject*>();
}

// A host with a manager over calc, game and nocategory.
struct Setup {
    // Each entry reads "folder name=fixture": "calc=mixed/calc" puts the fixture mixed/calc into
    // the plug-in folder as calc. The order matters to tests that pick modules by position.
    Setup(const QStringList& entries = {"calc=mixed/calc", "game=mixed/game",
                                        "nocategory=mixed/nocategory"}) {
        for (const QString& entry : entries) {
            const QStringList parts = entry.split(QLatin1Char('='));
            // A failed copy is remembered in ok, because a QVERIFY here would leave only the
            // constructor and let the test run on. Every test that adds plug-ins checks ok before
            // it goes further. After the first failure the && stops further copying.
            ok = ok && folder.add(parts[0], parts[1]);
        }
        // The folder has to be filled before the manager is built: tests read available_modules
        // right after Setup and make no scan call of their own.
        manager = new ModuleManager(&host, folder.path());
        host.set_manager(manager);
    }
    // Members are destroyed in reverse order, so the folder with the plug-in files outlives the
    // host.
    PluginFolder folder;
    TestHost host;
    ModuleManager* manager = nullptr;
    bool ok = true;
};

// These must equal the fixtures' display_name to the letter, since box_named and the menu checks
// compare whole strings.
const QString CALC = QStringLiteral("🧮 Счётчик");
const QString GAME = QStringLiteral("🎮 Забава");
const QString PLAIN = QStringLiteral("📐 Без категории");

}  // namespace

// Every test builds its own host, manager and dialog, so no activation leaks from one to the next.
// A test acts on the dialog's boxes and buttons, then reads the result from the manager's modules
// list, the two menus, the host's count label and the counters the fixtures keep as properties.
class TestModulesDialog : public QObject {
    Q_OBJECT

private slots:
    void rows_follow_discovered_and_active();
    void empty_discovered_list();
    void toggling_moves_entries_data();
    void toggling_moves_entries();
    void reactivation_appends_and_installs_again();
    void refresh_rebinds_rows_to_new_instances();
    void row_of_a_deleted_instance_does_nothing();
    void skipped_plugin_is_named_and_retried();
    void metadata_and_refusals_are_shown();
    void screenshot();
};

void TestModulesDialog::rows_follow_discovered_and_active() {
    Setup s;
    QVERIFY(s.ok);
    QObject* game = s.manager->available_modules.value(1);
    // Registered before the dialog exists, so that row 0 must come up checked from the manager's
    // state and not from a click.
    s.manager->register_module(s.manager->available_modules.value(0));

    ModulesDialog dialog(&s.host);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("🧩 Управление модулями"));
    QCOMPARE(dialog.size(), QSize(600, 500));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.modules_list->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(dialog.refresh_btn->text(), QStringLiteral("🔄 Обновить список"));
    QCOMPARE(dialog.close_btn->text(), QStringLiteral("Закрыть"));
    QVERIFY(!dialog.skipped_label);

    QCOMPARE(dialog.modules_list->count(), s.manager->available_modules.size());
    for (int row = 0; row < dialog.modules_list->count(); ++row) {
        QObject* module = s.manager->available_modules[row];
        QCheckBox* box = box_at(dialog, row);
        QVERIFY(box);
        QCOMPARE(module_of(box), module);
        QCOMPARE(box->text(), module->property("display_name").toString());
        QCOMPARE(box->isChecked(), row == 0);
        QCOMPARE(dialog.modules_list->item(row)->sizeHint().height(), 55);
    }
    QCOMPARE(box_named(dialog, CALC)->toolTip(), QStringLiteral("Считает всё"));
    QCOMPARE(box_named(dialog, PLAIN)->toolTip(), QString());
    // Filling the list toggled nothing.
    QCOMPARE(s.manager->modules.size(), 1);
    // Setting the initial check marks must not run the toggle handler; otherwise opening the
    // dialog would install modules or change the active list.
    QCOMPARE(game->property("install_count").toInt(), 0);

    // Closing accepts the dialog and changes nothing.
    dialog.show();
    // The dialog was opened with show(), not exec(), and click() runs its handlers at once, so the
    // result can be read on the next line without an event loop.
    dialog.close_btn->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(s.manager->modules.size(), 1);
}

void TestModulesDialog::empty_discovered_list() {
    // The explicit empty list is needed because Setup's default argument would add three plug-ins.
    // No entries means no rows, and no placeholder row either.
    Setup s(QStringList{});
    ModulesDialog dialog(&s.host);
    QCOMPARE(dialog.modules_list->count(), 0);
}

void TestModulesDialog::toggling_moves_entries_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("games");
    QTest::newRow("calculator") << CALC << false;
    QTest::newRow("game") << GAME << true;
    // A module that names no menu category goes to the calculators' menu, hence false.
    QTest::newRow("no menu_category") << PLAIN << false;
}

void TestModulesDialog::toggling_moves_entries() {
    QFETCH(QString, name);
    QFETCH(bool, games);
    Setup s;
    QVERIFY(s.ok);
    ModulesDialog dialog(&s.host);
    QMenu* target = games ? s.manager->games_menu : s.manager->calc_menu;
    QMenu* other = games ? s.manager->calc_menu : s.manager->games_menu;
    QCheckBox* box = box_named(dialog, name);
    QVERIFY(box);

    box->setChecked(true);
    QCOMPARE(entry_texts(target), QStringList{name});
    // Checking the other menu too catches an entry added to both.
    QVERIFY(other->actions().isEmpty());
    QCOMPARE(s.manager->modules, QList<QObject*>{module_of(box)});
    // The label uses one noun form for every count tested here (0, 1 and 2), so "1 модулей" is the
    // expected text.
    QCOMPARE(s.host.modules_label->text(), QStringLiteral("1 модулей загружено"));

    box->setChecked(false);
    QVERIFY(target->actions().isEmpty());
    QVERIFY(s.manager->modules.isEmpty());
    QCOMPARE(s.host.modules_label->text(), QStringLiteral("0 модулей загружено"));
}

void TestModulesDialog::reactivation_appends_and_installs_again() {
    Setup s;
    QVERIFY(s.ok);
    ModulesDialog dialog(&s.host);
    QCheckBox* calc = box_named(dialog, CALC);
    QCheckBox* plain = box_named(dialog, PLAIN);
    QVERIFY(calc && plain);

    // The active list goes [calc], [calc, plain], [plain], then [plain, calc]: a module that is
    // switched off loses its place and comes back at the end.
    calc->setChecked(true);
    plain->setChecked(true);
    QCOMPARE(s.host.modules_label->text(), QStringLiteral("2 модулей загружено"));
    calc->setChecked(false);
    QCOMPARE(s.host.modules_label->text(), QStringLiteral("1 модулей загружено"));
    calc->setChecked(true);
    // Menu order follows activation order.
    QCOMPARE(entry_texts(s.manager->calc_menu), (QStringList{PLAIN, CALC}));
    QCOMPARE(s.manager->modules, (QList<QObject*>{module_of(plain), module_of(calc)}));
    // Install runs on every activation, and the count of 2 also shows that the row kept the same
    // instance throughout.
    QCOMPARE(module_of(calc)->property("install_count").toInt(), 2);
    QCOMPARE(s.host.modules_label->text(), QStringLiteral("2 модулей загружено"));

    // The re-created entry still runs the module.
    s.manager->calc_menu->actions().last()->trigger();
    // One trigger must give one run; a connection left over from the first activation would make
    // it 2.
    QCOMPARE(module_of(calc)->property("run_count").toInt(), 1);
}

// The row outlives an instance that module code deleted while the dialog
// was open; ticking it must not reach the dead object.
void TestModulesDialog::row_of_a_deleted_instance_does_nothing() {
    Setup s;
    QVERIFY(s.ok);
    ModulesDialog dialog(&s.host);
    QCheckBox* calc = box_named(dialog, CALC);
    QVERIFY(calc);
    // Only the module object goes; its row and checkbox stay in the dialog, which is the state
    // under test.
    delete module_of(calc);

    calc->setChecked(true);
    QVERIFY(s.manager->modules.isEmpty());
    QVERIFY(s.manager->calc_menu->actions().isEmpty());
    QCOMPARE(s.host.modules_label->text(), QStringLiteral("0 модулей загружено"));
    // The dead row must not stop the others, so a live module is activated after it.
    box_named(dialog, GAME)->setChecked(true);
    QCOMPARE(entry_texts(s.manager->games_menu), QStringList{GAME});
}

void TestModulesDialog::refresh_rebinds_rows_to_new_instances() {
    Setup s;
    QVERIFY(s.ok);
    ModulesDialog dialog(&s.host);
    box_named(dialog, GAME)->setChecked(true);
    // Kept to compare with the instance the row gets after the refresh.
    QObject* registered = s.manager->modules.value(0);
    QVERIFY(registered);

    dialog.refresh_btn->click();
    QCOMPARE(dialog.modules_list->count(), 3);
    QCheckBox* game = box_named(dialog, GAME);
    QVERIFY(game);
    // The new row is checked although it is bound to another object, so a module's active state
    // has to be recognised by something other than its pointer.
    QVERIFY(game->isChecked());
    QVERIFY(!box_named(dialog, CALC)->isChecked());
    QObject* fresh = module_of(game);
    QVERIFY(fresh != registered);
    QVERIFY(s.manager->available_modules.contains(fresh));
    // The refresh neither swaps the active instance for the fresh one nor adds a second: the list
    // still holds only the object registered earlier.
    QCOMPARE(s.manager->modules, QList<QObject*>{registered});

    // Un-checking removes the instance registered before the refresh.
    game->setChecked(false);
    QVERIFY(s.manager->modules.isEmpty());
    QVERIFY(s.manager->games_menu->actions().isEmpty());
    QCOMPARE(s.host.modules_label->text(), QStringLiteral("0 модулей загружено"));

    // A refresh with the folder gone keeps the rows.
    QVERIFY(module_test::remove_plugin_folder(s.folder.path()));
    dialog.refresh_btn->click();
    QCOMPARE(dialog.modules_list->count(), 3);
    // The same pointer as before shows that the failed rescan left the loaded instances in place.
    QCOMPARE(module_of(box_named(dialog, GAME)), fresh);
}

// A plug-in that crashed the program at the last start: the dialog says so
// and how to retry, and its refresh loads it again.
void TestModulesDialog::skipped_plugin_is_named_and_retried() {
    PluginFolder folder;
    QVERIFY(folder.add("calc", "mixed/calc") && folder.add("crashed", "mixed/game"));
    QTemporaryDir root;
    TestHost host;
    // Set before either manager is built, so that both work with the same temporary root.
    host.setProperty("script_dir", QDir::toNativeSeparators(root.path()));
    {
        // The inner block ends this manager's life before the next one is built, as a program run
        // that ended would. The marker it leaves for "crashed" is what the second manager finds.
        ModuleManager earlier(&host, folder.path());
        QVERIFY(module_test::leave_load_marker(earlier, folder.plugin_path("crashed")));
    }
    auto* manager = new ModuleManager(&host, folder.path());
    host.set_manager(manager);
    ModulesDialog dialog(&host);
    // The line first, then the one row of the plug-in that loaded.
    QCOMPARE(dialog.modules_list->count(), 2);
    QVERIFY(dialog.skipped_label);
    QCOMPARE(dialog.modules_list->itemWidget(dialog.modules_list->item(0)), dialog.skipped_label);
    QVERIFY(box_at(dialog, 1));
    const QString text = dialog.skipped_label->text();
    QVERIFY2(text.contains(QStringLiteral("«crashed»")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("пропущен")));
    QVERIFY(text.contains(QStringLiteral("🔄 Обновить список")));
    QCOMPARE(dialog.skipped_label->toolTip(), folder.plugin_path("crashed"));
    const QString out = qEnvironmentVariable("TRONVEL_SCREENSHOT_DIR");
    if (!out.isEmpty()) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(
            dialog.grab().save(QDir(out).filePath(QStringLiteral("modules_dialog_skipped.png"))));
    }

    dialog.refresh_btn->click();
    QVERIFY(!dialog.skipped_label);
    // The count is 2 before and after: first the message and one module, now two modules. Only the
    // checks on the box types and on the name tell the two states apart.
    QCOMPARE(dialog.modules_list->count(), 2);
    QVERIFY(box_at(dialog, 0) && box_at(dialog, 1));
    QVERIFY(box_named(dialog, GAME));
}

// Each module's version, author and folder on its row; each refused plug-in
// on a row of its own with its folder and the reason.
void TestModulesDialog::metadata_and_refusals_are_shown() {
    // Two plug-ins load and two are refused, one for the SDK it needs and one because its
    // constructor throws. Loaded modules take rows 0 and 1, refusals the rows after them.
    Setup s({"calc=mixed/calc", "passport=pool/with_metadata", "newer=pool/newer_sdk",
             "bad=mixed/ctor_throws"});
    QVERIFY(s.ok);
    ModulesDialog dialog(&s.host);
    QCOMPARE(dialog.modules_list->count(), 4);
    QVERIFY(box_at(dialog, 0) && box_at(dialog, 1));
    QCOMPARE(dialog.problem_labels.size(), 2);
    for (int row = 2; row < 4; ++row)
        QVERIFY(dialog.problem_labels.contains(qobject_cast<QLabel*>(
            dialog.modules_list->itemWidget(dialog.modules_list->item(row)))));

    QCheckBox* passport = box_named(dialog, QStringLiteral("🏷️ С паспортом"));
    QVERIFY(passport);
    auto* facts = passport->findChild<QLabel*>(QStringLiteral("module_facts"));
    QVERIFY(facts);
    QCOMPARE(facts->text(), QStringLiteral("2.1.0 · Иван Петров · папка программы"));
    QVERIFY(facts->toolTip().contains(QStringLiteral("Лицензия: MIT")));
    QVERIFY(facts->toolTip().contains(QStringLiteral("SDK: ") + TRONVEL_SDK_VERSION));
    QVERIFY(facts->toolTip().contains(s.folder.plugin_path("passport")));
    // Without metadata only the folder remains, with no empty fields or stray separators before
    // it.
    QCOMPARE(box_named(dialog, CALC)->findChild<QLabel*>(QStringLiteral("module_facts"))->text(),
             QStringLiteral("папка программы"));

    QStringList texts;
    for (QLabel* label : dialog.problem_labels) texts << label->text();
    // Sorting frees the checks from the order of the refusals. Both texts start with "⛔ «", so
    // "bad" comes before "newer".
    texts.sort();
    QVERIFY2(texts[0].startsWith(QStringLiteral("⛔ «bad» (папка программы): ")) &&
                 texts[0].contains(QStringLiteral("сбой конструктора")),
             qPrintable(texts[0]));
    QVERIFY2(texts[1].startsWith(QStringLiteral("⛔ «newer» (папка программы): ")) &&
                 texts[1].contains(QStringLiteral("SDK 0.99")),
             qPrintable(texts[1]));
    const QString out = qEnvironmentVariable("TRONVEL_SCREENSHOT_DIR");
    if (!out.isEmpty()) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(
            dialog.grab().save(QDir(out).filePath(QStringLiteral("modules_dialog_refused.png"))));
    }
}

// Saves how the dialog looks when TRONVEL_SCREENSHOT_DIR is set; a visual
// check, not an assertion on pixels.
void TestModulesDialog::screenshot() {
    const QString out = qEnvironmentVariable("TRONVEL_SCREENSHOT_DIR");
    // A skip is reported as such, so a run without the variable does not look as if the picture
    // had been made.
    if (out.isEmpty()) QSKIP("TRONVEL_SCREENSHOT_DIR not set");
    Setup s({"calc=mixed/calc", "game=mixed/game", "nocategory=mixed/nocategory",
             "othercategory=mixed/othercategory", "veltran=known/veltran",
             "flotisa=known/flotisa"});
    QVERIFY(s.ok);
    s.host.resize(900, 700);
    s.host.show();
    ModulesDialog dialog(&s.host);
    // Two boxes are checked so that the picture shows both checked and unchecked rows.
    box_named(dialog, GAME)->setChecked(true);
    box_named(dialog, QStringLiteral("🚛 Вельтран"))->setChecked(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.grab().save(QDir(out).filePath(QStringLiteral("modules_dialog.png"))));
}

QTEST_MAIN(TestModulesDialog)
#include "test_modules_dialog.moc"
