// The module manager over real test plug-ins: discovery, containment of
// broken plug-ins, registration into the menus, and the count label.

#include <tronvel/module_sdk.h>

#include <QAction>
#include <QLibrary>
#include <QLineEdit>
#include <QMenuBar>
#include <QPluginLoader>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "base/user_folders.h"
#include "fixtures/modules/module_test_support.h"
#include "module_host/module_contract.h"
#include "module_host/module_manager.h"
#include "module_host/plugin_loader.h"
#include "shell/main_window.h"
#include "support/test_support.h"

using module_test::PluginFolder;
using module_test::TestHost;
using test_support::LogCapture;

namespace {

// Every expected log line is one of these prefixes plus the text. They also select lines by level,
// since filter(ERROR) keeps the lines that contain the prefix.
const QString INFO = QStringLiteral("module_manager - INFO - ");
const QString WARNING = QStringLiteral("module_manager - WARNING - ");
const QString ERROR = QStringLiteral("module_manager - ERROR - ");

// Through the contract, as the shell reads them: some getters throw.
QStringList names_of(const QList<QObject*>& modules) {
    QStringList out;
    for (const QObject* m : modules) out << tronvel::contract::display_name(m);
    return out;
}

// Returns the first instance whose name, read through the contract, is equal to the given one, or
// null when none is. The emoji is part of the name, so a search without it finds nothing.
QObject* by_name(const QList<QObject*>& modules, const QString& name) {
    for (QObject* m : modules)
        if (tronvel::contract::display_name(m) == name) return m;
    return nullptr;
}

// Entries of the folder layout: "folder=set/source" copies a plug-in,
// "file:name" makes a plain file, "dir:name" an empty folder.
void fill(PluginFolder& folder, const QStringList& entries) {
    // QVERIFY in here returns only from this helper: a copy that fails is recorded as a test
    // failure, while the calling test goes on to its next line.
    for (const QString& entry : entries) {
        if (entry.startsWith(QLatin1String("file:"))) {
            QVERIFY(folder.add_file(entry.mid(5)));
        } else if (entry.startsWith(QLatin1String("dir:"))) {
            QVERIFY(folder.add_dir(entry.mid(4)));
        } else {
            // "bad=mixed/foreign_qt" gives parts[0] = "bad", the folder to create, and parts[1] =
            // "mixed/foreign_qt", the plug-in to copy into it.
            const QStringList parts = entry.split(QLatin1Char('='));
            QVERIFY2(folder.add(parts[0], parts[1]), qPrintable(entry));
        }
    }
}

// Display names of the copied fixtures, by folder.
const QHash<QString, QString>& fixture_names() {
    // A folder that a scan row expects in the discovered list needs an entry here, because value()
    // answers an unknown key with an empty string, which would then be taken for the module's
    // name. dup_a and dup_b share one name on purpose.
    static const QHash<QString, QString> names = {
        {QStringLiteral("calc"), QStringLiteral("🧮 Счётчик")},
        {QStringLiteral("game"), QStringLiteral("🎮 Забава")},
        {QStringLiteral("nocategory"), QStringLiteral("📐 Без категории")},
        {QStringLiteral("othercategory"), QStringLiteral("🔧 Инструмент")},
        {QStringLiteral("dup_a"), QStringLiteral("🔁 Дубль")},
        {QStringLiteral("dup_b"), QStringLiteral("🔁 Дубль")},
        {QStringLiteral("later"), QStringLiteral("🎭 Переменчивый")},
    };
    return names;
}

// A history store that keeps what it is given, numbered.
class FakeStore : public QObject, public tronvel::HistoryStore {
    Q_OBJECT
    Q_INTERFACES(tronvel::HistoryStore)

public:
    // The id is written through the pointer into the record the caller passed, not into a copy.
    // The first record gets "1", the next "2"; each goes to the front, so history[0] is the
    // newest.
    void add_to_history(const tronvel::Record& calculation) override {
        (*calculation)["id"] = std::to_string(history.size() + 1);
        history.insert(history.begin(), calculation);
    }
    bool add_to_favorites(const tronvel::Record& calculation) override {
        favorites.insert(favorites.begin(), calculation);
        return true;
    }
    const tronvel::RecordList& get_all_history() const override { return history; }
    const tronvel::RecordList& get_favorites() const override { return favorites; }
    tronvel::RecordList history;
    tronvel::RecordList favorites;
};

// Hidden files count too, so a file with a leading dot cannot go unnoticed. A folder that does not
// exist gives an empty list, just like an empty one.
QStringList files_in(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

}  // namespace

// A test fills a plug-in folder, makes a host and then constructs a ModuleManager, whose
// constructor already runs the first scan. A log capture meant to see that scan must therefore
// exist before the manager. Locals are destroyed in reverse order, so a manager declared after its
// host and folder goes before them.
class TestModuleManager : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init() before each test and each data row. The property sits on the application
    // object, which lives through the whole run, so without clearing it one test's value would
    // reach the next.
    void init() { qApp->setProperty("fixture_log", QVariant()); }

    void scan_discovers_and_logs_data();
    void scan_discovers_and_logs();
    void menu_category_and_registration_data();
    void menu_category_and_registration();
    void duplicate_registration_is_refused();
    void label_counts_active_modules();
    void deleted_instance_is_forgotten_data();
    void deleted_instance_is_forgotten();
    void rescan_keeps_registered_instances();
    void missing_folder_at_rescan();
    void construction_creates_folder_and_menus_data();
    void construction_creates_folder_and_menus();
    void module_exceptions_are_contained();
    void unresolved_symbol_is_refused_at_load();
    void getters_are_asked_only_at_load();
    void crashed_plugin_is_skipped_at_start_only_data();
    void crashed_plugin_is_skipped_at_start_only();
    void marker_of_a_removed_plugin_is_dropped();
    void crash_at_construction_is_skipped_at_next_start_data();
    void crash_at_construction_is_skipped_at_next_start();
    void main_window_as_host();
    void example_module_saves_through_the_host();
    void metadata_is_read_before_any_module_code();
    void sdk_versions_data();
    void sdk_versions();
    void user_folders_data();
    void user_folders();
    void folders_in_order_first_name_wins();
    void relative_folder_loads_what_it_found();
    void program_finds_user_and_environment_folders();
};

void TestModuleManager::scan_discovers_and_logs_data() {
    QTest::addColumn<QStringList>("entries");
    // Folders of the plug-ins expected in the discovered list.
    QTest::addColumn<QStringList>("discovered");
    // Lines besides "Путь к модулям", the additions and the total; {name}
    // is the plug-in file of the folder `name`, as the log names it.
    QTest::addColumn<QStringList>("other_lines");

    // Ends just before the file name. The rows append a placeholder such as {bad}, because the
    // real path is known only once the test has made its folder.
    const QString refused = ERROR + QStringLiteral("Не удалось загрузить спецификацию для ");
    QTest::newRow("well-behaved modules")
        << QStringList{"calc=mixed/calc", "game=mixed/game", "nocategory=mixed/nocategory",
                       "othercategory=mixed/othercategory"}
        << QStringList{"calc", "game", "nocategory", "othercategory"} << QStringList{};
    // Both namesakes are given as expected, since the row cannot know which folder the listing
    // puts first. The test itself drops the later one and builds the warning about it.
    QTest::newRow("namesakes: the first listed wins, the other is named in a warning")
        << QStringList{"dup_a=mixed/dup_a", "dup_b=mixed/dup_b", "calc=mixed/calc"}
        << QStringList{"dup_a", "dup_b", "calc"} << QStringList{};
    // None of these extras may leave a log line, not even a loading one. Only a subfolder that
    // holds a file with the plug-in's name is tried, so a module.so lying directly in the modules
    // folder is passed over as well.
    QTest::newRow("plain file, folder without plug-in, wrong file name")
        << QStringList{"calc=mixed/calc",
                       "file:notes.txt",
                       "dir:no_plugin",
                       "dir:wrong_name",
                       "file:wrong_name/module.txt",
                       "file:module.so"}
        << QStringList{"calc"} << QStringList{};
    QTest::newRow("text file named like a plug-in")
        << QStringList{"calc=mixed/calc", "bad=mixed/not_a_library"} << QStringList{"calc"}
        << QStringList{refused + "{bad}"};
    QTest::newRow("library without plug-in metadata")
        << QStringList{"calc=mixed/calc", "bad=mixed/not_a_plugin"} << QStringList{"calc"}
        << QStringList{refused + "{bad}"};
    QTest::newRow("plug-in built against another Qt")
        << QStringList{"calc=mixed/calc", "bad=mixed/foreign_qt"} << QStringList{"calc"}
        << QStringList{refused + "{bad}"};
    QTest::newRow("plug-in of another interface")
        << QStringList{"calc=mixed/calc", "bad=mixed/other_iid"} << QStringList{"calc"}
        << QStringList{refused + "{bad}"};
    QTest::newRow("no module class")
        << QStringList{"calc=mixed/calc", "bad=mixed/no_module_class"} << QStringList{"calc"}
        << QStringList{WARNING + "В модуле {bad} не найден класс с display_name"};
    QTest::newRow("constructor throws")
        << QStringList{"calc=mixed/calc", "bad=mixed/ctor_throws"} << QStringList{"calc"}
        << QStringList{ERROR + "Ошибка загрузки модуля {bad}: сбой конструктора"};
    QTest::newRow("display_name getter throws")
        << QStringList{"calc=mixed/calc", "bad=mixed/name_throws"} << QStringList{"calc"}
        << QStringList{ERROR + "Ошибка загрузки модуля {bad}: сбой display_name"};
    QTest::newRow("description getter throws")
        << QStringList{"calc=mixed/calc", "bad=mixed/description_throws"} << QStringList{"calc"}
        << QStringList{ERROR + "Ошибка загрузки модуля {bad}: сбой description"};
    // The first answer is read during loading and kept, so the later failure does not keep the
    // module out of the list.
    QTest::newRow("display_name throws only after its first answer")
        << QStringList{"calc=mixed/calc", "later=mixed/name_throws_later"}
        << QStringList{"calc", "later"} << QStringList{};
    // One bad plug-in must not end the scan: six fail here, and game is still listed.
    QTest::newRow("every failure at once")
        << QStringList{"a=mixed/not_a_library",   "b=mixed/not_a_plugin", "c=mixed/foreign_qt",
                       "d=mixed/no_module_class", "e=mixed/ctor_throws",  "f=mixed/name_throws",
                       "game=mixed/game"}
        << QStringList{"game"}
        << QStringList{refused + "{a}",
                       refused + "{b}",
                       refused + "{c}",
                       WARNING + "В модуле {d} не найден класс с display_name",
                       ERROR + "Ошибка загрузки модуля {e}: сбой конструктора",
                       ERROR + "Ошибка загрузки модуля {f}: сбой display_name"};
    QTest::newRow("empty folder") << QStringList{} << QStringList{} << QStringList{};
}

// Builds the expected log from the row and compares it in parts: the first and the last line, the
// loading lines, the additions in discovery order, and the failures in any order. The folder order
// is asked from the folder itself, so the test does not depend on how entries happen to be listed.
void TestModuleManager::scan_discovers_and_logs() {
    QFETCH(QStringList, entries);
    QFETCH(QStringList, discovered);
    QFETCH(QStringList, other_lines);

    PluginFolder folder;
    fill(folder, entries);
    const QString root = QDir::toNativeSeparators(folder.path());

    // Expected order: the listing's own, namesakes after the first dropped.
    QStringList expected_folders;
    // Applies the rule under test to the real listing: the first folder with a given name wins. If
    // dup_b is listed before dup_a, then dup_b is expected and dup_a is skipped.
    QSet<QString> seen_names;
    for (const QString& sub : folder.listing()) {
        if (!discovered.contains(sub)) continue;
        const QString name = fixture_names().value(sub);
        if (seen_names.contains(name)) continue;
        seen_names.insert(name);
        expected_folders << sub;
    }
    QStringList expected_names;
    for (const QString& sub : expected_folders) expected_names << fixture_names().value(sub);

    TestHost host;
    LogCapture log;
    ModuleManager manager(&host, folder.path());

    QCOMPARE(names_of(manager.available_modules), expected_names);
    // Discovery activates nothing; modules gets an entry only through register_module().
    QVERIFY(manager.modules.isEmpty());
    // Namesakes: the instance kept is the one from the folder listed first.
    if (QObject* dup = by_name(manager.available_modules, QStringLiteral("🔁 Дубль"))) {
        // The instance carries the suffix of its own folder, so "dup_" plus the tag gives that
        // folder's name. Just one namesake is left among the expected folders, and value(0) picks
        // it.
        QCOMPARE(QStringLiteral("dup_") + dup->property("fixture_tag").toString(),
                 expected_folders.filter(QStringLiteral("dup_")).value(0));
    }

    QStringList expected;
    expected << INFO + QStringLiteral("Путь к модулям: ") + root;
    QStringList middle;
    // Static, so the pattern is built once for all rows. From {bad} it captures "bad", which
    // plugin_path() turns into the path that appears in the log.
    static const QRegularExpression plugin_of(QStringLiteral("\\{(\\w+)\\}"));
    for (QString line : other_lines) {
        const QRegularExpressionMatch m = plugin_of.match(line);
        if (m.hasMatch()) line.replace(m.captured(0), folder.plugin_path(m.captured(1)));
        middle << line;
    }
    const QStringList namesakes = folder.listing().filter(QStringLiteral("dup_"));
    // The warning first names the plug-in left out, the second in the listing, and then the one
    // that already holds the name.
    if (namesakes.size() == 2)
        middle << WARNING + "Модуль " + folder.plugin_path(namesakes[1]) +
                      " не добавлен: имя «🔁 Дубль» уже у модуля " +
                      folder.plugin_path(namesakes[0]);
    QStringList additions;
    for (const QString& name : expected_names)
        additions << INFO + QStringLiteral("Модуль добавлен в список: ") + name;

    const QStringList actual = log.messages();
    // The path line and the total are there even for an empty folder, and first(), last() and
    // mid() below rely on these two.
    QVERIFY2(actual.size() >= 2, qPrintable(actual.join('\n')));
    QCOMPARE(actual.first(), expected.first());
    QCOMPARE(actual.last(), INFO + QStringLiteral("Всего доступных модулей: ") +
                                QString::number(expected_names.size()));
    // One line before each load, naming the plug-in file, whatever follows.
    const QString loading = INFO + QStringLiteral("Загрузка модуля: ");
    QStringList loads = actual.filter(loading);
    QStringList expected_loads;
    for (const QString& entry : entries) {
        // Only entries with "=" put a plug-in file in place, so only they get a loading line.
        // section() takes the part before the sign: "bad=mixed/other_iid" gives "bad".
        if (entry.contains(QLatin1Char('=')))
            expected_loads << loading + folder.plugin_path(entry.section(QLatin1Char('='), 0, 0));
    }
    // Sorting both sides leaves the order out of this check: it proves that each plug-in was
    // tried, and tried once.
    loads.sort();
    expected_loads.sort();
    QCOMPARE(loads, expected_loads);
    // Nothing may come between the path line and the first loading line.
    if (!loads.isEmpty()) QVERIFY(actual.at(1).startsWith(loading));
    // Additions in discovery order; failures wherever the listing put them.
    QStringList body = actual.mid(1, actual.size() - 2);
    // With the first line, the total and the loading lines gone, body holds additions and
    // failures. A line the row did not foresee stays in it, ends up among the failures and breaks
    // the comparison with middle.
    for (const QString& line : loads) body.removeOne(line);
    QCOMPARE(body.filter(QStringLiteral("Модуль добавлен в список: ")), additions);
    QStringList failures = body;
    for (const QString& a : additions) failures.removeOne(a);
    failures.sort();
    middle.sort();
    QCOMPARE(failures, middle);
    QCOMPARE(host.modules_label->text(), QStringLiteral("0 модулей загружено"));

    // Each failure is kept for the modules dialog, with its folder.
    QCOMPARE(manager.problems.size(), middle.size());
    for (const ModuleManager::Problem& problem : manager.problems) {
        QCOMPARE(problem.origin, QStringLiteral("папка программы"));
        // Exactly one expected failure line must mention the file, which ties the list of problems
        // to the log. The warning about namesakes contains two paths but is still one line.
        QVERIFY2(middle.filter(problem.file).size() == 1, qPrintable(problem.file));
        QVERIFY(!problem.reason.isEmpty());
    }
}

void TestModuleManager::menu_category_and_registration_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("games");
    QTest::addColumn<QString>("tooltip");  // empty: no description

    QTest::newRow("calculator") << "mixed/calc"
                                << "🧮 Счётчик"
                                << "calculators" << false << "Считает всё";
    QTest::newRow("game") << "mixed/game"
                          << "🎮 Забава"
                          << "games" << true << "Игра";
    // A module that gives no category is still expected to report "calculators" through the
    // property.
    QTest::newRow("no menu_category") << "mixed/nocategory"
                                      << "📐 Без категории"
                                      << "calculators" << false << "";
    // Only "games" leads to the games menu. The category stays "tools" as the module gave it, yet
    // the entry goes among the calculators.
    QTest::newRow("another category") << "mixed/othercategory"
                                      << "🔧 Инструмент"
                                      << "tools" << false << "";
}

void TestModuleManager::menu_category_and_registration() {
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(bool, games);
    QFETCH(QString, tooltip);

    PluginFolder folder;
    QVERIFY(folder.add(QStringLiteral("m"), source));
    TestHost host;
    ModuleManager manager(&host, folder.path());
    QCOMPARE(manager.available_modules.size(), 1);
    QObject* module = manager.available_modules.first();
    QCOMPARE(module->property("menu_category").toString(), category);

    LogCapture log;
    manager.register_module(module);

    // The second menu is checked as well, because an entry added to both menus would satisfy a
    // look at the target alone.
    QMenu* target = games ? manager.games_menu : manager.calc_menu;
    QMenu* other = games ? manager.calc_menu : manager.games_menu;
    const QString title =
        games ? QStringLiteral("🎮 Игры") : QStringLiteral("🧮 Калькуляторы");
    QCOMPARE(log.messages(),
             (QStringList{INFO + "Модуль " + name + " будет добавлен в меню " +
                              (games ? "Игры" : "Калькуляторы"),
                          INFO + "Модуль активирован: " + name + " в меню " + title}));
    QCOMPARE(target->title(), title);
    QCOMPARE(module_test::entry_texts(target), QStringList{name});
    QVERIFY(other->actions().isEmpty());
    if (!tooltip.isEmpty()) QCOMPARE(target->actions().first()->toolTip(), tooltip);
    QCOMPARE(manager.modules, QList<QObject*>{module});
    // The fixture counts its own calls: installation ran once during registration, and run_count
    // below reaches 1 only through the triggered menu entry.
    QCOMPARE(module->property("install_count").toInt(), 1);
    QCOMPARE(host.modules_label->text(), QStringLiteral("1 модулей загружено"));

    target->actions().first()->trigger();
    QCOMPARE(module->property("run_count").toInt(), 1);
}

// Registration is guarded twice, first by the entries of the target menu and then by the list of
// active modules. The test reaches the first guard with the same instance and with a fresh one,
// then deletes the menu entry by hand so that the second guard has to answer.
void TestModuleManager::duplicate_registration_is_refused() {
    PluginFolder folder;
    QVERIFY(folder.add(QStringLiteral("calc"), QStringLiteral("mixed/calc")));
    TestHost host;
    ModuleManager manager(&host, folder.path());
    QObject* first = manager.available_modules.value(0);
    QVERIFY(first);
    const QString name = QStringLiteral("🧮 Счётчик");
    manager.register_module(first);

    // Twice the same: the menu test comes first.
    LogCapture log;
    manager.register_module(first);
    QCOMPARE(log.messages(),
             (QStringList{INFO + "Модуль " + name + " будет добавлен в меню Калькуляторы",
                          INFO + "Модуль " + name + " уже есть в меню"}));

    // A fresh instance of the same module, from a rescan: still the menu.
    manager.scan_modules();
    // The rescan constructs a new instance and lists it in place of the old one, while first stays
    // registered.
    QObject* second = manager.available_modules.value(0);
    QVERIFY(second && second != first);
    log.clear();
    manager.register_module(second);
    QCOMPARE(log.messages().last(), INFO + "Модуль " + name + " уже есть в меню");

    // Without the menu entry, the active list refuses.
    delete manager.calc_menu->actions().first();
    log.clear();
    manager.register_module(second);
    QCOMPARE(log.messages(),
             (QStringList{INFO + "Модуль " + name + " будет добавлен в меню Калькуляторы",
                          INFO + "Модуль " + name + " уже в списке активных"}));

    // The refused calls changed nothing: the deleted entry was not put back, the second instance
    // was never installed, and the count is still 1.
    QCOMPARE(manager.modules, QList<QObject*>{first});
    QVERIFY(manager.calc_menu->actions().isEmpty());
    QCOMPARE(first->property("install_count").toInt(), 1);
    QCOMPARE(second->property("install_count").toInt(), 0);
    QCOMPARE(host.modules_label->text(), QStringLiteral("1 модулей загружено"));
}

void TestModuleManager::label_counts_active_modules() {
    PluginFolder folder;
    fill(folder, {"calc=mixed/calc", "game=mixed/game", "nocategory=mixed/nocategory"});
    TestHost host;
    // A text of the test's own, so that the check after construction proves the manager wrote the
    // label and did not just find the right words there.
    host.modules_label->setText(QStringLiteral("прежний текст"));
    ModuleManager manager(&host, folder.path());
    QCOMPARE(manager.available_modules.size(), 3);
    QCOMPARE(host.modules_label->text(), QStringLiteral("0 модулей загружено"));

    manager.register_module(manager.available_modules[0]);
    QCOMPARE(host.modules_label->text(), QStringLiteral("1 модулей загружено"));
    manager.register_module(manager.available_modules[1]);
    QCOMPARE(host.modules_label->text(), QStringLiteral("2 модулей загружено"));

    // scan_modules() returns how many modules it found, here 3. The label counts the active ones,
    // so it stays at 2.
    QCOMPARE(manager.scan_modules(), 3);
    QCOMPARE(host.modules_label->text(), QStringLiteral("2 модулей загружено"));
}

void TestModuleManager::deleted_instance_is_forgotten_data() {
    QTest::addColumn<bool>("registered");
    QTest::newRow("active") << true;
    QTest::newRow("only discovered") << false;
}

// Module code may delete its own instance (deleteLater in run(), say): no
// list, menu entry or count may keep it.
void TestModuleManager::deleted_instance_is_forgotten() {
    QFETCH(bool, registered);
    PluginFolder folder;
    fill(folder, {"calc=mixed/calc", "game=mixed/game"});
    TestHost host;
    ModuleManager manager(&host, folder.path());
    QObject* calc = by_name(manager.available_modules, QStringLiteral("🧮 Счётчик"));
    QObject* game = by_name(manager.available_modules, QStringLiteral("🎮 Забава"));
    QVERIFY(calc && game);
    if (registered) manager.register_module(calc);
    manager.register_module(game);

    LogCapture log;
    // No events are processed between the delete and the checks, so the lists, the menu and the
    // label must be right as soon as the destructor has finished. A clean-up postponed to the
    // event loop would fail here.
    delete calc;
    QCOMPARE(manager.available_modules, QList<QObject*>{game});
    QCOMPARE(manager.modules, QList<QObject*>{game});
    QVERIFY(manager.calc_menu->actions().isEmpty());
    QCOMPARE(module_test::entry_texts(manager.games_menu), QStringList{"🎮 Забава"});
    QCOMPARE(host.modules_label->text(), QStringLiteral("1 модулей загружено"));
    // Only the loss of an active module is worth a log line; one that was merely discovered
    // disappears silently.
    QCOMPARE(log.messages(), registered ? QStringList{INFO + "Экземпляр модуля 🧮 Счётчик "
                                                             "удалён; модуль убран "
                                                             "из списка активных"}
                                        : QStringList{});
    // The rest goes on as before.
    QCOMPARE(manager.scan_modules(), 2);
    // The rescan finds the plug-in of the deleted instance again, hence 2 available modules, but
    // does not make it active.
    QCOMPARE(manager.modules, QList<QObject*>{game});
}

void TestModuleManager::rescan_keeps_registered_instances() {
    PluginFolder folder;
    fill(folder, {"calc=mixed/calc", "game=mixed/game"});
    TestHost host;
    ModuleManager manager(&host, folder.path());
    QObject* old_game = by_name(manager.available_modules, QStringLiteral("🎮 Забава"));
    QVERIFY(old_game);
    manager.register_module(old_game);
    // QPointer becomes null when its object is deleted, so the check after the rescan can tell a
    // kept instance from a destroyed one without touching freed memory.
    QPointer<QObject> old_calc =
        by_name(manager.available_modules, QStringLiteral("🧮 Счётчик"));

    QCOMPARE(manager.scan_modules(), 2);
    QObject* new_game = by_name(manager.available_modules, QStringLiteral("🎮 Забава"));
    QVERIFY(new_game && new_game != old_game);
    // The instance left the list but must not be deleted. The test holds a pointer to it, as other
    // code might.
    QVERIFY(!manager.available_modules.contains(old_calc.data()));
    QVERIFY2(old_calc, "an instance of an earlier scan must stay alive");
    QCOMPARE(manager.modules, QList<QObject*>{old_game});
    QCOMPARE(module_test::entry_texts(manager.games_menu), QStringList{"🎮 Забава"});

    // The entry runs the instance that was registered.
    manager.games_menu->actions().first()->trigger();
    QCOMPARE(old_game->property("run_count").toInt(), 1);
    QCOMPARE(new_game->property("run_count").toInt(), 0);
}

// A rescan without a folder must leave everything as it was: the discovered modules, the active
// ones and the label. Clearing the lists first and looking for the folder afterwards would break
// this.
void TestModuleManager::missing_folder_at_rescan() {
    auto folder = std::make_unique<PluginFolder>();
    fill(*folder, {"calc=mixed/calc", "game=mixed/game"});
    const QString path = folder->path();
    TestHost host;
    ModuleManager manager(&host, path);
    manager.register_module(manager.available_modules.first());
    const QList<QObject*> discovered = manager.available_modules;
    const QList<QObject*> active = manager.modules;

    QVERIFY(module_test::remove_plugin_folder(path));
    QVERIFY(!QFileInfo::exists(path));
    // A text the manager would never write, so even an update to the same count would show.
    host.modules_label->setText(QStringLiteral("не трогать"));
    LogCapture log;
    // The result is 0 although two modules stay available: it says what this scan found, not how
    // long the list is.
    QCOMPARE(manager.scan_modules(), 0);
    QCOMPARE(log.messages(),
             QStringList{WARNING + "Папка modules не найдена: " + QDir::toNativeSeparators(path)});
    QCOMPARE(manager.available_modules, discovered);
    QCOMPARE(manager.modules, active);
    QCOMPARE(host.modules_label->text(), QStringLiteral("не трогать"));
}

void TestModuleManager::construction_creates_folder_and_menus_data() {
    QTest::addColumn<bool>("host_has_calc_menu");
    QTest::addColumn<bool>("host_has_games_menu");
    QTest::addColumn<QStringList>("menu_bar");

    QTest::newRow("host with a calculators menu")
        << true << false << QStringList{"🧮 Калькуляторы", "❓ Справка", "🎮 Игры"};
    // The host's menu is still on the bar, but its property is null, so the manager cannot find
    // it. It adds one of its own with the same title, which is why the title appears twice.
    QTest::newRow("host without one") << false << false
                                      << QStringList{"🧮 Калькуляторы", "❓ Справка",
                                                     "🧮 Калькуляторы", "🎮 Игры"};
    // Both menus come from the host, so none is created, and the host's games menu keeps its own
    // title.
    QTest::newRow("host with both menus")
        << true << true << QStringList{"🧮 Калькуляторы", "❓ Справка", "Свои игры"};
}

void TestModuleManager::construction_creates_folder_and_menus() {
    QFETCH(bool, host_has_calc_menu);
    QFETCH(bool, host_has_games_menu);
    QFETCH(QStringList, menu_bar);

    QTemporaryDir base;
    // None of the three levels exists yet, so the manager has to create the whole chain and not
    // just the last folder.
    const QString path = QDir(base.path()).filePath(QStringLiteral("a/b/modules"));
    TestHost host;
    // The manager learns of the host's menus through properties. A null here stands for a host
    // that offers no calculators menu, whatever its menu bar shows.
    if (!host_has_calc_menu) host.setProperty("calc_menu", QVariant::fromValue<QObject*>(nullptr));
    QMenu* own_games = nullptr;
    if (host_has_games_menu) {
        own_games = host.menuBar()->addMenu(QStringLiteral("Свои игры"));
        host.setProperty("games_menu", QVariant::fromValue<QObject*>(own_games));
    }

    LogCapture log;
    ModuleManager manager(&host, path);
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(log.messages(),
             (QStringList{INFO + "Путь к модулям: " + QDir::toNativeSeparators(path),
                          INFO + "Всего доступных модулей: 0"}));
    QCOMPARE(host.menu_titles(), menu_bar);
    if (host_has_calc_menu) QCOMPARE(manager.calc_menu, host.calc_menu);
    if (own_games) QCOMPARE(manager.games_menu, own_games);
    QVERIFY(manager.calc_menu && manager.games_menu && manager.calc_menu != manager.games_menu);
}

// One module throws while it is installed, another while it runs. Either way the user must get one
// error box and the log one error line, and the exception must not reach the caller, or the
// modules after it could not be registered or run.
void TestModuleManager::module_exceptions_are_contained() {
    PluginFolder folder;
    fill(folder, {"run=mixed/run_throws", "install=mixed/install_throws", "calc=mixed/calc"});
    TestHost host;
    ModuleManager manager(&host, folder.path());
    QObject* run_throws = by_name(manager.available_modules, QStringLiteral("💥 Сбой запуска"));
    QObject* install_throws =
        by_name(manager.available_modules, QStringLiteral("💥 Сбой установки"));
    QObject* calc = by_name(manager.available_modules, QStringLiteral("🧮 Счётчик"));
    QVERIFY(run_throws && install_throws && calc);

    // on_install throws: reported, and the registration stands.
    {
        test_support::BoxSeen box;
        // Has to be in place before the registration, because the error box opens during that
        // call. Afterwards box holds the title, icon and text that were shown.
        auto answer = test_support::answer_box(&box);
        LogCapture log;
        manager.register_module(install_throws);
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("Ошибка"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY(box.text.contains(QStringLiteral("💥 Сбой установки")));
        const QStringList errors = log.messages().filter(ERROR);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains(QStringLiteral("💥 Сбой установки")));
        QVERIFY(errors.first().contains(QStringLiteral("сбой on_install")));
        QVERIFY(manager.modules.contains(install_throws));
        QCOMPARE(host.modules_label->text(), QStringLiteral("1 модулей загружено"));
    }

    // run() throws from its menu entry: reported, and the next entry works.
    manager.register_module(run_throws);
    manager.register_module(calc);
    {
        test_support::BoxSeen box;
        auto answer = test_support::answer_box(&box);
        LogCapture log;
        // Entries follow the order of registration: 0 is install_throws, 1 is run_throws and 2 is
        // calc.
        manager.calc_menu->actions().at(1)->trigger();
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("Ошибка"));
        const QStringList errors = log.messages().filter(ERROR);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains(QStringLiteral("💥 Сбой запуска")));
        QVERIFY(errors.first().contains(QStringLiteral("сбой run")));
    }
    // The throwing run() was really entered, and only once: the manager does not try it again
    // after the failure.
    QCOMPARE(run_throws->property("run_count").toInt(), 1);
    manager.calc_menu->actions().at(2)->trigger();
    QCOMPARE(calc->property("run_count").toInt(), 1);
}

void TestModuleManager::unresolved_symbol_is_refused_at_load() {
#ifdef Q_OS_WIN
    // Wine's ntdll exports wine_get_version and the one in Windows does not, so finding the symbol
    // tells the two apart.
    if (QLibrary::resolve(QStringLiteral("ntdll"), "wine_get_version"))
        QSKIP(
            "Wine binds an import the library lacks to a stub and loads the plug-in; Windows "
            "refuses it");
#endif
    PluginFolder folder;
    fill(folder, {"calc=mixed/calc", "bad=mixed/unresolved"});
    TestHost host;
    LogCapture log;
    ModuleManager manager(&host, folder.path());
    // Loaded lazily it would be listed, and its run() would end the process.
    QCOMPARE(names_of(manager.available_modules), QStringList{"🧮 Счётчик"});
    const QStringList errors = log.messages().filter(ERROR);
    QCOMPARE(errors.size(), 1);
    // Only the beginning is compared, since the words after the colon come from the system's
    // loader and differ between platforms.
    QVERIFY2(errors.first().startsWith(ERROR + "Ошибка загрузки модуля " +
                                       folder.plugin_path("bad") + ": "),
             qPrintable(errors.first()));
#ifndef Q_OS_WIN  // Windows' text names no function
    QVERIFY2(errors.first().contains("tronvel_fixture_function_that_does_not_exist"),
             qPrintable(errors.first()));
#endif
}

// A getter that answers at load and throws afterwards: every later use of the
// name (duplicate check, menu entry, active list) takes what the loader read.
void TestModuleManager::getters_are_asked_only_at_load() {
    PluginFolder folder;
    // Two copies of one plug-in, so that the scan has to compare their names. That duplicate check
    // is itself a later use of a name whose getter already throws.
    fill(folder, {"later=mixed/name_throws_later", "dup=mixed/name_throws_later"});
    TestHost host;
    ModuleManager manager(&host, folder.path());
    const QString name = QStringLiteral("🎭 Переменчивый");
    QCOMPARE(names_of(manager.available_modules), QStringList{name});
    QObject* module = manager.available_modules.first();
    QCOMPARE(tronvel::contract::description(module), QStringLiteral("Меняется"));
    // Asked directly, the getter now throws.
    QVERIFY_EXCEPTION_THROWN(module->property("display_name"), std::runtime_error);

    // Registering, finding and rescanning all need the name. If one of them went back to the
    // getter, the exception just shown would come up there.
    manager.register_module(module);
    QCOMPARE(module_test::entry_texts(manager.calc_menu), QStringList{name});
    QCOMPARE(manager.find_active(name), module);
    // One and not two: the scan counts the modules it lists, and the second copy is dropped as a
    // namesake.
    QCOMPARE(manager.scan_modules(), 1);
    manager.register_module(manager.available_modules.first());
    QCOMPARE(manager.modules, QList<QObject*>{module});
}

void TestModuleManager::crashed_plugin_is_skipped_at_start_only_data() {
    QTest::addColumn<int>("deaths");         // starts in a row that died loading it
    QTest::addColumn<QString>("marker_in");  // "" the first marker folder, else its index
    QTest::addColumn<bool>("file_changed");  // rebuilt since
    QTest::addColumn<bool>("skipped");
    // A single death is not held against the plug-in, since the program may have been ended for
    // another reason.
    QTest::newRow("one death: tried again") << 1 << "" << false << false;
    QTest::newRow("two deaths in a row: skipped") << 2 << "" << false << true;
    QTest::newRow("two deaths, marker beside the log") << 2 << "1" << false << true;
    QTest::newRow("two deaths, marker in the temporary folder") << 2 << "2" << false << true;
    // The deaths belong to the file as it was then. A changed file starts afresh, without even the
    // warning that an ordinary retry gives.
    QTest::newRow("two deaths, then rebuilt: tried again") << 2 << "" << true << false;
}

// No process dies here. leave_load_marker() writes what the given number of deaths would have left
// behind, and each manager constructed afterwards over the same script_dir stands for one program
// start. An explicit scan_modules() on a living manager stands for the user pressing refresh,
// which must try the skipped plug-in again.
void TestModuleManager::crashed_plugin_is_skipped_at_start_only() {
    QFETCH(int, deaths);
    QFETCH(QString, marker_in);
    QFETCH(bool, file_changed);
    QFETCH(bool, skipped);
    PluginFolder folder;
    fill(folder, {"calc=mixed/calc", "game=mixed/game", "crashed=mixed/nocategory"});
    const QString crashed = folder.plugin_path("crashed");
    QTemporaryDir root;
    TestHost host;
    // The first marker folder lies under script_dir, so a temporary folder of its own keeps this
    // test apart from markers left by others.
    host.setProperty("script_dir", QDir::toNativeSeparators(root.path()));

    // A start without markers loads everything and leaves none.
    QStringList marker_folders;
    {
        ModuleManager clean(&host, folder.path());
        QCOMPARE(clean.available_modules.size(), 3);
        QVERIFY(clean.skipped_modules.isEmpty());
        marker_folders = clean.marker_folders();
        QCOMPARE(marker_folders.size(), 3);
        QCOMPARE(marker_folders.first(), clean.markers_path());
        QVERIFY(marker_folders.first().startsWith(root.path()));
        for (const QString& markers : marker_folders) QCOMPARE(files_in(markers), QStringList{});
        // The row picks one of the manager's marker folders: an empty value means the first, "1"
        // the one beside the log and "2" the one in the temporary folder. A start has to heed a
        // marker in whichever of them it lies.
        const QString in = marker_in.isEmpty() ? QString() : marker_folders[marker_in.toInt()];
        QVERIFY(module_test::leave_load_marker(clean, crashed, deaths, in));
    }
    // The fallback in the system's temporary folder is outside the test's own.
    struct RemoveAtEnd {
        QString folder;
        // A failed check returns from the test at once, so the clean-up sits in a destructor,
        // which runs on every way out.
        ~RemoveAtEnd() { QDir(folder).removeRecursively(); }
    } temp_markers{marker_folders.value(2)};
    QVERIFY(temp_markers.folder.startsWith(QDir::tempPath()));
    const QString markers = marker_folders[marker_in.isEmpty() ? 0 : marker_in.toInt()];
    if (file_changed) {
        // Rebuilt: a new file in its place (Windows lets a loaded library be
        // moved away, not written to).
        QVERIFY(module_test::take_out_plugin(crashed));
        QVERIFY(QFile::copy(module_test::fixture(QStringLiteral("mixed/nocategory")), crashed));
        QFile plugin(crashed);
        QVERIFY(plugin.open(QIODevice::ReadWrite));
        // The copy has the same bytes as the file it replaces, so its content gives no sign of a
        // rebuild. A modification time an hour back makes the two differ, and setFileTime needs
        // the file to be open.
        QVERIFY(plugin.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                   QFileDevice::FileModificationTime));
    }

    const QString skip_warning =
        WARNING + "Модуль " + crashed +
        " пропущен: при двух прошлых запусках подряд программа аварийно завершилась во время его "
        "загрузки. Чтобы попробовать снова, нажмите «🔄 Обновить список» в окне "
        "«🧩 Управление модулями»";
    // Due only at the first of the two starts: that one loads the plug-in and removes its marker,
    // so the second has nothing to report.
    const QString retry_warning = WARNING + "Модуль " + crashed +
                                  ": при прошлом запуске программа аварийно завершилась во время "
                                  "его загрузки, пробуем ещё раз";
    // Two starts, because the state left by the first matters. A skipped plug-in must still be
    // skipped at the second, and one that loaded must no longer be under suspicion.
    for (int start = 0; start < 2; ++start) {
        LogCapture log;
        ModuleManager manager(&host, folder.path());
        if (skipped) {
            // Every start skips it, names it, and loads the rest.
            QCOMPARE(log.messages().filter(WARNING), QStringList{skip_warning});
            QVERIFY(log.messages().filter(crashed).size() == 1);  // not even the load line
            QCOMPARE(names_of(manager.available_modules).size(), 2);
            QCOMPARE(manager.skipped_modules, QStringList{crashed});
            QCOMPARE(manager.problems.size(), 1);
            QCOMPARE(manager.problems[0].file, crashed);
            // Skipping has to leave the marker alone. Were it removed, the next start would load
            // the plug-in and die again.
            QCOMPARE(files_in(markers).size(), 1);
        } else {
            // Loaded; once it loaded well, its marker is gone.
            QCOMPARE(log.messages().filter(WARNING),
                     start == 0 && !file_changed ? QStringList{retry_warning} : QStringList{});
            QCOMPARE(names_of(manager.available_modules).size(), 3);
            QVERIFY(manager.skipped_modules.isEmpty());
            QCOMPARE(files_in(markers), QStringList{});
        }
    }
    if (!skipped) return;

    // A later scan of the same run is the user's retry.
    ModuleManager manager(&host, folder.path());
    // Started after the construction, which skips the plug-in once more with its warning. The log
    // checked below therefore holds only the lines of the explicit scan.
    LogCapture log;
    QCOMPARE(manager.scan_modules(), 3);
    QVERIFY(manager.skipped_modules.isEmpty());
    QVERIFY(log.messages().contains(INFO + "Загрузка модуля: " + crashed));
    QVERIFY(log.messages().filter(WARNING).isEmpty());
    // The load went well, so the marker must be gone from whichever folder the row put it in.
    for (const QString& folder_of_markers : marker_folders)
        QCOMPARE(files_in(folder_of_markers), QStringList{});
}

void TestModuleManager::marker_of_a_removed_plugin_is_dropped() {
    PluginFolder folder;
    fill(folder, {"calc=mixed/calc", "gone=mixed/game"});
    QTemporaryDir root;
    TestHost host;
    host.setProperty("script_dir", QDir::toNativeSeparators(root.path()));
    QString markers;
    {
        ModuleManager first(&host, folder.path());
        markers = first.markers_path();
        // Left for a plug-in that will not be there at the next start.
        QVERIFY(module_test::leave_load_marker(first, folder.plugin_path("gone")));
    }
    // Takes away the plug-in's whole subfolder, so the next scan has nothing to try under that
    // path.
    QVERIFY(module_test::remove_plugin_folder(QFileInfo(folder.plugin_path("gone")).path()));
    LogCapture log;
    ModuleManager manager(&host, folder.path());
    QVERIFY(log.messages().filter(WARNING).isEmpty());
    QVERIFY(manager.skipped_modules.isEmpty());
    // A marker normally goes when its plug-in loads well. This plug-in cannot load any more, so
    // the start itself has to drop the marker, or it would lie there for good.
    QCOMPARE(files_in(markers), QStringList{});
}

// The real program, with a plug-in that aborts while it is constructed: the
// first run dies, the second tries it once more (a kill from outside at
// start-up is no fault of the module) and dies, the third skips it, names
// it, and loads the others. Where the markers' folder is unusable, they go
// beside the log or into the temporary folder: never a crash at every start.
void TestModuleManager::crash_at_construction_is_skipped_at_next_start_data() {
    QTest::addColumn<QStringList>("blocked");  // marker folders made plain files
    QTest::newRow("markers in the data folder") << QStringList{};
    QTest::newRow("data/module_markers is a file") << QStringList{"data/module_markers"};
    QTest::newRow("beside the log a file too")
        << QStringList{"data/module_markers", "logs/module_markers"};
}

void TestModuleManager::crash_at_construction_is_skipped_at_next_start() {
    QFETCH(QStringList, blocked);
    module_test::ProgramCopy program;
    QVERIFY(program.ok());
    QVERIFY(program.add("calc", "mixed/calc") && program.add("game", "mixed/game") &&
            program.add("crash", "pool/abort_ctor"));
    const QString crash = program.plugin_path("crash");
    QTemporaryDir temp;
    // On Unix, Qt takes the temporary folder from TMPDIR. With a folder of the test's own, the
    // last fallback writes its markers there and finds none from an earlier run.
    program.extra_environment.insert(QStringLiteral("TMPDIR"), temp.path());
    const QString root = QDir(program.home()).filePath(QStringLiteral("Documents/Тронвел"));
    for (const QString& path : blocked) {
        const QString file = QDir(root).filePath(path);
        // Only the parent folder is made. A plain file then takes the name of the marker folder,
        // so no folder can be created there and the program has to turn to the next one.
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile plain(file);
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }

    for (int run = 0; run < 2; ++run) {
        const auto died = program.run(true);
        QVERIFY2(died.crashed, qPrintable(died.err));
        // The log says which plug-in was being loaded when the program died.
        const QStringList lines = died.err.split(QLatin1Char('\n')).filter(" - module_manager - ");
        QVERIFY(!lines.isEmpty());
        // The loading line is written before the plug-in is touched, so it is the last thing the
        // manager says when the constructor aborts. Written afterwards, it would be lost with the
        // process.
        QVERIFY2(lines.last().endsWith(INFO + "Загрузка модуля: " + crash), qPrintable(died.err));
        // Expected at run 1 only: at run 0 there is no earlier death on record.
        QCOMPARE(died.err.contains(WARNING + "Модуль " + crash +
                                   ": при прошлом запуске программа аварийно завершилась"),
                 run == 1);
        // The warning about the fallback folder must appear in both runs of the blocked rows, and
        // must be absent where the first folder works.
        QCOMPARE(died.err.contains(WARNING + "Отметка загрузки модуля записана в запасную папку: "),
                 !blocked.isEmpty());
    }

    const auto third = program.run(true);
    QVERIFY2(third.started, qPrintable(third.err));
    QVERIFY2(third.err.contains(WARNING + "Модуль " + crash + " пропущен: "),
             qPrintable(third.err));
    // Not even a loading line: the plug-in is left alone entirely, so its constructor gets no
    // chance to abort.
    QVERIFY(!third.err.contains(INFO + "Загрузка модуля: " + crash));
    QVERIFY(third.err.contains(
        INFO + "Модуль добавлен в список: 🧮 Счётчик"));
    QVERIFY(third.err.contains(INFO + "Модуль добавлен в список: 🎮 Забава"));
    // Two of the three plug-ins; the skipped one is not counted.
    QVERIFY(third.err.contains(INFO + "Всего доступных модулей: 2"));
}

void TestModuleManager::main_window_as_host() {
    // Declared before the window, so the temporary home is in effect from the window's
    // construction to its end.
    test_support::TempHome home;
    const QString folder = QStringLiteral(TRONVEL_TEST_MODULES_DIR) + QStringLiteral("/known");
    MainWindow window(folder);
    ModuleManager* manager = window.module_manager;
    QVERIFY(manager);
    QCOMPARE(manager->main_window, &window);
    QCOMPARE(manager->calc_menu, window.calc_menu);

    // The games menu comes right after the help menu, last on the bar.
    const QList<QAction*> bar = window.menuBar()->actions();
    // The check on the last entry but one needs at least two.
    QVERIFY(bar.size() >= 2);
    QCOMPARE(bar.last()->text(), QStringLiteral("🎮 Игры"));
    QCOMPARE(bar.at(bar.size() - 2)->text(), QStringLiteral("❓ Справка"));
    QCOMPARE(bar.last()->menu(), manager->games_menu);

    QCOMPARE(manager->available_modules.size(), 8);
    QCOMPARE(window.modules_label->text(), QStringLiteral("0 модулей загружено"));
    // Constructed during the window's construction: module_manager and
    // favorites_widget are not set yet, the rest is.
    QStringList expected{"history_manager", "calc_menu", "toolbar",   "status_bar",
                         "modules_label",   "version",   "script_dir"};
    expected.sort();
    for (QObject* module : manager->available_modules) {
        // A snapshot the module took of its host while it was being constructed; asking the host
        // now would give a different answer. Both lists are sorted, so only the set of names
        // counts.
        QStringList seen = module->property("host_members").toStringList();
        seen.sort();
        QCOMPARE(seen, expected);
        QCOMPARE(module->property("host").value<QObject*>(), &window);
    }
    // Reachable through the host handle once set.
    QCOMPARE(window.property("module_manager").value<QObject*>(), manager);

    manager->register_module(by_name(manager->available_modules, QStringLiteral("🎲 Картуна")));
    QCOMPARE(module_test::entry_texts(manager->games_menu), QStringList{"🎲 Картуна"});
    QCOMPARE(window.modules_label->text(), QStringLiteral("1 модулей загружено"));
}

// The example module of the SDK documentation does what it shows.
void TestModuleManager::example_module_saves_through_the_host() {
    TestHost host;
    // Declared before the manager, so the store outlives it.
    FakeStore store;
    // The module reaches the store through the host's property, which carries a plain QObject*.
    // Q_INTERFACES in FakeStore is what lets qobject_cast turn that pointer into a
    // tronvel::HistoryStore.
    host.setProperty("history_manager", QVariant::fromValue<QObject*>(&store));
    ModuleManager manager(&host, QStringLiteral(TRONVEL_TEST_MODULES_DIR "/examples"));
    QObject* example = by_name(manager.available_modules, QStringLiteral("🧪 Пример"));
    QVERIFY(example);
    QVERIFY(tronvel::contract::call(example, "run"));
    QWidget* widget = tronvel::contract::widget_property(example, "widget");
    QVERIFY(widget);
    QVERIFY(tronvel::contract::widget_property(example, "window")->isVisible());

    widget->findChild<QPushButton*>(QStringLiteral("calculate_button"))->click();
    QCOMPARE(store.history.size(), size_t(1));
    const tronvel::Json& saved = *store.history[0];
    QCOMPARE(QString::fromStdString(saved["module"].get<std::string>()),
             QStringLiteral("🧪 Пример"));
    // 20 × 350 = 7000, the result for the values the form opens with.
    QCOMPARE(saved["params"]["total"].get<double>(), 20.0 * 350.0);
    widget->findChild<QPushButton*>(QStringLiteral("favorite_button"))->click();
    QCOMPARE(store.favorites.size(), size_t(1));
    // The favorite button saves to the history as well. The new record is history[0], equal to the
    // favorite, and the one from the first click has moved to history[1], which is loaded back
    // below.
    QCOMPARE(store.favorites[0], store.history[0]);

    const auto fields = widget->findChildren<QLineEdit*>();
    QCOMPARE(fields.size(), 2);
    // Overwritten first, so that the 20 found afterwards must come from the loaded record and not
    // from the opening value.
    fields[0]->setText(QStringLiteral("1"));
    QVERIFY(tronvel::contract::call_load_calculation(widget, store.history[1]));
    QCOMPARE(fields[0]->text(), QStringLiteral("20"));
}

// A module's own metadata and the SDK it was built for are known without
// running its code: one built for a newer SDK (whose library would abort
// the process at load) is refused, one with metadata shows it.
void TestModuleManager::metadata_is_read_before_any_module_code() {
    PluginFolder folder;
    fill(folder, {"newer=pool/newer_sdk", "passport=pool/with_metadata", "calc=mixed/calc"});
    const QString newer = folder.plugin_path("newer");
    TestHost host;
    LogCapture log;
    ModuleManager manager(&host, folder.path());
    QCOMPARE(names_of(manager.available_modules).size(), 2);
    const QString why =
        QStringLiteral("модуль собран для SDK 0.99, а программа поддерживает SDK ") +
        QStringLiteral(TRONVEL_SDK_VERSION);
    QVERIFY2(log.messages().contains(ERROR + "Модуль " + newer + " не загружен: " + why),
             qPrintable(log.messages().join('\n')));
    QCOMPARE(manager.problems.size(), 1);
    QCOMPARE(manager.problems[0].file, newer);
    QCOMPARE(manager.problems[0].reason, QStringLiteral("не загружен: ") + why);

    // metaData() reads the data embedded in the library file without loading it, which isLoaded()
    // then confirms. Calling load() or instance() here would run the code that aborts the process.
    QPluginLoader reader(newer);
    const tronvel::ModuleMetadata read = tronvel::module_metadata(reader.metaData());
    QVERIFY(!reader.isLoaded());
    QCOMPARE(read.sdk_version, QStringLiteral("0.99"));
    // The refused plug-in carries the same name as the passport module, which is listed all the
    // same. A module refused before loading therefore does not occupy its name.
    QCOMPARE(read.name, QStringLiteral("🏷️ С паспортом"));

    QObject* passport =
        by_name(manager.available_modules, QStringLiteral("🏷️ С паспортом"));
    QVERIFY(passport);
    // The metadata travels on the instance itself, as a map in a property, so it can be read later
    // without opening the file again.
    const QVariantMap meta = passport->property(tronvel::LOADED_METADATA).toMap();
    QCOMPARE(meta.value("version").toString(), QStringLiteral("2.1.0"));
    QCOMPARE(meta.value("author").toString(), QStringLiteral("Иван Петров"));
    QCOMPARE(meta.value("license").toString(), QStringLiteral("MIT"));
    QCOMPARE(meta.value("description").toString(), QStringLiteral("Модуль с метаданными"));
    QCOMPARE(meta.value("sdk_version").toString(), QStringLiteral(TRONVEL_SDK_VERSION));
    QCOMPARE(ModuleManager::file_of(passport), folder.plugin_path("passport"));
    // Without metadata: loaded as before, nothing to show.
    QObject* calc = by_name(manager.available_modules, QStringLiteral("🧮 Счётчик"));
    QVERIFY(calc);
    // toMap() makes an empty map of an unset property, and value() an invalid variant of an absent
    // key. Either way the text is empty, so a caller needs no special case for modules without
    // metadata.
    QCOMPARE(calc->property(tronvel::LOADED_METADATA).toMap().value("version").toString(),
             QString());
}

void TestModuleManager::sdk_versions_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("accepted");
    // Accepted is a version of the form major.minor with the program's own major and a minor no
    // higher than the program's. The rows are computed from the macros, so they stay right when
    // the SDK's version goes up.
    const int major = TRONVEL_SDK_VERSION_MAJOR, minor = TRONVEL_SDK_VERSION_MINOR;
    QTest::newRow("this one") << QStringLiteral(TRONVEL_SDK_VERSION) << true;
    // Minor 0 cannot be newer than the current one. If the SDK itself is at minor 0, this row
    // repeats the first.
    QTest::newRow("older minor") << QStringLiteral("%1.0").arg(major) << true;
    QTest::newRow("newer minor") << QStringLiteral("%1.%2").arg(major).arg(minor + 1) << false;
    QTest::newRow("other major") << QStringLiteral("%1.%2").arg(major + 1).arg(minor) << false;
    QTest::newRow("no minor") << QStringLiteral("%1").arg(major) << false;
    QTest::newRow("three parts") << QStringLiteral("%1.%2.0").arg(major).arg(minor) << false;
    QTest::newRow("words") << QStringLiteral("новая") << false;
    // -1 parses as an integer and is below every minor, so a plain comparison would accept it.
    QTest::newRow("negative") << QStringLiteral("%1.-1").arg(major) << false;
}

void TestModuleManager::sdk_versions() {
    QFETCH(QString, version);
    QFETCH(bool, accepted);
    // An empty answer means the version is accepted; otherwise it is the reason for the refusal,
    // which must name both versions.
    const QString why = tronvel::sdk_refusal(version);
    QVERIFY2(why.isEmpty() == accepted, qPrintable(why));
    if (!accepted) QVERIFY(why.contains(version) && why.contains(TRONVEL_SDK_VERSION));
}

void TestModuleManager::user_folders_data() {
    QTest::addColumn<QString>("xdg_data_home");  // "-" unset; "@" the test's folder
    QTest::addColumn<QString>("module_path");
    QTest::addColumn<QString>("user_folder");  // "~" the home folder
    QTest::addColumn<QStringList>("extra");
    const QString sep = QString(QDir::listSeparator());
    QTest::newRow("defaults") << "-" << QString() << "~/.local/share/Тронвел/modules"
                              << QStringList{};
    QTest::newRow("own data folder") << "@" << QString() << "@/Тронвел/modules" << QStringList{};
    // The XDG base directory rules tell programs to ignore a relative path in this variable, so
    // the default folder is expected.
    QTest::newRow("relative data folder is ignored")
        << "relative" << QString() << "~/.local/share/Тронвел/modules" << QStringList{};
    // With ":" as separator the value is "@/a::@/b:". The empty parts, one in the middle and one
    // at the end, are dropped, and the order of the rest is kept.
    QTest::newRow("module path, empty parts skipped")
        << "-"
        << "@/a" + sep + sep + "@/b" + sep << "~/.local/share/Тронвел/modules"
        << QStringList{"@/a", "@/b"};
}

void TestModuleManager::user_folders() {
    QFETCH(QString, xdg_data_home);
    QFETCH(QString, module_path);
    QFETCH(QString, user_folder);
    QFETCH(QStringList, extra);
#ifdef Q_OS_WIN
    // The application-data folder of the (test's) profile; XDG means nothing there.
    user_folder = QStringLiteral("~/AppData/Roaming/Тронвел/modules");
#endif
    test_support::TempHome home;
    QTemporaryDir own;
    // Puts the real temporary paths in place of @ and ~, for the input as well as for the expected
    // values. replace() changes the string it is called on, so text is taken by value and the
    // row's own string stays intact.
    const auto expand = [&](QString text) {
        return QDir::toNativeSeparators(
            text.replace(QLatin1Char('@'), own.path()).replace(QLatin1Char('~'), home.path()));
    };
    // "-" leaves the variable untouched, which is not the same as setting it to an empty text.
    if (xdg_data_home != QLatin1String("-"))
        qputenv("XDG_DATA_HOME", expand(xdg_data_home).toUtf8());
    if (!module_path.isEmpty()) qputenv("TRONVEL_MODULE_PATH", expand(module_path).toUtf8());
    QCOMPARE(tronvel::user_modules_folder(), expand(user_folder));
    QStringList expected;
    for (const QString& folder : extra) expected << expand(folder);
    QCOMPARE(tronvel::environment_module_folders(), expected);
}

// A folder given relative to the working folder: what the scan finds there
// is what is loaded.
void TestModuleManager::relative_folder_loads_what_it_found() {
    PluginFolder program;
    fill(program, {"calc=mixed/calc", "game=mixed/game"});
    const QString before = QDir::currentPath();
    // The parent of the plug-in folder becomes the working folder, so the folder's bare name is a
    // valid relative path.
    QVERIFY(QDir::setCurrent(QFileInfo(program.path()).absolutePath()));
    const QString relative = QFileInfo(program.path()).fileName();
    TestHost host;
    LogCapture log;
    ModuleManager manager(&host, relative, QStringList());
    // Put back before the first check, since a failed check leaves the test at once and later
    // tests would start in the wrong folder. Scanning and loading were finished within the
    // constructor, which is the part that needs the relative path.
    QDir::setCurrent(before);
    QStringList names = names_of(manager.available_modules);
    // The listing order is of no interest here. Sorted by code units, 🎮 comes before 🧮, as in the
    // expected list.
    names.sort();
    QCOMPARE(names, (QStringList{"🎮 Забава", "🧮 Счётчик"}));
    QVERIFY(manager.problems.isEmpty());
    // The path is logged as it was given, relative, and not turned into an absolute one.
    QVERIFY(log.messages().contains(
        INFO + "Загрузка модуля: " +
        QDir::toNativeSeparators(relative + "/calc/" + tronvel::module_file_name())));
}

// Modules from several folders: the program's own first, each row shows
// where it came from, and a namesake in a later folder is named and left out.
void TestModuleManager::folders_in_order_first_name_wins() {
    test_support::TempHome home;
    PluginFolder program, extra;
    fill(program, {"calc=mixed/calc"});
    // Asked only after TempHome is in place, because the answer depends on the home folder; asked
    // earlier, the test would write into the real one.
    const QString user = tronvel::user_modules_folder();
    QVERIFY(QDir().mkpath(user + "/game"));
    QVERIFY(QFile::copy(module_test::fixture("mixed/game"),
                        user + "/game/" + tronvel::module_file_name()));
    // dup brings a name not seen so far, while calc_again repeats the name of the program's own
    // calc and has to lose to it.
    fill(extra, {"dup=mixed/dup_a", "calc_again=mixed/calc"});
    TestHost host;
    LogCapture log;
    // The user's folder is passed twice. module_folders must keep it once, at its first position,
    // or game would be reported as its own namesake.
    ModuleManager manager(&host, program.path(), QStringList{user, extra.path(), user});
    QCOMPARE(manager.module_folders,
             (QStringList{program.path(), user, QDir::toNativeSeparators(extra.path())}));
    QCOMPARE(names_of(manager.available_modules),
             (QStringList{"🧮 Счётчик", "🎮 Забава", "🔁 Дубль"}));
    QStringList origins;
    // The program's folder and the user's are shown in words, other folders by their path. The
    // order must match that of the names checked above.
    for (QObject* module : manager.available_modules)
        origins << manager.origin_of(ModuleManager::file_of(module));
    QCOMPARE(origins, (QStringList{"папка программы", "папка пользователя",
                                   QDir::toNativeSeparators(extra.path())}));
    QCOMPARE(manager.problems.size(), 1);
    // The problem is booked on the plug-in left out, with the folder it lies in; the winner is
    // named only in the log line below.
    QCOMPARE(manager.problems[0].file, extra.plugin_path("calc_again"));
    QCOMPARE(manager.problems[0].origin, QDir::toNativeSeparators(extra.path()));
    QVERIFY(log.messages().contains(
        WARNING + "Модуль " + extra.plugin_path("calc_again") +
        " не добавлен: имя «🧮 Счётчик» уже у модуля " +
        program.plugin_path("calc")));
}

// The program itself looks in the user's folder and TRONVEL_MODULE_PATH.
void TestModuleManager::program_finds_user_and_environment_folders() {
    module_test::ProgramCopy program;
    QVERIFY(program.ok());
    QVERIFY(program.add("calc", "mixed/calc"));
#ifdef Q_OS_WIN
    const QString user = QDir(program.home()).filePath("AppData/Roaming/Тронвел/modules");
#else
    const QString user = QDir(program.home()).filePath(".local/share/Тронвел/modules");
#endif
    QVERIFY(QDir().mkpath(user + "/game"));
    QVERIFY(QFile::copy(module_test::fixture("mixed/game"),
                        user + "/game/" + tronvel::module_file_name()));
    // The third of three places: calc lies in the program's folder, game in the user's and this
    // one in a folder known only from the environment variable.
    PluginFolder extra;
    fill(extra, {"passport=pool/with_metadata"});
    // Goes into the environment of the started program, which has to read the variable by itself.
    program.extra_environment.insert("TRONVEL_MODULE_PATH", extra.path());
    const auto run = program.run(true);
    QVERIFY2(run.started, qPrintable(run.err));
    QVERIFY2(
        run.err.contains(INFO + "Дополнительная папка модулей: " + QDir::toNativeSeparators(user)),
        qPrintable(run.err));
    for (const char* name : {"🧮 Счётчик", "🎮 Забава", "🏷️ С паспортом"})
        QVERIFY2(run.err.contains(INFO + "Модуль добавлен в список: " + QString::fromUtf8(name)),
                 name);
    // Three modules, one from each place, so a folder that was not searched would show in this
    // number too.
    QVERIFY(run.err.contains(INFO + "Всего доступных модулей: 3"));
}

// The tests build menus, message boxes and whole windows, so they need the application object that
// QTEST_MAIN creates; init() also uses it through qApp.
QTEST_MAIN(TestModuleManager)
#include "test_module_manager.moc"
