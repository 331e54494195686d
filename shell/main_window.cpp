/*
 * Builds the main window and hosts the modules: a module reached from here is run, raised and
 * filled through the contract helpers. The constructor sets up style, data folders and history,
 * then the bars, then the module manager, and last the page, because each stage reads members set
 * by an earlier one. Those members are also open to modules as properties, so a widget a module
 * deletes is set to null and the slots that may run later test for that. Cards on the page launch
 * modules directly; records chosen in the history or the favourites go through open_calculation,
 * which finishes its work in two delayed steps.
 */
#include "shell/main_window.h"

#include <tronvel/json_map.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSizePolicy>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "base/instance_lock.h"
#include "base/logging.h"
#include "base/settings.h"
#include "base/startup_steps.h"
#include "base/user_folders.h"
#include "history/export_command.h"
#include "history/favorites_widget.h"
#include "history/history_window.h"
#include "module_host/module_contract.h"
#include "module_host/modules_dialog.h"
#include "shell/about_dialog.h"
#include "shell/help_window.h"
#include "shell/main_page.h"
#include "store/customer_message.h"
#include "widgets/deferred_icon_style.h"
#include "widgets/icon.h"

using namespace tronvel;

namespace {

// The address an object-valued member holds, read without touching the
// object: a module may keep a pointer to a widget it has deleted.
const void* member_address(const QObject* object, const char* name) {
    // Null stands for three cases alike: no such property, a value that is not a QObject pointer,
    // and a pointer that is null.
    if (!contract::has_property(object, name)) return nullptr;
    const QVariant value = object->property(name);
    if (!(QMetaType::typeFlags(value.userType()) & QMetaType::PointerToQObject)) return nullptr;
    // The pointer is copied out of the variant's storage as plain bytes. A cast to QObject or
    // QWidget could read the meta-object of something already deleted; the address alone is enough
    // for comparing.
    return *static_cast<void* const*>(value.constData());
}

// One for every main window of the process; it goes with the application.
QStyle* window_style() {
    // QWidget::setStyle takes no ownership, so the application is made the parent. The QPointer
    // turns null when the application deletes the style, and an application created later in the
    // same process then gets a new one instead of a dangling pointer.
    static QPointer<DeferredIconStyle> style;
    if (!style) {
        style = new DeferredIconStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

}  // namespace

QSize MainWindow::fitting_minimum_size(const QSize& available, int title_bar) {
    // Width and height are limited separately. With 1366 × 728 free and a title bar of 30, the
    // height left is 698 and the result 1200 × 698; with 1920 × 1040 free it stays 1200 × 800.
    return QSize(1200, 800).boundedTo(QSize(available.width(), available.height() - title_bar));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The base class decides first: if the close is refused, the other windows must stay open too.
    QMainWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    // Only visible windows without a parent are closed here; a dialog that has this window as its
    // parent is passed over. Each one gets an ordinary close() and so its own close event.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible() && !window->parentWidget()) window->close();
}

MainWindow::MainWindow(const QString& modules_path) : QMainWindow(nullptr) {
    // Before any child and before the style sheet, which wraps it: every
    // widget of the window and its dialogs draw through it.
    setStyle(window_style());
    version = QString::fromLatin1(settings::VERSION);
    // The folders are made before the history manager is created, and the lock below needs the
    // manager's user_folder, so these three steps keep their order.
    script_dir = ensure_directories();
    history_manager = new HistoryManager(this);
    instance_lock_ = std::make_unique<InstanceLock>(history_manager->user_folder);
    startup_step("user folders and store");

    setWindowIcon(create_icon());
    setWindowTitle(QStringLiteral("🚛 Тронвел v") + version);
    // Without a screen the full 1200 × 800 is used. The title bar height is asked of the style set
    // at the top, since the window has no frame to measure yet.
    const QScreen* where = screen();
    setMinimumSize(where ? fitting_minimum_size(where->availableGeometry().size(),
                                                style()->pixelMetric(QStyle::PM_TitleBarHeight))
                         : QSize(1200, 800));
    showMaximized();
    startup_step("window maximised");
    // Before any child exists: each widget is polished once, with the sheet,
    // instead of the whole page being polished and measured again.
    apply_style();

    auto* central = new QWidget(this);
    auto* central_layout = new QVBoxLayout(central);
    central_layout->setContentsMargins(8, 8, 8, 8);
    central_layout->setSpacing(5);
    setCentralWidget(central);

    create_menu();
    create_toolbar();
    create_status_bar();
    // Connected once the status bar exists. The test inside is still needed, because a module can
    // delete the bar while the history manager goes on reporting failed saves.
    connect(history_manager, &HistoryManager::save_failed, this, [this](const QString& text) {
        if (status_bar) status_bar->showMessage(text, 10000);
    });
    startup_step("menus, tool bar, status bar");

    // Comes after the menus and bars, so that modules loaded here find calc_menu, toolbar,
    // status_bar and modules_label already set on the host. favorites_widget is still null at this
    // point and is filled by load_main_content.
    module_manager = new ModuleManager(this, modules_path);
    startup_step("module scan and load");

    main_content = new QWidget(central);
    central_layout->addWidget(main_content);
    load_main_content();
    startup_step("main page");

    // Registered only now because connect needs a live sender, and favorites_widget gets its value
    // while the page is built.
    forget_when_deleted(calc_menu);
    forget_when_deleted(toolbar);
    forget_when_deleted(status_bar);
    forget_when_deleted(modules_label);
    forget_when_deleted(time_label);
    forget_when_deleted(main_content);
    forget_when_deleted(favorites_widget);
    startup_step("style sheet");

    if (!EXCEL_AVAILABLE)
        QTimer::singleShot(3000, Qt::PreciseTimer, this, &MainWindow::show_excel_warning);

    logging::info(logging::MAIN, QStringLiteral("Программа запущена"));
    status_bar->showMessage(QStringLiteral("Готов к работе"), 3000);
    // Left to the end because the warning puts a label into the status bar.
    if (instance_lock_->other_pid()) warn_of_other_instance();
}

// Both programs keep their own lists and each save writes its own: what the
// other one added since it started is lost. Said once and kept in sight.
void MainWindow::warn_of_other_instance() {
    const QString text = QStringLiteral(
                             "Тронвел уже запущен с этой же папкой данных (процесс %1): "
                             "история и избранное одного окна затрут изменения другого")
                             .arg(instance_lock_->other_pid());
    logging::warning(logging::MAIN, text);
    // A permanent widget, unlike showMessage text, is not covered or timed out by later messages.
    // Index 0 puts it ahead of the module count and the clock.
    auto* label = new QLabel(
        QStringLiteral("⚠️ Запущен второй Тронвел (процесс %1)")
            .arg(instance_lock_->other_pid()),
        status_bar);
    label->setObjectName(QStringLiteral("other_instance_label"));
    label->setStyleSheet(QStringLiteral("color: #dc3545; font-weight: bold;"));
    label->setToolTip(text);
    status_bar->insertPermanentWidget(0, label);
    // The box runs its own event loop, so it is put off until control is back in the event loop;
    // opened directly it would hold up the constructor. With this window as context, the call is
    // dropped if the window goes first.
    QTimer::singleShot(0, this, [this, text] {
        QMessageBox::warning(this, QStringLiteral("Ошибка"), QStringLiteral("⚠️ ") + text);
    });
}

// Child widgets are deleted by the base class destructors, when the members declared here have
// already ended. Still connected, the destroyed handlers would write null into those dead members.
MainWindow::~MainWindow() {
    // The children go after this body; the members need no clearing then.
    for (const QMetaObject::Connection& c : forget_) disconnect(c);
}

// Defined here and not in the header, where FavoritesWidget is only forward declared: the
// conversion to QWidget* needs the full class.
QWidget* MainWindow::favorites_widget_object() const {
    return favorites_widget;
}

void MainWindow::create_menu() {
    QMenuBar* bar = menuBar();
    QFont font = bar->font();
    font.setPointSize(10);
    bar->setFont(font);

    QMenu* file_menu = bar->addMenu(QStringLiteral("📁 Файл"));
    QAction* modules_action =
        file_menu->addAction(QStringLiteral("🧩 Управление модулями"));
    connect(modules_action, &QAction::triggered, this, &MainWindow::show_modules_dialog);
    file_menu->addSeparator();
    QAction* history_action = file_menu->addAction(QStringLiteral("📜 Вся история"));
    connect(history_action, &QAction::triggered, this, &MainWindow::show_full_history);
    QAction* export_action = file_menu->addAction(QStringLiteral("📊 Экспорт истории в Excel"));
    connect(export_action, &QAction::triggered, this, &MainWindow::export_to_excel);
    file_menu->addSeparator();
    QAction* exit_action = file_menu->addAction(QStringLiteral("❌ Выход"));
    exit_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    // Leaves through close() rather than quitting the application, so closeEvent runs and takes
    // the modules' windows along.
    connect(exit_action, &QAction::triggered, this, &QWidget::close);

    // Stays empty here; modules reach it through the calc_menu property of the host.
    calc_menu = bar->addMenu(QStringLiteral("🧮 Калькуляторы"));

    QMenu* view_menu = bar->addMenu(QStringLiteral("👁️ Вид"));
    QAction* toolbar_action = view_menu->addAction(QStringLiteral("Показать панель инструментов"));
    toolbar_action->setCheckable(true);
    // Checked before the signal is connected, so toggle_toolbar is not called while the tool bar
    // does not exist yet. The status bar action below follows the same order.
    toolbar_action->setChecked(true);
    connect(toolbar_action, &QAction::toggled, this, &MainWindow::toggle_toolbar);
    QAction* statusbar_action = view_menu->addAction(QStringLiteral("Показать строку состояния"));
    statusbar_action->setCheckable(true);
    statusbar_action->setChecked(true);
    connect(statusbar_action, &QAction::toggled, this, &MainWindow::toggle_statusbar);

    QMenu* help_menu = bar->addMenu(QStringLiteral("❓ Справка"));
    QAction* help_action = help_menu->addAction(QStringLiteral("📚 Справка"));
    help_action->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help_action, &QAction::triggered, this, &MainWindow::show_help);
    QAction* about_action = help_menu->addAction(QStringLiteral("ℹ️ О программе"));
    connect(about_action, &QAction::triggered, this, &MainWindow::show_about);
    help_menu->addSeparator();
    QAction* site_action = help_menu->addAction(QStringLiteral("🌐 Сайт программы"));
    connect(site_action, &QAction::triggered, this, &MainWindow::open_site);
    QAction* vk_action = help_menu->addAction(QStringLiteral("📱 Группа ВК"));
    connect(vk_action, &QAction::triggered, this, &MainWindow::open_vk);
}

void MainWindow::create_toolbar() {
    toolbar = new QToolBar(QStringLiteral("Панель инструментов"), this);
    toolbar->setMovable(true);
    toolbar->setIconSize(QSize(24, 24));
    QFont font = toolbar->font();
    font.setPointSize(10);
    toolbar->setFont(font);
    addToolBar(Qt::TopToolBarArea, toolbar);

    auto* modules_btn =
        new QPushButton(QStringLiteral("🧩 Управление модулями"), toolbar);
    modules_btn->setMinimumHeight(35);
    connect(modules_btn, &QPushButton::clicked, this, &MainWindow::show_modules_dialog);
    toolbar->addWidget(modules_btn);

    // An empty widget that takes up the spare width and so pushes the version label to the far
    // end.
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);

    auto* version_label =
        new QLabel(QStringLiteral("  v") + version + QStringLiteral("  "), toolbar);
    version_label->setStyleSheet(QStringLiteral("color: #666; padding: 5px; font-size: 10pt;"));
    toolbar->addWidget(version_label);
}

void MainWindow::create_status_bar() {
    status_bar = new QStatusBar(this);
    setStatusBar(status_bar);
    QFont font = status_bar->font();
    font.setPointSize(10);
    status_bar->setFont(font);

    // Must exist before the module manager is created, since modules can ask the host for it;
    // until something changes it, the text reads zero.
    modules_label = new QLabel(QStringLiteral("0 модулей загружено"), status_bar);
    status_bar->addPermanentWidget(modules_label);
    time_label = new QLabel(status_bar);
    status_bar->addPermanentWidget(time_label);

    timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &MainWindow::update_time);
    timer->start();
    // Fills the clock at once; otherwise it would be blank until the first tick a second later.
    update_time();
}

void MainWindow::update_time() {
    // The timer belongs to the window and keeps ticking even after a module has deleted the label.
    if (!time_label) return;
    // The C locale's digits, whatever the desktop's locale writes.
    time_label->setText(QStringLiteral("  ") +
                        QLocale::c().toString(QTime::currentTime(), QStringLiteral("HH:mm:ss")) +
                        QStringLiteral("  "));
}

void MainWindow::apply_style() {
    // Works on a copy and hands it back with setPalette, since palette() gives no write access.
    // The colours are fixed, so a dark desktop theme does not mix with the light style sheet; 240,
    // 240, 240 is the sheet's #f0f0f0.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    palette.setColor(QPalette::AlternateBase, QColor(245, 245, 245));
    palette.setColor(QPalette::Text, QColor(0, 0, 0));
    palette.setColor(QPalette::Button, QColor(240, 240, 240));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    setPalette(palette);

    // Keep frame plus padding equal in the normal and the focus rule: 1 + 5 = 2 + 4 vertically and
    // 1 + 10 = 2 + 9 horizontally. Changing one number alone makes a button's text jump when it
    // gets focus.
    setStyleSheet(QStringLiteral(
        "QMainWindow { background-color: #f0f0f0; }"
        "QMenuBar { background-color: #f0f0f0; border-bottom: 1px solid #c0c0c0; }"
        "QToolBar { background-color: #f0f0f0; border-bottom: 1px solid #c0c0c0; }"
        "QPushButton { background-color: #e0e0e0; border: 1px solid #a0a0a0; border-radius: 4px;"
        " padding: 5px 10px; }"
        "QPushButton:hover { background-color: #d0d0d0; }"
        // One pixel more frame on focus, one less padding: the text stays put.
        "QPushButton:focus { border: 2px solid #0D47A1; padding: 4px 9px; }"));
}

void MainWindow::toggle_toolbar(bool visible) {
    if (toolbar) toolbar->setVisible(visible);
}
void MainWindow::toggle_statusbar(bool visible) {
    if (status_bar) status_bar->setVisible(visible);
    // Shown again, it shows the time of now, not of the last tick.
    if (visible) update_time();
}

void MainWindow::show_modules_dialog() {
    ModulesDialog dialog(this);
    dialog.exec();
}

void MainWindow::show_full_history() {
    HistoryWindow dialog(history_manager, this);
    // exec() below runs a nested event loop, so a record can be opened while the dialog is still
    // up.
    connect(&dialog, &HistoryWindow::calculation_selected, this, &MainWindow::open_calculation);
    dialog.exec();
    // Done however the dialog was closed, as its result is not looked at. The pointer is tested
    // after exec() because the panel may have been deleted in the meantime.
    if (favorites_widget) favorites_widget->refresh();
}

void MainWindow::export_to_excel() {
    run_export_command(history_manager, this);
}

void MainWindow::show_help() {
    HelpWindow dialog(this);
    dialog.exec();
}

void MainWindow::show_about() {
    AboutDialog dialog(this);
    dialog.exec();
}

void MainWindow::open_site() {
    QDesktopServices::openUrl(QUrl(settings::site_url()));
}
void MainWindow::open_vk() {
    QDesktopServices::openUrl(QUrl(settings::community_url()));
}

void MainWindow::show_excel_warning() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Экспорт в Excel"),
                    QStringLiteral("📊 Для экспорта в Excel требуется библиотека ") +
                        settings::spreadsheet_library() + QStringLiteral("\n\n") +
                        settings::spreadsheet_install_command(),
                    QMessageBox::Ok, this);
    box.exec();
}

QString MainWindow::customer_message(const tronvel::Record& calculation) const {
    // A null record gives an empty string; modules can call this through the meta-object, so the
    // test cannot be left to the callers.
    if (!calculation) return QString();
    return tronvel::build_customer_message(*calculation);
}

void MainWindow::load_main_content() {
    // Called back by build_main_page with the parent it has chosen. Setting favorites_widget is a
    // side effect the constructor relies on afterwards.
    const auto make_favorites = [this](QWidget* parent) {
        // Made in the page, where it stays; the window opens its dialogs.
        favorites_widget = new FavoritesWidget(history_manager, parent);
        favorites_widget->main_window = this;
        connect(favorites_widget, &FavoritesWidget::calculation_selected, this,
                &MainWindow::open_calculation);
        return favorites_widget;
    };

    // A snapshot that decides which cards are built. The launch handler looks in the manager's
    // current list instead, so it does not depend on this copy.
    const QList<QObject*> discovered =
        module_manager ? module_manager->available_modules : QList<QObject*>();
    main_page::build_main_page(
        main_content, version, make_favorites, discovered,
        [this](QObject* card_module, const QString& name) {
            // After a rescan the card's own object may be stale or gone: launch
            // the discovered instance of the same name, like a re-opening does.
            QObject* module = nullptr;
            if (module_manager)
                module = main_page::find_module(module_manager->available_modules, name);
            // The card's own module is only the fallback, for a name no longer in the list; if
            // that object is gone as well, the click does nothing.
            if (!module) module = card_module;
            if (!module) return;
            contract::guarded(name, QStringLiteral("run"), logging::MAIN, this,
                              [module] { contract::call(module, "run"); });
        });
    // Polished now, the page is polished once more by the window's style sheet
    // and keeps the sizes measured then. Left unpolished, it is measured with
    // its first fonts when the style sheet arrives and again after the first
    // polish at show, the favourites list included, item by item.
    for (QWidget* widget : main_content->findChildren<QWidget*>()) widget->ensurePolished();
}

void MainWindow::open_calculation(const tronvel::Record& calculation) {
    // A null record, one that is not a JSON object, or one without a text "module" is ignored
    // without a message, as is a name that matches no module exactly.
    if (!calculation || !calculation->is_object() || !module_manager) return;
    const std::optional<QString> module_name = json_map::text(*calculation, "module");
    if (!module_name) return;
    const QString name = *module_name;

    QObject* found = main_page::find_module(module_manager->available_modules, name);
    if (!found) return;
    // Taken before run, which is module code and may end with the module itself deleted; the raw
    // pointer is not used after that call.
    QPointer<QObject> module(found);

    const bool ran = contract::guarded(name, QStringLiteral("run"), logging::MAIN, this,
                                       [found] { contract::call(found, "run"); });
    // A module that failed to open is not brought forward or filled.
    if (!ran || !module) return;

    // The window is read when the time-out fires; one that was already set
    // now and has been deleted since must not be touched.
    const void* window_then = member_address(module, "window");
    // The address and the guard are used together: the address tells whether the property still
    // names the same window, the guard whether that window still lives.
    QPointer<QWidget> window_alive(contract::widget_property(module, "window"));
    QTimer::singleShot(100, this, [this, module, window_then, window_alive] {
        if (!module) return;
        // Same address and dead guard: the property is stale, so stop before anything follows the
        // pointer. A different address means the module has made a new window, which is raised; if
        // there was none at first, one set within the 100 ms is raised too.
        if (window_then && member_address(module, "window") == window_then && !window_alive) return;
        activate_module_window(module);
    });

    QWidget* widget = contract::widget_property(module, "widget");
    // Only the filling ends here: the timer above is already set, so a module that cannot load a
    // record still has its window brought forward.
    if (!widget || !contract::offers_load_calculation(widget)) return;
    const void* probed = member_address(module, "widget");
    QPointer<QWidget> probed_alive(widget);
    // 200 ms against 100 ms, so raising the window is due before filling it. The record is
    // captured by value because the caller's reference need not last that long.
    QTimer::singleShot(200, this, [this, module, probed, probed_alive, calculation, name] {
        if (!module) return;
        // The module's widget at this moment; the one probed may have gone.
        const void* current = member_address(module, "widget");
        if (!current) return;
        if (current == probed && !probed_alive) return;
        // An unchanged address reuses the guarded pointer. A replaced widget is read afresh from
        // the property, which may yield null, hence the test before the call.
        QPointer<QWidget> target =
            current == probed ? probed_alive.data() : contract::widget_property(module, "widget");
        contract::guarded(name, QStringLiteral("load_calculation"), logging::MAIN, this,
                          [target, calculation] {
                              if (target) contract::call_load_calculation(target, calculation);
                          });
    });
}

void MainWindow::activate_module_window(QObject* module) {
    QWidget* window = contract::widget_property(module, "window");
    if (!window) return;
    // showNormal brings back a minimised or hidden window, but also takes a maximised one out of
    // that state. raise() changes the stacking and activateWindow() asks for the keyboard focus,
    // so both are needed.
    window->showNormal();
    window->raise();
    window->activateWindow();
}
