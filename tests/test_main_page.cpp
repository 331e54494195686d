// The main page (header, favourites panel, information frame, module cards,
// footer) and re-opening a saved calculation in its module.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>
#include <memory>
#include <stdexcept>

#include "base/settings.h"
#include "fixtures/modules/module_test_support.h"
#include "history/favorites_widget.h"
#include "module_host/module_manager.h"
#include "module_host/plugin_loader.h"
#include "shell/main_page.h"
#include "shell/main_window.h"
#include "support/test_support.h"
#include "widgets/button_style.h"

using tronvel::Json;
using tronvel::Record;

namespace {

// What the fakes saw, in order, with the time since `clock` started.
struct Events {
    // names and at grow together: entry i of one belongs to entry i of the other.
    QStringList names;
    QList<qint64> at;
    // Invalid until a test calls start(); events added before that get the time -1.
    QElapsedTimer clock;
    void add(const QString& name) {
        names << name;
        at << (clock.isValid() ? clock.elapsed() : -1);
    }
    // Gives the time of the first event with this name, or -1 if it never came. A check such as
    // ">= 100" therefore also fails when the event is missing or the clock was not started.
    qint64 time_of(const QString& name) const {
        const int i = names.indexOf(name);
        return i < 0 ? -1 : at.at(i);
    }
};

// Plays a module's calculation widget. Q_INVOKABLE puts load_calculation() in the meta-object,
// where a host that knows only a QWidget can find it by name. The events pointer must not be null
// here, as it is used without a check.
class FakeWidget : public QWidget {
    Q_OBJECT
public:
    explicit FakeWidget(Events* events) : events_(events) {}
    Q_INVOKABLE void load_calculation(const tronvel::Record& record) {
        // Stored before the throw, so a test can tell a call that failed from a call that was
        // never made.
        received << record;
        events_->add(QStringLiteral("load"));
        if (throws) throw std::runtime_error("bad record");
    }
    // Handles as they arrived: comparing get() with the sender's shows whether the very same
    // record was passed on.
    QList<Record> received;
    bool throws = false;

private:
    Events* events_;
};

// Plays a module's window and notes when it is shown. It only overrides a virtual method, so it
// needs no Q_OBJECT.
class FakeWindow : public QWidget {
public:
    explicit FakeWindow(Events* events) : events_(events) {}

protected:
    void showEvent(QShowEvent* e) override {
        events_->add(QStringLiteral("show"));
        QWidget::showEvent(e);
    }

private:
    Events* events_;
};

// A module as a plug-in offers it; `window` and `widget` are raw pointers,
// as a careless module keeps them.
class FakeModule : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString display_name MEMBER display_name)
    Q_PROPERTY(QString menu_category MEMBER menu_category)
    Q_PROPERTY(QWidget* window READ window_member)
    Q_PROPERTY(QWidget* widget READ widget_member)
public:
    // events may be null for tests that only build cards or sort names. The parent, if given, owns
    // the module; without one the test keeps it on the stack or in a smart pointer.
    FakeModule(const QString& name, Events* events, QObject* parent = nullptr)
        : QObject(parent), display_name(name), events_(events) {}
    // The run is counted and noted before on_run is called, so runs is 1 even when on_run throws.
    Q_INVOKABLE void run() {
        ++runs;
        if (events_) events_->add(QStringLiteral("run ") + display_name);
        if (on_run) on_run();
    }
    // The getters hand out the raw pointer as it stands at that moment. The properties have no
    // WRITE part, so a host can read these members but not set them.
    QWidget* window_member() const { return window; }
    QWidget* widget_member() const { return widget; }

    QString display_name;
    QString menu_category = QStringLiteral("calculators");
    // Neither pointer is owned: the test that sets them also creates and destroys what they point
    // to.
    QWidget* window = nullptr;
    QWidget* widget = nullptr;
    // An extra step for run(), empty by default; run_throws() uses it to make the launch fail.
    std::function<void()> on_run;
    int runs = 0;

private:
    Events* events_;
};

// A main window over an empty plug-in folder, in a home of its own.
struct Shell {
    // The order of these members matters. The home is in place before the window is built, the
    // window's initializer reads modules.path(), and destruction runs the other way round, window
    // first.
    test_support::TempHome home;
    QTemporaryDir modules;
    MainWindow window{modules.path()};

    // Puts a fake straight into the discovered list, with no plug-in file. The module manager is
    // its parent and deletes it, so a test that deletes it earlier must first take it off the
    // list.
    FakeModule* add(const QString& name, Events* events) {
        auto* m = new FakeModule(name, events, window.module_manager);
        window.module_manager->available_modules << m;
        return m;
    }
};

// A saved calculation as the history would hold it, with nested result and params. Only "module"
// decides which module reopens it; toStdString() gives the UTF-8 that the JSON library expects.
Record record_for(const QString& module) {
    return tronvel::make_record(Json{{"id", "42"},
                                     {"module", module.toStdString()},
                                     {"result", {{"total", 1500.5}}},
                                     {"params", {{"tonnes", 20}}}});
}

// Reads the name through the property system, so it works for fakes and for objects out of real
// plug-ins alike.
QStringList names_of(const QList<QObject*>& modules) {
    QStringList out;
    for (QObject* m : modules) out << m->property("display_name").toString();
    return out;
}

// Searches the whole subtree and returns null when there is no such label; card_content() relies
// on that null to see that a description is absent.
QLabel* child_label(QWidget* parent, const char* name) {
    return parent->findChild<QLabel*>(QLatin1String(name));
}

QStringList texts_of(const QList<QLabel*>& labels) {
    QStringList out;
    for (QLabel* l : labels) out << l->text();
    return out;
}

// The cards of a page or group, top to bottom, by their title labels.
QStringList card_titles(QWidget* root) {
    // findChildren() follows the object tree, which says nothing about places on the screen, so
    // the cards are sorted by their y.
    QList<QFrame*> cards = root->findChildren<QFrame*>(QStringLiteral("module_card"));
    std::sort(cards.begin(), cards.end(), [](QFrame* a, QFrame* b) {
        // Each card's corner is mapped to its window, since y within the parent would not compare
        // between cards of different parents. The page must be laid out by then.
        return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    QStringList out;
    for (QFrame* c : cards) out << child_label(c, "card_title")->text();
    return out;
}

// The cards in the order of their group's layout.
QStringList layout_titles(QGroupBox* group) {
    QStringList out;
    for (int i = 0; i < group->layout()->count(); ++i) {
        // widget() is null for a spacer or a nested layout, and the group may also hold other
        // widgets; both are passed over.
        QWidget* w = group->layout()->itemAt(i)->widget();
        if (w && w->objectName() == QLatin1String("module_card"))
            out << child_label(w, "card_title")->text();
    }
    return out;
}

// A plug-in folder of a test's own, holding copies of test modules given as
// "<set>/<folder>".
struct PluginShell {
    // The window is a pointer, unlike the one in Shell, because the folder has to be filled in the
    // constructor's body before the window is built over it.
    test_support::TempHome home;
    QTemporaryDir modules;
    std::unique_ptr<MainWindow> window;

    // The modules are copied first and the window is made last, so that it finds them all when it
    // starts.
    explicit PluginShell(const QStringList& pieces) {
        for (const QString& piece : pieces) add_folder(piece);
        window = std::make_unique<MainWindow>(modules.path());
    }
    // Can also be called after construction; the new module then turns up at the next scan.
    void add_folder(const QString& piece) {
        // Everything after the first slash: "known/veltran" gives "veltran".
        const QString name = piece.section(QLatin1Char('/'), 1);
        const QString file = tronvel::module_file_name();
        QDir(modules.path()).mkpath(name);
        // The file name is the same for every module, so the folder name keeps them apart.
        // QFile::copy() does not overwrite, so two pieces with the same last part fail here.
        // Working on copies lets a test remove a folder without touching the built modules.
        QVERIFY(QFile::copy(QStringLiteral(TRONVEL_TEST_MODULES_DIR "/") + piece + "/" + file,
                            modules.path() + "/" + name + "/" + file));
    }
    // Asks the current list at each call, so after a rescan it returns the fresh instance, or null
    // if the module is gone.
    QObject* discovered(const QString& display_name) const {
        return tronvel::main_page::find_module(window->module_manager->available_modules,
                                               display_name);
    }
    QFrame* card(const QString& display_name) const {
        // Compares the visible title with the name, so it finds only cards whose name is short
        // enough to be shown whole.
        for (QFrame* c : window->main_content->findChildren<QFrame*>(QStringLiteral("module_card")))
            if (child_label(c, "card_title")->text() == display_name) return c;
        return nullptr;
    }
    void click(const QString& display_name) const {
        QFrame* c = card(display_name);
        QVERIFY(c);
        // A card has a single button, its launch button, so no object name is needed.
        c->findChild<QPushButton*>()->click();
    }
};

// -1 stands for "no such module" and cannot be mistaken for a module that has not run yet. A
// QPointer whose object was deleted arrives here as null.
int runs_of(const QObject* module) {
    return module ? module->property("run_count").toInt() : -1;
}

// The test plug-ins' widgets list the records they were given in "loaded". A module without a
// widget gives an empty list; the module itself must not be null.
QStringList loaded_by(const QObject* module) {
    QObject* widget = module->property("widget").value<QObject*>();
    return widget ? widget->property("loaded").toStringList() : QStringList();
}

QImage rendered(QWidget* w) {
    // The width is fixed and the height follows the content, so pixel positions counted from the
    // left edge hold for every card.
    w->resize(520, w->sizeHint().height());
    // Showing the card makes Qt polish it and lay it out before the picture is taken.
    w->show();
    return w->grab().toImage();
}

// The border and title colours of the two kinds of card: amber for the known games, blue for the
// rest.
const QColor AMBER("#FFA000");
const QColor BLUE("#1976D2");

}  // namespace

// Qt Test runs the slots in the order they are declared and feeds each one the rows of its "_data"
// slot. The early tests call the main_page builders directly, the reopening tests put fakes in a
// real window, and the plugin tests load copies of built modules.
class TestMainPage : public QObject {
    Q_OBJECT

private slots:
    void card_button_by_keyboard_data();
    void card_button_by_keyboard();
    void display_order_data();
    void display_order();
    void icon_label_data();
    void icon_label();
    void feature_lines_data();
    void feature_lines();

    void card_content_data();
    void card_content();
    void wrapped_heights_follow_changes();
    void card_look_data();
    void card_look();
    void card_parts_dressed_data();
    void card_parts_dressed();
    void card_button_launches_its_module();
    void group_without_modules();

    void page_with_empty_folder();
    void favourites_panel_reopens();

    void reopen_matching_data();
    void reopen_matching();
    void reopen_steps_in_time();
    void window_read_when_timer_fires();
    void window_restored_and_activated();
    void window_without_widget();
    void member_changes_before_timers_data();
    void member_changes_before_timers();
    void module_gone_before_timers();
    void run_throws();
    void hostile_module_data();
    void hostile_module();
    void load_calculation_throws();

    void plugin_cards_in_order_data();
    void plugin_cards_in_order();
    void plugin_card_looks_data();
    void plugin_card_looks();
    void plugin_card_launches_discovered_instance();
    void plugin_card_run_throws();
    void plugin_reopen_data();
    void plugin_reopen();

    void screenshot();
};

void TestMainPage::display_order_data() {
    QTest::addColumn<QStringList>("discovered");
    QTest::addColumn<QStringList>("expected");
    // The unknown module is second in the listing but comes out last, behind every known one.
    QTest::newRow("mixed listing")
        << QStringList{QStringLiteral("⛽ Дизорат"), QStringLiteral("🧩 Тягач"),
                       QStringLiteral("🎲 Картуна"), QStringLiteral("🚛 Вельтран")}
        << QStringList{QStringLiteral("🚛 Вельтран"), QStringLiteral("⛽ Дизорат"),
                       QStringLiteral("🎲 Картуна"), QStringLiteral("🧩 Тягач")};
    // "Б" was found before "А" and stays before it, so the unknown names are not sorted
    // alphabetically.
    QTest::newRow("all seven reversed, unknowns kept in discovery order")
        << QStringList{QStringLiteral("🧩 Б"),
                       QStringLiteral("🎲 Картуна"),
                       QStringLiteral("🎯 Флотиса"),
                       QStringLiteral("📊 Ордиум"),
                       QStringLiteral("🧩 А"),
                       QStringLiteral("⛽ Дизорат"),
                       QStringLiteral("🛣️ Тарисвел"),
                       QStringLiteral("📦 Мерилан"),
                       QStringLiteral("🚛 Вельтран")}
        << QStringList{QStringLiteral("🚛 Вельтран"),
                       QStringLiteral("📦 Мерилан"),
                       QStringLiteral("🛣️ Тарисвел"),
                       QStringLiteral("⛽ Дизорат"),
                       QStringLiteral("📊 Ордиум"),
                       QStringLiteral("🎯 Флотиса"),
                       QStringLiteral("🎲 Картуна"),
                       QStringLiteral("🧩 Б"),
                       QStringLiteral("🧩 А")};
    // Without the variation selector, or without the emoji, a name is unknown.
    QTest::newRow("near misses are unknown")
        << QStringList{QStringLiteral("🛣 Тарисвел"), QStringLiteral("Вельтран"),
                       QStringLiteral("🎲 Картуна")}
        << QStringList{QStringLiteral("🎲 Картуна"), QStringLiteral("🛣 Тарисвел"),
                       QStringLiteral("Вельтран")};
    QTest::newRow("nothing") << QStringList{} << QStringList{};
}

void TestMainPage::display_order() {
    QFETCH(QStringList, discovered);
    QFETCH(QStringList, expected);
    // Parent of all the fakes, so they are deleted when the test leaves, even through a failed
    // check.
    QObject owner;
    QList<QObject*> modules;
    for (const QString& name : discovered) modules << new FakeModule(name, nullptr, &owner);
    QCOMPARE(names_of(tronvel::main_page::display_order(modules)), expected);
}

void TestMainPage::icon_label_data() {
    QTest::addColumn<QString>("display_name");
    QTest::addColumn<QString>("expected");
    // The road emoji spelled out as two code points, so the expected value holds the variation
    // selector U+FE0F even if an editor drops it from a literal.
    const char32_t road[] = {0x1F6E3, 0xFE0F};
    QTest::newRow("emoji and name") << QStringLiteral("🚛 Вельтран") << QStringLiteral("🚛");
    QTest::newRow("variation selector kept")
        << QStringLiteral("🛣️ Тарисвел") << QString::fromUcs4(road, 2);
    // The icon is the first word between blanks, so blanks in front do not make it empty.
    QTest::newRow("leading and repeated blanks")
        << QStringLiteral("  ⛽   Дизорат") << QStringLiteral("⛽");
    QTest::newRow("tab") << QStringLiteral("🎲\tКартуна") << QStringLiteral("🎲");
    // U+00A0 counts as a blank too, though it looks like an ordinary one and is meant to hold
    // words together.
    QTest::newRow("no-break space") << QStringLiteral("🎯\u00A0Флотиса") << QStringLiteral("🎯");
    // With no blank to split at, the whole name serves as the icon.
    QTest::newRow("one word") << QStringLiteral("Модуль") << QStringLiteral("Модуль");
    // There is no word to take here, so the text comes back as it was, not trimmed to nothing.
    QTest::newRow("only blanks") << QStringLiteral("   ") << QStringLiteral("   ");
    QTest::newRow("empty") << QString() << QString();
}

void TestMainPage::icon_label() {
    QFETCH(QString, display_name);
    QFETCH(QString, expected);
    QCOMPARE(tronvel::main_page::icon_label_text(display_name), expected);
}

void TestMainPage::feature_lines_data() {
    QTest::addColumn<QString>("display_name");
    QTest::addColumn<QStringList>("expected");
    // These rows compare the whole list with its wording and order, so a change to a feature line
    // on the page needs the same change here.
    QTest::newRow("🚛 Вельтран")
        << QStringLiteral("🚛 Вельтран")
        << QStringList{
               QStringLiteral("✅ Три тарифа одновременно: за тонну, за т/км, почасовая"),
               QStringLiteral("✅ Учет базы/гаража и нескольких рейсов"),
               QStringLiteral("✅ Детальный расчет топлива с обраткой"),
               QStringLiteral("✅ Два варианта зарплаты водителя: % и фикс"),
               QStringLiteral("✅ Суточные (исправлено - только за дни)"),
               QStringLiteral("✅ Сравнение и подсветка лучшего тарифа"),
               QStringLiteral("✅ Рентабельность в процентах"),
               QStringLiteral("✅ Экспорт в Excel с цветовой индикацией"),
           };
    QTest::newRow("📦 Мерилан") << QStringLiteral("📦 Мерилан")
                               << QStringList{
                                      QStringLiteral("✅ Пересчет кубы ↔ тонны по плотности"),
                                      QStringLiteral("✅ Встроенный справочник 18 материалов"),
                                      QStringLiteral("✅ Ручной ввод плотности"),
                                      QStringLiteral("✅ Локальная история 10 расчетов"),
                                      QStringLiteral("✅ Копирование результата в буфер"),
                                      QStringLiteral("✅ Сохранение в избранное"),
                                  };
    QTest::newRow("🛣️ Тарисвел")
        << QStringLiteral("🛣️ Тарисвел")
        << QStringList{
               QStringLiteral("✅ Сравнение 4 тарифов одновременно"),
               QStringLiteral("✅ За тонну, за т/км, почасовая, за км"),
               QStringLiteral("✅ Автоматическая сортировка по выгоде"),
               QStringLiteral("✅ Подсветка самого дешевого и дорогого"),
               QStringLiteral("✅ Рекомендации по выбору"),
               QStringLiteral("✅ Исправлен расчет тонно-км (без деления)"),
           };
    QTest::newRow("⛽ Дизорат") << QStringLiteral("⛽ Дизорат")
                               << QStringList{
                                      QStringLiteral("✅ Два режима рядом: прогноз и факт"),
                                      QStringLiteral("✅ Расчет перерасхода/экономии"),
                                      QStringLiteral("✅ Детальный экспорт в Excel"),
                                      QStringLiteral("✅ Копирование в Max с расшифровкой"),
                                      QStringLiteral("✅ Сохранение в избранное"),
                                  };
    QTest::newRow("📊 Ордиум") << QStringLiteral("📊 Ордиум")
                              << QStringList{
                                     QStringLiteral("✅ Анализ по методике УрФУ"),
                                     QStringLiteral("✅ Встроенный справочник регионов"),
                                     QStringLiteral("✅ Текстовая карта плотности"),
                                     QStringLiteral("✅ Учет конкуренции и километража"),
                                     QStringLiteral("✅ Подробные рекомендации"),
                                     QStringLiteral("✅ Встроенная справка по использованию"),
                                 };
    // The games' lines start with emoji of their own instead of the check mark the calculators
    // use.
    QTest::newRow("🎯 Флотиса") << QStringLiteral("🎯 Флотиса")
                               << QStringList{
                                      QStringLiteral("🎮 Классическая игра"),
                                      QStringLiteral(
                                          "🤖 Три уровня сложности ИИ"),
                                      QStringLiteral("🚢 Полный набор кораблей"),
                                      QStringLiteral("🎨 Красочное оформление"),
                                      QStringLiteral("📚 Встроенные правила"),
                                  };
    QTest::newRow("🎲 Картуна") << QStringLiteral("🎲 Картуна")
                               << QStringList{
                                      QStringLiteral("🎮 Карточная игра"),
                                      QStringLiteral("🃏 Упрощенный Blackjack"),
                                      QStringLiteral("🤖 ИИ дилера"),
                                      QStringLiteral("📊 Счет побед"),
                                      QStringLiteral("📚 Встроенные правила"),
                                  };
    // The single line for every name that is not in the list of known modules.
    const QStringList other{QStringLiteral("✅ Полная интеграция с историей и избранным")};
    QTest::newRow("unknown") << QStringLiteral("🧩 Тягач") << other;
    // The lookup needs the exact name: without U+FE0F a known module gets the fallback line.
    QTest::newRow("without variation selector") << QStringLiteral("🛣 Тарисвел") << other;
    QTest::newRow("empty") << QString() << other;
}

void TestMainPage::feature_lines() {
    QFETCH(QString, display_name);
    QFETCH(QStringList, expected);
    QCOMPARE(tronvel::main_page::feature_lines(display_name), expected);
}

void TestMainPage::card_content_data() {
    QTest::addColumn<QString>("display_name");
    QTest::addColumn<QVariant>("description");  // invalid: no such member
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("first_feature");
    // Equals the length of the list in feature_lines_data(): five lines for both known modules
    // here, one for the others.
    QTest::addColumn<int>("feature_count");
    QTest::newRow("known, with description")
        << QStringLiteral("⛽ Дизорат") << QVariant(QStringLiteral("Расход топлива"))
        << QStringLiteral("⛽") << QStringLiteral("✅ Два режима рядом: прогноз и факт") << 5;
    // An empty description is still a description: the card gets a label with no text. A missing
    // member gives no label at all.
    QTest::newRow("game, empty description")
        << QStringLiteral("🎲 Картуна") << QVariant(QString()) << QStringLiteral("🎲")
        << QStringLiteral("🎮 Карточная игра") << 5;
    QTest::newRow("unknown, no description member")
        << QStringLiteral("🧩 Тягач") << QVariant() << QStringLiteral("🧩")
        << QStringLiteral("✅ Полная интеграция с историей и избранным") << 1;
    // Icon and title show the same text here, because the name has no blank to split at.
    QTest::newRow("one word, no description member")
        << QStringLiteral("Тягач") << QVariant() << QStringLiteral("Тягач")
        << QStringLiteral("✅ Полная интеграция с историей и избранным") << 1;
}

// The card's word-wrapped labels remember heights per width; each change that
// moves the height must still be seen, as a plain label in the same place sees it.
void TestMainPage::wrapped_heights_follow_changes() {
    FakeModule module(QStringLiteral("🚛 Вельтран"), nullptr);
    // The class declares no such property, so this creates a dynamic one, which the card reads by
    // name like a declared one.
    module.setProperty("description", QStringLiteral("Короткое описание"));
    std::unique_ptr<QFrame> card(tronvel::main_page::build_module_card(&module, {}));
    // Polishing applies the style sheet's font and margins, without which the heights would be
    // measured for another look.
    card->ensurePolished();
    QLabel* cached = child_label(card.get(), "card_description");
    QVERIFY(cached);
    // A child of the same parent, so it inherits the same sheets; the parent deletes it.
    auto* plain = new QLabel(cached->text(), cached->parentWidget());
    // Dressed by the card's rule for the description, as the cached one is.
    plain->setObjectName(cached->objectName());
    // Without word wrap the plain label would have no height for width to compare with.
    plain->setWordWrap(true);
    plain->setStyleSheet(cached->styleSheet());
    plain->ensurePolished();

    // Narrow and wide in turn: a width may be answered from a narrower one.
    const QList<int> widths = {40, 90, 200, 600, 250, 1000, 120, 160};
    // Compares both labels at all eight widths. A failed check leaves only this lambda; the step
    // name and width in the message tell which comparison it was.
    const auto same = [&](const char* step) {
        for (int w : widths) {
            // Ask twice: the second answer comes from the remembered heights.
            cached->heightForWidth(w);
            QVERIFY2(cached->heightForWidth(w) == plain->heightForWidth(w),
                     qPrintable(QStringLiteral("%1 at width %2").arg(QLatin1String(step)).arg(w)));
        }
    };
    same("as built");
    // Six repeats wrap to many lines at the narrow widths, so a height remembered for the short
    // text would show at once.
    const QString longer = QStringLiteral("Длинное описание расчёта 🚛 ").repeated(6);
    cached->setText(longer);
    plain->setText(longer);
    same("new text");
    // Both labels get the same sheet, the old one plus a bigger font: the text and the width stay,
    // and only the font moves the height.
    const QString bigger = cached->styleSheet() + QStringLiteral(" QLabel { font-size: 20pt; }");
    cached->setStyleSheet(bigger);
    plain->setStyleSheet(bigger);
    same("new style sheet");
    // The margins take 60 px from the text: at width 250, 190 px or fewer remain. A height stored
    // for 250 before this step no longer belongs to it.
    cached->setContentsMargins(30, 0, 30, 0);
    plain->setContentsMargins(30, 0, 30, 0);
    same("new margins");
    // The indent narrows the line without changing the text, font or margins, so it has to clear
    // the remembered heights by itself.
    cached->setIndent(25);
    plain->setIndent(25);
    same("new indent");
}

void TestMainPage::card_content() {
    QFETCH(QString, display_name);
    QFETCH(QVariant, description);
    QFETCH(QString, icon);
    QFETCH(QString, first_feature);
    QFETCH(int, feature_count);

    FakeModule module(display_name, nullptr);
    // An invalid QVariant means that the module has no such member, so the property is left unset
    // rather than set to an empty value.
    if (description.isValid()) module.setProperty("description", description);
    // The launch callback is empty because this test never clicks the button.
    std::unique_ptr<QFrame> card(tronvel::main_page::build_module_card(&module, {}));

    QCOMPARE(card->frameShape(), QFrame::Box);
    QCOMPARE(card->lineWidth(), 1);
    QCOMPARE(child_label(card.get(), "card_icon")->text(), icon);
    QCOMPARE(child_label(card.get(), "card_title")->text(), display_name);

    QLabel* desc = child_label(card.get(), "card_description");
    // The label must exist exactly when the member does, even if its text is empty.
    QCOMPARE(desc != nullptr, description.isValid());
    if (desc) {
        QCOMPARE(desc->text(), description.toString());
        QVERIFY(desc->wordWrap());
    }

    auto* features = card->findChild<QWidget*>(QStringLiteral("card_features"));
    QVERIFY(features);
    QCOMPARE(features->layout()->contentsMargins(), QMargins(10, 5, 10, 5));
    const QList<QLabel*> lines = features->findChildren<QLabel*>();
    // The count is checked before first() is called, which must not be used on an empty list.
    QCOMPARE(lines.size(), feature_count);
    QCOMPARE(lines.first()->text(), first_feature);
    for (QLabel* l : lines) QVERIFY(l->wordWrap());

    auto* button = card->findChild<QPushButton*>();
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("▶ Запустить ") + display_name);
    QCOMPARE(button->minimumHeight(), 35);

    // Top to bottom: title row, description, features, button.
    auto* layout = card->layout();
    // The title row is item 0. With a description at 1 the features are item 2; without it they
    // move up to 1.
    QCOMPARE(layout->indexOf(features), desc ? 2 : 1);
    // Counted from the end, so it holds with and without a description, and nothing may follow the
    // button.
    QCOMPARE(layout->indexOf(button), layout->count() - 1);
}

void TestMainPage::card_look_data() {
    QTest::addColumn<QString>("display_name");
    QTest::addColumn<QString>("menu_category");
    QTest::addColumn<bool>("amber");
    // The colour follows the list of known games, not the category that the module claims: this
    // game is amber even when filed with the calculators.
    QTest::newRow("game filed as a calculator")
        << QStringLiteral("🎯 Флотиса") << QStringLiteral("calculators") << true;
    QTest::newRow("game") << QStringLiteral("🎲 Картуна") << QStringLiteral("games") << true;
    QTest::newRow("calculator") << QStringLiteral("🚛 Вельтран") << QStringLiteral("calculators")
                                << false;
    // The reverse case: calling itself a game does not turn an unknown module amber.
    QTest::newRow("unknown filed as a game")
        << QStringLiteral("🧩 Тягач") << QStringLiteral("games") << false;
}

void TestMainPage::card_look() {
    QFETCH(QString, display_name);
    QFETCH(QString, menu_category);
    QFETCH(bool, amber);

    FakeModule module(display_name, nullptr);
    module.menu_category = menu_category;
    std::unique_ptr<QFrame> card(tronvel::main_page::build_module_card(&module, {}));
    const QImage image = rendered(card.get());
    // Halfway down, the left edge is straight, clear of any rounding at the corners.
    const int mid = image.height() / 2;

    // Left edge: 5px margin, then the border, then the padding's background.
    QCOMPARE(image.pixelColor(5, mid), amber ? AMBER : BLUE);
    QCOMPARE(image.pixelColor(12, mid), amber ? QColor("#fef7e0") : QColor(Qt::white));

    QLabel* title = child_label(card.get(), "card_title");
    // A colour from a style sheet ends up in the widget's palette, where it can be read without
    // looking for text pixels.
    QCOMPARE(title->palette().color(QPalette::WindowText), amber ? AMBER : BLUE);

    auto* button = card->findChild<QPushButton*>();
    // The button is grabbed alone, so the coordinates below count from its own corner and not from
    // the card's.
    const QImage face = button->grab().toImage();
    // Inside the rounded face, below the 5px top margin, clear of the text.
    QCOMPARE(face.pixelColor(4, 5 + (face.height() - 5) / 2), amber ? AMBER : BLUE);
}

void TestMainPage::card_parts_dressed_data() {
    QTest::addColumn<QString>("display_name");
    QTest::addColumn<bool>("amber");
    QTest::newRow("game") << QStringLiteral("🎲 Картуна") << true;
    QTest::newRow("calculator") << QStringLiteral("🚛 Вельтран") << false;
}

// The card dresses its labels and its button from its own sheet; each must
// come out as a widget in the same place that carries the design's
// declarations as a sheet of its own: same font, colour, box and pixels.
void TestMainPage::card_parts_dressed() {
    QFETCH(QString, display_name);
    QFETCH(bool, amber);
    FakeModule module(display_name, nullptr);
    module.setProperty("description", QStringLiteral("Описание модуля 🚛 для проверки"));
    std::unique_ptr<QFrame> card(tronvel::main_page::build_module_card(&module, {}));
    // The card is never shown in this test, so its size is set by hand: 320 px wide and as tall as
    // its wrapped labels need at that width.
    card->resize(320, card->heightForWidth(320));
    // Forces the layout to run now. Without it the parts would not yet have the sizes that the
    // comparison copies from them.
    card->layout()->activate();

    const QString title_colour = amber ? QStringLiteral("#FFA000") : QStringLiteral("#1976D2");
    // Pairs each label's object name with the declarations it should come out with. They are
    // written out here, not taken from the card, so that the test does not compare the card with
    // itself.
    const QList<QPair<const char*, QString>> parts{
        {"card_icon", QStringLiteral("font-size: 24px;")},
        {"card_title",
         QStringLiteral("font-size: 16px; font-weight: bold; color: %1;").arg(title_colour)},
        {"card_description", QStringLiteral("color: #666; font-size: 11pt; margin: 5px 0;")},
        {"card_feature", QStringLiteral("color: #333; font-size: 10pt; padding: 2px 0;")}};
    // The properties are compared before the pixels, so that a difference is reported at the first
    // property that shows it.
    const auto same_look = [](QWidget* shown, QWidget* own, const char* what) {
        // A widget that was never shown is not polished yet, and its font and margins would still
        // be the defaults.
        own->ensurePolished();
        QVERIFY2(shown->font() == own->font(), what);
        QVERIFY2(shown->palette().color(QPalette::WindowText) ==
                     own->palette().color(QPalette::WindowText),
                 what);
        QVERIFY2(shown->contentsMargins() == own->contentsMargins(), what);
        QVERIFY2(shown->sizeHint() == own->sizeHint(), what);
        // At the size the card's layout gave the part.
        own->resize(shown->size());
        QVERIFY2(shown->hasHeightForWidth() == own->hasHeightForWidth(), what);
        // heightForWidth() says something only for wrapped labels, so the others skip it.
        if (shown->hasHeightForWidth())
            QVERIFY2(shown->heightForWidth(150) == own->heightForWidth(150), what);
        QVERIFY2(shown->grab().toImage() == own->grab().toImage(), what);
    };
    for (const auto& part : parts) {
        QLabel* shown = child_label(card.get(), part.first);
        QVERIFY2(shown, part.first);
        // Same parent as the card's own label, so it inherits the same rules. It gets no object
        // name, so its look comes from the sheet given below rather than from rules for that name.
        auto* own = new QLabel(shown->text(), shown->parentWidget());
        // The wrap is set in code and not by the sheet, so it has to be copied.
        own->setWordWrap(shown->wordWrap());
        own->setStyleSheet(part.second);
        same_look(shown, own, part.first);
    }

    auto* shown = card->findChild<QPushButton*>(QStringLiteral("card_launch"));
    QVERIFY(shown);
    auto* own = new QPushButton(shown->text(), card.get());
    // The minimum height is not part of the style sheet either; without it the two size hints
    // could differ.
    own->setMinimumHeight(35);
    // The expected look comes from the shared button helper with the card's colours, so a change
    // in the helper reaches both buttons.
    own->setStyleSheet(tronvel::style::filled_button(
        QStringLiteral("QPushButton"), amber ? "#FFA000" : "#1976D2", amber ? "#FF8F00" : "#1565C0",
        QStringLiteral("border-radius: 5px; font-size: 11pt; font-weight: bold; padding: 8px;"
                       " margin-top: 5px;")));
    same_look(shown, own, "card_launch");
}

void TestMainPage::card_button_by_keyboard_data() {
    QTest::addColumn<QString>("display_name");
    QTest::addColumn<QString>("menu_category");
    QTest::newRow("calculator") << "🚛 Вельтран"
                                << "calculators";
    QTest::newRow("game") << "🎲 Картуна"
                          << "games";
}

// A focused launch button wears a dark frame and launches on Space.
void TestMainPage::card_button_by_keyboard() {
    QFETCH(QString, display_name);
    QFETCH(QString, menu_category);
    FakeModule module(display_name, nullptr);
    module.menu_category = menu_category;
    int launches = 0;
    std::unique_ptr<QFrame> card(tronvel::main_page::build_module_card(
        &module, [&](QObject*, const QString&) { ++launches; }));
    card->show();
    // Focus and key events need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(card.get()));

    auto* button = card->findChild<QPushButton*>();
    // The left edge, halfway down the face (below its 5px top margin).
    const auto edge = [button] {
        const QImage face = button->grab().toImage();
        // At x = 0 the focus frame covers the face. For a face 45 px high, y is 5 + 40 / 2 = 25.
        return face.pixelColor(0, 5 + (face.height() - 5) / 2);
    };
    const QColor frame(QStringLiteral("#1a2a3a"));
    QApplication::setActiveWindow(card.get());
    // hasFocus() is true only in the active window, so the test waits for the activation before it
    // touches the focus.
    QTRY_VERIFY(card->isActiveWindow());
    // Activating the card may already have given its only button the focus, and the unfocused look
    // has to be seen first.
    button->clearFocus();
    QVERIFY(!button->hasFocus());
    // Seeing no frame before the focus is set proves that the focus brings it, and that it is not
    // simply the button's usual edge.
    QVERIFY(edge() != frame);
    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    QCOMPARE(edge(), frame);
    // Space presses and releases the button, which counts as one click and one call of the launch
    // function.
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(launches, 1);
}

void TestMainPage::card_button_launches_its_module() {
    // Held by a smart pointer so that the test can destroy the module while the card lives on.
    auto module = std::make_unique<FakeModule>(QStringLiteral("📊 Ордиум"), nullptr);
    QList<QPair<QObject*, QString>> calls;
    std::unique_ptr<QFrame> card(tronvel::main_page::build_module_card(
        module.get(), [&](QObject* m, const QString& name) { calls << qMakePair(m, name); }));
    auto* button = card->findChild<QPushButton*>();

    button->click();
    // The click calls the launch function directly, so the result is there without waiting.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).first, static_cast<QObject*>(module.get()));
    QCOMPARE(calls.at(0).second, QStringLiteral("📊 Ордиум"));

    // Its module object gone, the card still names what it was built for.
    module.reset();
    button->click();
    QCOMPARE(calls.size(), 2);
    // The function gets null instead of a dangling pointer, so whoever handles the launch must be
    // ready for null and go by the name.
    QCOMPARE(calls.at(1).first, static_cast<QObject*>(nullptr));
    QCOMPARE(calls.at(1).second, QStringLiteral("📊 Ордиум"));
}

void TestMainPage::group_without_modules() {
    std::unique_ptr<QGroupBox> group(tronvel::main_page::build_modules_group({}, {}));
    QCOMPARE(group->title(), QStringLiteral("📦 ДОСТУПНЫЕ МОДУЛИ"));
    QCOMPARE(group->findChildren<QFrame*>(QStringLiteral("module_card")).size(), 0);
    // Only the message is in the layout: no card, no stretch and no second label.
    QCOMPARE(group->layout()->count(), 1);
    auto* label = qobject_cast<QLabel*>(group->layout()->itemAt(0)->widget());
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("❌ Модули не найдены. Проверьте папку modules/"));
    QCOMPARE(label->alignment(), Qt::AlignCenter);
}

void TestMainPage::page_with_empty_folder() {
    Shell shell;
    MainWindow& w = shell.window;
    // The cast gives null if the page uses another kind of layout, so each cast is checked before
    // use.
    QVBoxLayout* outer = qobject_cast<QVBoxLayout*>(w.main_content->layout());
    QVERIFY(outer);
    QCOMPARE(outer->contentsMargins(), QMargins(15, 15, 15, 15));
    QCOMPARE(outer->spacing(), 20);
    // Everything on the page sits inside the scroll area; the outer layout holds nothing else.
    QCOMPARE(outer->count(), 1);
    auto* scroll = qobject_cast<QScrollArea*>(outer->itemAt(0)->widget());
    QVERIFY(scroll);
    QVERIFY(scroll->widgetResizable());
    QCOMPARE(scroll->frameShape(), QFrame::NoFrame);

    QWidget* content = scroll->widget();
    auto* column = qobject_cast<QVBoxLayout*>(content->layout());
    QCOMPARE(column->spacing(), 20);
    // In order: header, favourites panel, information frame, modules group, footer. The item
    // numbers used below depend on this order.
    QCOMPARE(column->count(), 5);

    // Header: logo, title over version, stretch.
    auto* header = qobject_cast<QHBoxLayout*>(column->itemAt(0)->layout());
    QVERIFY(header);
    auto* logo = qobject_cast<QLabel*>(header->itemAt(0)->widget());
    QVERIFY(logo);
    // ReturnByValue picks the overload that returns the pixmap itself instead of a pointer. An
    // empty logo would have size 0 by 0.
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).size(), QSize(64, 64));
    QLayout* texts = header->itemAt(1)->layout();
    QCOMPARE(qobject_cast<QLabel*>(texts->itemAt(0)->widget())->text(), QStringLiteral("Тронвел"));
    // The version is written out here and again in the information text below, so both must be
    // changed with each new version.
    QCOMPARE(qobject_cast<QLabel*>(texts->itemAt(1)->widget())->text(),
             QStringLiteral("Версия 0.3.0 — сборник калькуляторов для перевозчика"));
    QVERIFY(header->itemAt(2)->spacerItem());

    QVERIFY(w.favorites_widget);
    QCOMPARE(column->itemAt(1)->widget(), static_cast<QWidget*>(w.favorites_widget));
    // Made inside the page, the panel still opens its dialogs over the window.
    QCOMPARE(w.favorites_widget->main_window, static_cast<QWidget*>(&w));

    auto* info = qobject_cast<QFrame*>(column->itemAt(2)->widget());
    QVERIFY(info);
    const QStringList info_texts = texts_of(info->findChildren<QLabel*>());
    QCOMPARE(info_texts,
             (QStringList{QStringLiteral("💡"),
                          QStringLiteral("Тронвел v0.3.0 — сохраняйте расчёты в избранное, "
                                         "возвращайтесь к ним позже, копируйте в Max и "
                                         "экспортируйте историю в Excel. Калькуляторы "
                                         "открываются в отдельных окнах. Для отдыха есть игры: "
                                         "Флотиса и Картуна.")}));
    auto* info_layout = qobject_cast<QHBoxLayout*>(info->layout());
    // Item 1 is the text. It takes the spare width, while the icon in item 0 keeps its own size.
    QCOMPARE(info_layout->stretch(1), 1);

    auto* group = qobject_cast<QGroupBox*>(column->itemAt(3)->widget());
    QVERIFY(group);
    QCOMPARE(group->title(), QStringLiteral("📦 ДОСТУПНЫЕ МОДУЛИ"));
    // The group's only label is the message, so no card title or feature line can be hiding in it.
    QCOMPARE(texts_of(group->findChildren<QLabel*>()),
             QStringList{QStringLiteral("❌ Модули не найдены. Проверьте папку modules/")});

    auto* footer = qobject_cast<QLabel*>(column->itemAt(4)->widget());
    QVERIFY(footer);
    QCOMPARE(footer->text(), tronvel::settings::maker_notice());
    QCOMPARE(footer->alignment(), Qt::AlignCenter);

    // The information frame's rule reaches its labels: the pale blue panel.
    const QImage frame = info->grab().toImage();
    // Halfway across, 3 px down is already inside the one-colour border and above the text; row 0
    // is the border itself.
    QCOMPARE(frame.pixelColor(frame.width() / 2, 3), QColor("#e8f0fe"));
    QCOMPARE(frame.pixelColor(frame.width() / 2, 0), BLUE);
}

void TestMainPage::favourites_panel_reopens() {
    Shell shell;
    Events events;
    FakeModule* module = shell.add(QStringLiteral("📦 Мерилан"), &events);
    // Emitted by hand in place of a click in the panel. The module runs before emit returns, so
    // the count can be checked on the next line.
    emit shell.window.favorites_widget->calculation_selected(
        record_for(QStringLiteral("📦 Мерилан")));
    QCOMPARE(module->runs, 1);
}

void TestMainPage::reopen_matching_data() {
    QTest::addColumn<QStringList>("discovered");
    QTest::addColumn<QString>("record");  // JSON text of the record
    QTest::addColumn<int>("expected");    // index of the module that runs, -1 for none
    const QStringList known{QStringLiteral("🚛 Вельтран"),
                            QStringLiteral("🛣️ Тарисвел")};
    QTest::newRow("exact") << known << QStringLiteral(R"({"module": "🛣️ Тарисвел"})")
                           << 1;
    // When two modules share a name, the one discovered first runs and the other stays untouched.
    QTest::newRow("first of equal names")
        << QStringList{QStringLiteral("🎲 Картуна"), QStringLiteral("🎲 Картуна")}
        << QStringLiteral(R"({"module": "🎲 Картуна"})") << 0;
    // Names are compared exactly, so a missing U+FE0F is a different name, even though both may
    // look the same on the screen.
    QTest::newRow("variation selector missing")
        << known << QStringLiteral(R"({"module": "🛣 Тарисвел"})") << -1;
    QTest::newRow("other emoji") << known << QStringLiteral(R"({"module": "🚚 Вельтран"})") << -1;
    QTest::newRow("name left the folder")
        << known << QStringLiteral(R"({"module": "📦 Мерилан"})") << -1;
    // A missing or non-text module must not match a module with no name.
    const QStringList unnamed{QString(), QStringLiteral("5")};
    QTest::newRow("no module") << unnamed << QStringLiteral(R"({"id": "1"})") << -1;
    QTest::newRow("module not text") << unnamed << QStringLiteral(R"({"module": 5})") << -1;
    QTest::newRow("module null") << unnamed << QStringLiteral(R"({"module": null})") << -1;
    QTest::newRow("not a map") << unnamed << QStringLiteral(R"(["5"])") << -1;
    // A null string makes the test pass an empty Record instead of parsing JSON.
    QTest::newRow("no record") << unnamed << QString() << -1;
}

void TestMainPage::reopen_matching() {
    QFETCH(QStringList, discovered);
    QFETCH(QString, record);
    QFETCH(int, expected);
    Shell shell;
    Events events;
    QList<FakeModule*> modules;
    for (const QString& name : discovered) modules << shell.add(name, &events);
    test_support::LogCapture log;

    const Record calculation =
        record.isNull() ? Record() : tronvel::make_record(Json::parse(record.toStdString()));
    shell.window.open_calculation(calculation);

    // Checks every module, so a wrong one that runs in addition to the right one is noticed too.
    for (int i = 0; i < modules.size(); ++i) QCOMPARE(modules.at(i)->runs, i == expected ? 1 : 0);
    // A record that matches no module is passed over without a line in the log.
    if (expected < 0) QCOMPARE(log.lines(), QStringList());
}

void TestMainPage::reopen_steps_in_time() {
    Shell shell;
    Events events;
    FakeModule* module = shell.add(QStringLiteral("🚛 Вельтран"), &events);
    FakeWindow window(&events);
    FakeWidget widget(&events);
    module->window = &window;
    module->widget = &widget;
    const Record calculation = record_for(module->display_name);
    // A deep copy of the JSON, so that a later change made through the shared handle would show.
    const Json before = *calculation;

    // Started right before the call, so the times below count from the reopening and not from the
    // start of the test.
    events.clock.start();
    shell.window.open_calculation(calculation);
    // Only run() happens inside the call; showing the window and loading the record wait for the
    // event loop.
    QCOMPARE(events.names, QStringList{QStringLiteral("run 🚛 Вельтран")});
    QVERIFY(!window.isVisible());

    QTRY_COMPARE(events.names, (QStringList{QStringLiteral("run 🚛 Вельтран"),
                                            QStringLiteral("show"), QStringLiteral("load")}));
    // Lower limits only, since timers may fire late on a busy machine. The order of the two steps
    // is checked by the list above.
    QVERIFY(events.time_of(QStringLiteral("show")) >= 100);
    QVERIFY(events.time_of(QStringLiteral("load")) >= 200);
    QVERIFY(window.isVisible());
    // The very record, untouched.
    QCOMPARE(widget.received.size(), 1);
    QCOMPARE(widget.received.first().get(), calculation.get());
    QCOMPARE(*calculation, before);
}

void TestMainPage::window_read_when_timer_fires() {
    Shell shell;
    Events events;
    FakeModule* module = shell.add(QStringLiteral("🚛 Вельтран"), &events);
    // The module has no window yet when run() returns, so a host that read the member only then
    // would never show this one.
    FakeWindow window(&events);
    shell.window.open_calculation(record_for(module->display_name));
    // Set after run returned, before the 100 ms step.
    module->window = &window;
    QTRY_VERIFY(window.isVisible());
}

void TestMainPage::window_restored_and_activated() {
    Shell shell;
    Events events;
    FakeModule* module = shell.add(QStringLiteral("🎯 Флотиса"), &events);
    FakeWindow window(&events);
    module->window = &window;
    // Brings the window into the state to be undone. It has to be seen minimized first, or the
    // check for no state could pass without any work by the host.
    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());

    shell.window.open_calculation(record_for(module->display_name));
    QTRY_COMPARE(window.windowState(), Qt::WindowNoState);
    // Restoring alone is not enough: the window must also become the active one.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&window));
}

void TestMainPage::window_without_widget() {
    Shell shell;
    Events events;
    FakeModule* module = shell.add(QStringLiteral("📦 Мерилан"), &events);
    FakeWindow window(&events);
    module->window = &window;
    // Offered too late on purpose: the host looks right after run() whether there is a widget at
    // all, and plans the load step only then.
    FakeWidget later(&events);

    shell.window.open_calculation(record_for(module->display_name));
    // A widget set only after run returned is not probed.
    module->widget = &later;
    QTRY_VERIFY(window.isVisible());
    // The window shows after 100 ms at the earliest, so by the end of this wait at least 350 ms
    // have passed, well beyond the 200 ms load step.
    QTest::qWait(250);
    QVERIFY(later.received.isEmpty());
    QCOMPARE(module->runs, 1);
}

void TestMainPage::member_changes_before_timers_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("replacement_used");
    // Two members by three changes make six rows; only "replaced" leaves something that the host
    // can use.
    for (const QString& member : {QStringLiteral("window"), QStringLiteral("widget")}) {
        const QByteArray m = member.toLatin1();
        QTest::newRow(m + ", deleted, pointer kept") << member << QStringLiteral("delete") << false;
        QTest::newRow(m + ", dropped") << member << QStringLiteral("clear") << false;
        QTest::newRow(m + ", replaced") << member << QStringLiteral("replace") << true;
    }
}

// Between run and the time-outs a module may delete, drop or replace its
// window or widget; the steps use what the module holds when they fire.
void TestMainPage::member_changes_before_timers() {
    QFETCH(QString, member);
    QFETCH(QString, change);
    QFETCH(bool, replacement_used);
    Shell shell;
    Events events;
    FakeModule* module = shell.add(QStringLiteral("⛽ Дизорат"), &events);
    // A flag, despite the name: true when the row is about the window, false for the widget.
    const bool window = member == QLatin1String("window");
    QWidget* first = window ? static_cast<QWidget*>(new FakeWindow(&events))
                            : static_cast<QWidget*>(new FakeWidget(&events));
    FakeWindow other_window(&events);
    FakeWidget other_widget(&events);
    // A reference to the pointer member itself, so each assignment to slot changes what the module
    // holds.
    QWidget*& slot = window ? module->window : module->widget;
    slot = first;
    const Record calculation = record_for(module->display_name);

    // run() has returned after this line and the timers are pending; the changes below fall into
    // that gap.
    shell.window.open_calculation(calculation);
    delete first;  // "delete" leaves the module's member dangling
    if (change == QLatin1String("clear"))
        slot = nullptr;
    else if (change == QLatin1String("replace"))
        slot = window ? static_cast<QWidget*>(&other_window) : &other_widget;
    // Long enough for both steps, at 100 and 200 ms, to have fired.
    QTest::qWait(300);
    if (window) {
        // Only a replacement may be shown. After "delete" and "clear" the other window was never
        // given to the module, so it must stay hidden.
        QCOMPARE(other_window.isVisible(), replacement_used);
    } else {
        QCOMPARE(other_widget.received.size(), replacement_used ? 1 : 0);
        // The replacement gets the same record object that was passed in, not a copy.
        if (replacement_used) QCOMPARE(other_widget.received.first().get(), calculation.get());
    }
    // The replacements are destroyed before the shell, which still owns the module, so the module
    // must let go of them first.
    slot = nullptr;
}

void TestMainPage::module_gone_before_timers() {
    Shell shell;
    Events events;
    FakeModule* module = shell.add(QStringLiteral("🎲 Картуна"), &events);
    FakeWindow window(&events);
    FakeWidget widget(&events);
    // Both outlive the module in this test, so a host that kept their pointers for itself would
    // still show and fill them.
    module->window = &window;
    module->widget = &widget;

    shell.window.open_calculation(record_for(module->display_name));
    // A rescan drops the instance.
    shell.window.module_manager->available_modules.removeAll(module);
    // Removed from the list first, so that the manager is not left with a pointer to a deleted
    // object.
    delete module;
    // The pending steps fire in this time and have to notice that their module no longer exists.
    QTest::qWait(300);
    QVERIFY(!window.isVisible());
    QVERIFY(widget.received.isEmpty());
}

// What a hostile or careless module does to the host: the host goes on. (A
// window getter handing back a deleted window, null written into the
// status bar, host members deleted.)
void TestMainPage::hostile_module_data() {
    // The value picks the branch in hostile_module(); the row name is only for the report.
    QTest::addColumn<QString>("act");
    QTest::newRow("window deleted by the module") << "deleted window";
    QTest::newRow("null written into the host's members") << "write null";
    QTest::newRow("status bar deleted") << "delete status bar";
    QTest::newRow("toolbar deleted") << "delete toolbar";
    QTest::newRow("favourites panel deleted") << "delete favourites";
    QTest::newRow("calculators menu deleted") << "delete menu";
}

void TestMainPage::hostile_module() {
    QFETCH(QString, act);
    Shell shell;
    Events events;
    MainWindow& w = shell.window;
    FakeModule* module = shell.add(QStringLiteral("🚛 Вельтран"), &events);
    // Remembered so that the attempt to write null can be shown to have changed nothing.
    QStatusBar* bar = w.status_bar;
    if (act == "deleted window") {
        module->window = new FakeWindow(&events);
        delete module->window;  // and kept
        // Both members now hold the address of the deleted window, so the show step and the load
        // step each meet it.
        module->widget = module->window;
    } else if (act == "write null") {
        // setProperty() returns false for a property that cannot be written, but also for a name
        // that is not declared. That is why the member itself is compared afterwards.
        for (const char* member : {"status_bar", "toolbar", "calc_menu", "modules_label"})
            QVERIFY(!w.setProperty(member, QVariant::fromValue<QObject*>(nullptr)));
        QCOMPARE(w.status_bar, bar);
    } else if (act == "delete status bar") {
        delete w.status_bar;
        // The label is a child of the status bar and goes with it; both members must read as null
        // and not dangle.
        QVERIFY(!w.status_bar && !w.modules_label);
    } else if (act == "delete toolbar") {
        delete w.toolbar;
        QVERIFY(!w.toolbar);
    } else if (act == "delete favourites") {
        delete w.favorites_widget;
        QVERIFY(!w.favorites_widget);
        // The property must report null as well, since a module reads the host through properties.
        QVERIFY(!w.property("favorites_widget").value<QObject*>());
    } else if (act == "delete menu") {
        delete w.calc_menu;
        // The window and the manager each refer to the same menu, so both have to notice that it
        // is gone.
        QVERIFY(!w.calc_menu && !w.module_manager->calc_menu);
    }
    // Everything that touches those members afterwards.
    shell.window.open_calculation(record_for(module->display_name));
    // Lets the delayed steps run against the damaged host before the calls below.
    QTest::qWait(300);
    // Stands in for a failed save, whose message the window puts in its status bar if there is
    // one.
    emit w.history_manager->save_failed(
        QStringLiteral("⚠️ Не удалось сохранить историю: x"));
    w.toggle_toolbar(false);
    w.toggle_statusbar(false);
    w.update_time();
    w.module_manager->register_module(module);
    // Registering a module only adds it to the menu, so the reopening remains the single run.
    QCOMPARE(module->runs, 1);
    // In these two rows the status bar is still there, so the message must have reached it. In the
    // rows that delete something, getting this far is the check.
    if (act == "write null" || act == "deleted window")
        QCOMPARE(w.status_bar->currentMessage(),
                 QStringLiteral("⚠️ Не удалось сохранить историю: x"));
}

void TestMainPage::run_throws() {
    Shell shell;
    Events events;
    FakeModule* broken = shell.add(QStringLiteral("🚛 Вельтран"), &events);
    FakeWindow window(&events);
    FakeWidget widget(&events);
    // The window and widget are set so that the delayed steps would have something to work on if
    // they were wrongly planned.
    broken->window = &window;
    broken->widget = &widget;
    broken->on_run = [] { throw std::runtime_error("no fuel"); };
    FakeModule* sound = shell.add(QStringLiteral("📦 Мерилан"), &events);
    test_support::LogCapture log;

    test_support::BoxSeen box;
    // Must be set up before the call below, because the error box opens and is answered inside
    // open_calculation(). The returned object is kept until the end of the test.
    auto answer = test_support::answer_box(&box);
    shell.window.open_calculation(record_for(broken->display_name));
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Ошибка"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY(box.text.contains(QStringLiteral("no fuel")));
    // Exactly one line: the error is reported where it is caught and not again further up.
    QCOMPARE(log.messages().filter(QStringLiteral("main - ERROR - ")).size(), 1);
    QVERIFY(log.messages()
                .filter(QStringLiteral("main - ERROR - "))
                .first()
                .contains(QStringLiteral("no fuel")));

    // A module that failed to open is neither brought forward nor filled.
    QTest::qWait(300);
    QVERIFY(!window.isVisible());
    QVERIFY(widget.received.isEmpty());

    // A launch that failed must not keep the next one from working.
    shell.window.open_calculation(record_for(sound->display_name));
    QCOMPARE(sound->runs, 1);
}

void TestMainPage::load_calculation_throws() {
    Shell shell;
    Events events;
    FakeModule* module = shell.add(QStringLiteral("📊 Ордиум"), &events);
    FakeWidget widget(&events);
    widget.throws = true;
    // The module has no window at all, so the load step has to work without the show step.
    module->widget = &widget;
    test_support::LogCapture log;

    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box);
    shell.window.open_calculation(record_for(module->display_name));
    // The error comes from the delayed load step, not from the call above, so the test has to wait
    // for the box.
    QTRY_VERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Ошибка"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    // Called once and not tried again after the exception.
    QCOMPARE(widget.received.size(), 1);
    QCOMPARE(log.messages().filter(QStringLiteral("main - ERROR - ")).size(), 1);
}

void TestMainPage::plugin_cards_in_order_data() {
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("expected");
    // The folders are given in another order than the expected cards, and the unknown module ends
    // up last.
    QTest::newRow("four") << QStringList{QStringLiteral("known/dizorat"),
                                         QStringLiteral("known/unknown"),
                                         QStringLiteral("known/kartuna"),
                                         QStringLiteral("known/veltran")}
                          << QStringList{QStringLiteral("🚛 Вельтран"), QStringLiteral("⛽ Дизорат"),
                                         QStringLiteral("🎲 Картуна"),
                                         QStringLiteral("🧪 Незнакомец")};
    QTest::newRow("all known and one unknown")
        << QStringList{QStringLiteral("known/unknown"), QStringLiteral("known/kartuna"),
                       QStringLiteral("known/flotisa"), QStringLiteral("known/ordium"),
                       QStringLiteral("known/dizorat"), QStringLiteral("known/tarisvel"),
                       QStringLiteral("known/merilan"), QStringLiteral("known/veltran")}
        << QStringList{QStringLiteral("🚛 Вельтран"),
                       QStringLiteral("📦 Мерилан"),
                       QStringLiteral("🛣️ Тарисвел"),
                       QStringLiteral("⛽ Дизорат"),
                       QStringLiteral("📊 Ордиум"),
                       QStringLiteral("🎯 Флотиса"),
                       QStringLiteral("🎲 Картуна"),
                       QStringLiteral("🧪 Незнакомец")};
}

void TestMainPage::plugin_cards_in_order() {
    QFETCH(QStringList, folders);
    QFETCH(QStringList, expected);
    // Built in the test and not in init(), because each row needs its own set of plug-ins.
    PluginShell shell(folders);
    // Checked first, so a module that failed to load shows up as a wrong count and not as a
    // puzzling order.
    QCOMPARE(shell.window->module_manager->available_modules.size(), expected.size());
    auto* group = shell.window->main_content->findChild<QGroupBox*>();
    QVERIFY(group);
    // The order of the layout and the order on the screen are checked apart: the second also sees
    // whether the cards were really placed that way.
    QCOMPARE(layout_titles(group), expected);
    QCOMPARE(card_titles(shell.window->main_content), expected);
}

void TestMainPage::plugin_card_looks_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("display_name");
    QTest::addColumn<bool>("amber");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QStringList>("features");  // empty: the known list, unchecked here
    const char32_t road[] = {0x1F6E3, 0xFE0F};
    const QStringList other{QStringLiteral("✅ Полная интеграция с историей и избранным")};
    // The same rule as in card_look_data(), but with the category read from a real plug-in.
    QTest::newRow("game filed as a calculator")
        << QStringLiteral("pool/flotisa_calc") << QStringLiteral("🎯 Флотиса") << true
        << QStringLiteral("🎯") << QStringList{};
    QTest::newRow("unknown filed as a game") << QStringLiteral("pool/unknown_game")
                                             << QStringLiteral("🧪 Игра без списка")
                                             << false << QStringLiteral("🧪") << other;
    // A module without a category still gets a card, in blue.
    QTest::newRow("unknown without category")
        << QStringLiteral("known/unknown") << QStringLiteral("🧪 Незнакомец") << false
        << QStringLiteral("🧪") << other;
    QTest::newRow("variation selector in the icon")
        << QStringLiteral("known/tarisvel") << QStringLiteral("🛣️ Тарисвел") << false
        << QString::fromUcs4(road, 2) << QStringList{};
}

void TestMainPage::plugin_card_looks() {
    QFETCH(QString, folder);
    QFETCH(QString, display_name);
    QFETCH(bool, amber);
    QFETCH(QString, icon);
    QFETCH(QStringList, features);
    // One module per row, so the page holds a single card.
    PluginShell shell({folder});
    QFrame* card = shell.card(display_name);
    QVERIFY(card);

    QCOMPARE(child_label(card, "card_icon")->text(), icon);
    // An empty list in the row means that the lines are not compared; feature_lines() covers the
    // known lists.
    if (!features.isEmpty())
        QCOMPARE(texts_of(card->findChild<QWidget*>(QStringLiteral("card_features"))
                              ->findChildren<QLabel*>()),
                 features);
    const QImage image = card->grab().toImage();
    // grab() draws the card alone, so x = 5 counts from its own edge: the first pixel after the 5
    // px margin.
    QCOMPARE(image.pixelColor(5, image.height() / 2), amber ? AMBER : BLUE);
    QCOMPARE(child_label(card, "card_title")->palette().color(QPalette::WindowText),
             amber ? AMBER : BLUE);
}

void TestMainPage::plugin_card_launches_discovered_instance() {
    PluginShell shell({QStringLiteral("known/veltran"), QStringLiteral("known/merilan")});
    const QString name = QStringLiteral("🚛 Вельтран");
    // A QPointer turns null when its object is deleted, and runs_of() would then give -1 instead
    // of a count.
    QPointer<QObject> first(shell.discovered(name));
    shell.click(name);
    QCOMPARE(runs_of(first), 1);

    // A rescan brings fresh instances; the card follows the discovered one.
    QCOMPARE(shell.window->module_manager->scan_modules(), 2);
    QPointer<QObject> second(shell.discovered(name));
    // Both are alive at this point and differ, so the scan made a new instance and kept the old
    // one.
    QVERIFY(second && second != first);
    shell.click(name);
    QCOMPARE(runs_of(second), 1);
    // The old instance keeps its single run, so the second click went to the new one only.
    QCOMPARE(runs_of(first), 1);

    // Gone from the folder: the card falls back to the instance it was built for.
    QVERIFY(module_test::remove_plugin_folder(shell.modules.path() + QStringLiteral("/veltran")));
    // Only the other module is counted now; the card of the removed one is still on the page.
    QCOMPARE(shell.window->module_manager->scan_modules(), 1);
    QVERIFY(!shell.discovered(name));
    shell.click(name);
    // The count goes from 1 to 2 on the instance from the start, while the one from the rescan
    // stays at 1. The fallback is the card's first module, not the latest.
    QCOMPARE(runs_of(first), 2);
    QCOMPARE(runs_of(second), 1);
}

void TestMainPage::plugin_card_run_throws() {
    PluginShell shell({QStringLiteral("mixed/run_throws"), QStringLiteral("known/merilan")});
    test_support::LogCapture log;
    // Filled in when the error box opens during the click below, so it has to be ready beforehand.
    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box);
    shell.click(QStringLiteral("💥 Сбой запуска"));
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Ошибка"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    const QStringList errors = log.messages().filter(QStringLiteral("main - ERROR - "));
    // One failed launch gives one error line, and that line names the module.
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains(QStringLiteral("💥 Сбой запуска")));

    // The shell goes on.
    shell.click(QStringLiteral("📦 Мерилан"));
    QCOMPARE(runs_of(shell.discovered(QStringLiteral("📦 Мерилан"))), 1);
}

void TestMainPage::plugin_reopen_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("display_name");
    QTest::addColumn<QString>("record_module");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<bool>("loads");
    QTest::newRow("inactive module with a widget")
        << QStringLiteral("known/veltran") << QStringLiteral("🚛 Вельтран")
        << QStringLiteral("🚛 Вельтран") << true << true;
    // The window must come forward even though there is no widget to fill.
    QTest::newRow("window, no widget")
        << QStringLiteral("pool/window_only") << QStringLiteral("🪟 Только окно")
        << QStringLiteral("🪟 Только окно") << true << false;
    // A widget that lacks the method is left alone; the reopening does not count as an error for
    // it.
    QTest::newRow("widget without load_calculation")
        << QStringLiteral("pool/plain_widget") << QStringLiteral("🧱 Простой виджет")
        << QStringLiteral("🧱 Простой виджет") << true << false;
    // The module is in the folder, but the record's name lacks U+FE0F, so nothing runs.
    QTest::newRow("variation selector missing")
        << QStringLiteral("known/tarisvel") << QStringLiteral("🛣️ Тарисвел")
        << QStringLiteral("🛣 Тарисвел") << false << false;
}

void TestMainPage::plugin_reopen() {
    QFETCH(QString, folder);
    QFETCH(QString, display_name);
    QFETCH(QString, record_module);
    QFETCH(bool, runs);
    QFETCH(bool, loads);
    PluginShell shell({folder});
    QObject* module = shell.discovered(display_name);
    QVERIFY(module);
    // No module is registered in the menu, so the reopening has to find its module among the
    // discovered ones.
    QVERIFY(shell.window->module_manager->modules.isEmpty());
    const Record calculation = record_for(record_module);
    // The text is taken before the call, so a change made to the record on the way would make the
    // comparison fail.
    const QString expected_json = QString::fromStdString(calculation->dump());

    shell.window->open_calculation(calculation);
    QCOMPARE(runs_of(module), runs ? 1 : 0);
    if (!runs) {
        // Waits beyond the 200 ms step before leaving, so that a step planned by mistake would
        // still fire while the shell exists.
        QTest::qWait(250);
        return;
    }
    QWidget* window = module->property("window").value<QWidget*>();
    QVERIFY(window);
    // Nothing is handed over at once; the window comes forward, then the record.
    QVERIFY(loaded_by(module).isEmpty());
    QTRY_COMPARE(QApplication::activeWindow(), window);
    QVERIFY(window->isVisible());
    if (loads) {
        // The list holds exactly one text: the record was loaded once and arrived unchanged.
        QTRY_COMPARE(loaded_by(module), QStringList{expected_json});
    } else {
        // Nothing to wait for here, so the test gives a wrong load 250 ms to show itself.
        QTest::qWait(250);
        QVERIFY(loaded_by(module).isEmpty());
    }
}

// Saves a picture of the main page with the known test modules when
// TRONVEL_MAIN_PAGE_SHOT names the file; run it on a real display (xcb).
void TestMainPage::screenshot() {
    const QString out = qEnvironmentVariable("TRONVEL_MAIN_PAGE_SHOT");
    if (out.isEmpty()) QSKIP("TRONVEL_MAIN_PAGE_SHOT not set");
    test_support::TempHome home;
    // Uses the folder of built modules directly, without copies, as nothing in it is changed.
    MainWindow w(QStringLiteral(TRONVEL_TEST_MODULES_DIR "/known"));
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(500);
    // The position in pixels from the top; it is 0 when the variable is not set, which leaves the
    // page at its start.
    const int scroll_to = qEnvironmentVariableIntValue("TRONVEL_MAIN_PAGE_SCROLL");
    if (auto* area = w.main_content->findChild<QScrollArea*>()) {
        area->verticalScrollBar()->setValue(scroll_to);
        // Gives the page time to repaint at the new position before the picture is taken.
        QTest::qWait(200);
    }
    QVERIFY(w.grab().save(out));
}

// Creates the QApplication and runs the slots. The moc file after it is needed because the classes
// with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestMainPage)
#include "test_main_page.moc"
