#include "shell/main_window.h"

#include <QAction>
#include <QDesktopServices>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QSizePolicy>
#include <QTime>
#include <QUrl>
#include <QVBoxLayout>

#include "app/instance_lock.h"
#include "app/logging.h"
#include "app/settings.h"
#include "app/user_folders.h"
#include "history/customer_message.h"
#include "history/export_command.h"
#include "history/favorites_widget.h"
#include "history/history_window.h"
#include "module_host/modules_dialog.h"
#include "shell/about_dialog.h"
#include "shell/help_window.h"
#include "shell/icon.h"

using namespace tronvel;

MainWindow::MainWindow(const QString& modules_path) : QMainWindow(nullptr) {
    version = QString::fromLatin1(settings::VERSION);
    script_dir = ensure_directories();
    history_manager = new HistoryManager(this);
    instance_lock_ = std::make_unique<InstanceLock>(history_manager->user_folder);

    setWindowIcon(create_icon());
    setWindowTitle(QStringLiteral("🚛 Тронвел v") + version);
    setMinimumSize(1200, 800);
    showMaximized();

    auto* central = new QWidget(this);
    auto* central_layout = new QVBoxLayout(central);
    central_layout->setContentsMargins(8, 8, 8, 8);
    central_layout->setSpacing(5);
    setCentralWidget(central);

    create_menu();
    create_toolbar();
    create_status_bar();
    connect(history_manager, &HistoryManager::save_failed, this, [this](const QString& text) {
        if (status_bar) status_bar->showMessage(text, 10000);
    });

    module_manager = new ModuleManager(this, modules_path);

    main_content = new QWidget(central);
    central_layout->addWidget(main_content);
    load_main_content();

    apply_style();
    forget_when_deleted(calc_menu);
    forget_when_deleted(toolbar);
    forget_when_deleted(status_bar);
    forget_when_deleted(modules_label);
    forget_when_deleted(time_label);
    forget_when_deleted(main_content);
    forget_when_deleted(favorites_widget);

    if (!EXCEL_AVAILABLE)
        QTimer::singleShot(3000, Qt::PreciseTimer, this, &MainWindow::show_excel_warning);

    logging::info(logging::MAIN, QStringLiteral("Программа запущена"));
    status_bar->showMessage(QStringLiteral("Готов к работе"), 3000);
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
    auto* label = new QLabel(
        QStringLiteral("⚠️ Запущен второй Тронвел (процесс %1)")
            .arg(instance_lock_->other_pid()),
        status_bar);
    label->setObjectName(QStringLiteral("other_instance_label"));
    label->setStyleSheet(QStringLiteral("color: #dc3545; font-weight: bold;"));
    label->setToolTip(text);
    status_bar->insertPermanentWidget(0, label);
    QTimer::singleShot(0, this, [this, text] {
        QMessageBox::warning(this, QStringLiteral("Ошибка"), QStringLiteral("⚠️ ") + text);
    });
}

MainWindow::~MainWindow() {
    // The children go after this body; the members need no clearing then.
    for (const QMetaObject::Connection& c : forget_) disconnect(c);
}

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
    connect(exit_action, &QAction::triggered, this, &QWidget::close);

    calc_menu = bar->addMenu(QStringLiteral("🧮 Калькуляторы"));

    QMenu* view_menu = bar->addMenu(QStringLiteral("👁️ Вид"));
    QAction* toolbar_action = view_menu->addAction(QStringLiteral("Показать панель инструментов"));
    toolbar_action->setCheckable(true);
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

    modules_label = new QLabel(QStringLiteral("0 модулей загружено"), status_bar);
    status_bar->addPermanentWidget(modules_label);
    time_label = new QLabel(status_bar);
    status_bar->addPermanentWidget(time_label);

    timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &MainWindow::update_time);
    timer->start();
    update_time();
}

void MainWindow::update_time() {
    if (!time_label) return;
    // The C locale's digits, whatever the desktop's locale writes.
    time_label->setText(QStringLiteral("  ") +
                        QLocale::c().toString(QTime::currentTime(), QStringLiteral("HH:mm:ss")) +
                        QStringLiteral("  "));
}

void MainWindow::apply_style() {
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
    connect(&dialog, &HistoryWindow::calculation_selected, this, &MainWindow::open_calculation);
    dialog.exec();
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
    if (!calculation) return QString();
    return tronvel::build_customer_message(*calculation);
}
