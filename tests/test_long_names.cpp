// A module whose display name is 10,000 letters long: cut with "…" on its
// card, its menu entry and its row in the modules dialog, whole in their
// tooltips, and still the one identity that menus and rows go by.

#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "fixtures/modules/module_test_support.h"
#include "module_host/module_contract.h"
#include "module_host/module_manager.h"
#include "module_host/modules_dialog.h"
#include "shell/main_page.h"
#include "shell/main_window.h"
#include "support/test_support.h"

namespace {

// The emoji is a surrogate pair, so size() is 10,002 UTF-16 units; there is no blank anywhere in
// it.
const QString LONG_NAME = QStringLiteral("📏") + QString(10000, QChar(0x0416));
const QString ELLIPSIS = QStringLiteral("…");

// Cards share their object names, so the tooltip tells them apart. The first match wins and null
// means none. An empty tooltip finds a part whose text was not cut.
QWidget* child_named(QWidget* root, const char* object_name, const QString& tooltip) {
    for (QWidget* w : root->findChildren<QWidget*>(QLatin1String(object_name)))
        if (w->toolTip() == tooltip) return w;
    return nullptr;
}

// A cut text: shorter, ends with "…", and what it keeps is the start.
void verify_cut(const QString& shown, const QString& whole) {
    // Only the first 80 units go into the failure message, or a miss would print the whole name.
    QVERIFY2(shown.endsWith(ELLIPSIS), qPrintable(shown.left(80)));
    QVERIFY(shown.size() < 200);
    // The ellipsis is one UTF-16 unit, so chopped(1) takes off exactly that and leaves the kept
    // start.
    QVERIFY(whole.startsWith(shown.chopped(1)));
}

}  // namespace

class TestLongNames : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void card_keeps_the_page_narrow();
    void menu_entry_is_cut_and_keeps_its_identity();
    void dialog_row_is_cut_and_toggles();

private:
    // Members are destroyed in reverse order, so the window goes before the folder and home it was
    // built over, as in cleanup().
    std::unique_ptr<test_support::TempHome> home_;
    std::unique_ptr<module_test::PluginFolder> folder_;
    std::unique_ptr<MainWindow> window_;
    // Borrowed from the window's module list and looked up again by each init(); use it only while
    // window_ lives.
    QObject* module_ = nullptr;
};

// The plug-ins must be in the folder before the window is built, because available_modules is
// searched straight after its construction.
void TestLongNames::init() {
    home_ = std::make_unique<test_support::TempHome>();
    folder_ = std::make_unique<module_test::PluginFolder>();
    QVERIFY(folder_->add("long", "pool/long_name") && folder_->add("calc", "mixed/calc"));
    window_ = std::make_unique<MainWindow>(folder_->path());
    module_ =
        tronvel::main_page::find_module(window_->module_manager->available_modules, LONG_NAME);
    // When init() fails, Qt Test skips the test function, so the tests use module_ without
    // checking it.
    QVERIFY(module_);
}

void TestLongNames::cleanup() {
    window_.reset();
    folder_.reset();
    home_.reset();
}

void TestLongNames::card_keeps_the_page_narrow() {
    window_->showNormal();
    window_->resize(1200, 800);
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    auto* scroll = window_->main_content->findChild<QScrollArea*>();
    QVERIFY(scroll);
    // The layout may settle only after the window is exposed, hence the retry. Equal widths mean
    // the long name has not stretched the page past its viewport.
    QTRY_COMPARE(scroll->widget()->width(), scroll->viewport()->width());
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);

    auto* title =
        qobject_cast<QLabel*>(child_named(window_->main_content, "card_title", LONG_NAME));
    QVERIFY(title);
    verify_cut(title->text(), LONG_NAME);
    // Without a blank, the whole name is the icon label's text too.
    auto* icon = qobject_cast<QLabel*>(child_named(window_->main_content, "card_icon", LONG_NAME));
    QVERIFY(icon);
    verify_cut(icon->text(), LONG_NAME);
    auto* button =
        qobject_cast<QPushButton*>(child_named(window_->main_content, "card_launch", LONG_NAME));
    QVERIFY(button);
    // The prefix and the name are cut as one text, while the tooltip used for the lookup holds the
    // name alone.
    verify_cut(button->text(), QStringLiteral("▶ Запустить ") + LONG_NAME);

    button->click();
    QCOMPARE(module_->property("run_count").toInt(), 1);

    // A name that fits is left whole, without a tooltip.
    auto* calc = qobject_cast<QLabel*>(child_named(window_->main_content, "card_title", QString()));
    QVERIFY(calc);
    QCOMPARE(calc->text(), QStringLiteral("🧮 Счётчик"));

    const QString out = qEnvironmentVariable("TRONVEL_SCREENSHOT_DIR");
    if (!out.isEmpty()) {
        scroll->ensureWidgetVisible(button);
        QVERIFY(window_->grab().save(QDir(out).filePath(QStringLiteral("long_name_page.png"))));
    }
}

// register_module() is called directly, without the dialog, so the menu entry is the only thing
// under test.
void TestLongNames::menu_entry_is_cut_and_keeps_its_identity() {
    ModuleManager* manager = window_->module_manager;
    manager->register_module(module_);
    QMenu* menu = manager->calc_menu;
    QCOMPARE(menu->actions().size(), 1);
    QAction* entry = menu->actions().first();
    verify_cut(entry->text(), LONG_NAME);
    // The entry's text has lost most of the name, so entry_name() has to get it from elsewhere.
    QCOMPARE(ModuleManager::entry_name(entry), LONG_NAME);
    QCOMPARE(entry->toolTip(), LONG_NAME + QStringLiteral("\nДлинное имя"));
    QVERIFY(menu->sizeHint().width() < 800);

    // The duplicate check compares the whole name, not the cut text.
    test_support::LogCapture log;
    manager->register_module(module_);
    QCOMPARE(log.messages().last(), QStringLiteral("module_manager - INFO - Модуль ") + LONG_NAME +
                                        QStringLiteral(" уже есть в меню"));
    // Still one run from one trigger: the refused second registration added no second call.
    entry->trigger();
    QCOMPARE(module_->property("run_count").toInt(), 1);
}

void TestLongNames::dialog_row_is_cut_and_toggles() {
    window_->show();
    ModulesDialog dialog(window_.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCheckBox* box = nullptr;
    for (int row = 0; row < dialog.modules_list->count(); ++row) {
        auto* b = qobject_cast<QCheckBox*>(
            dialog.modules_list->itemWidget(dialog.modules_list->item(row)));
        // The row is found by the module object it carries, since its text is cut and cannot be
        // compared with the name.
        if (b && b->property("module").value<QObject*>() == module_) box = b;
    }
    QVERIFY(box);
    verify_cut(box->text(), LONG_NAME);
    QCOMPARE(box->toolTip(), LONG_NAME + QStringLiteral("\nДлинное имя"));
    QTRY_COMPARE(dialog.modules_list->horizontalScrollBar()->maximum(), 0);

    box->setChecked(true);
    // Ticking the box registers the module and adds its menu entry; clearing it must undo both.
    QCOMPARE(window_->module_manager->modules, QList<QObject*>{module_});
    QCOMPARE(window_->module_manager->calc_menu->actions().size(), 1);
    box->setChecked(false);
    QVERIFY(window_->module_manager->modules.isEmpty());
    QVERIFY(window_->module_manager->calc_menu->actions().isEmpty());

    const QString out = qEnvironmentVariable("TRONVEL_SCREENSHOT_DIR");
    if (!out.isEmpty())
        QVERIFY(dialog.grab().save(QDir(out).filePath(QStringLiteral("long_name_dialog.png"))));
}

// QTEST_MAIN creates the QApplication that the widgets need and runs init() and cleanup() around
// each test.
QTEST_MAIN(TestLongNames)
#include "test_long_names.moc"
