#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QString>
#include <QTimer>
#include <QToolBar>
#include <memory>

#include "history/history_manager.h"
#include "history/record.h"
#include "module_host/module_manager.h"

class FavoritesWidget;
namespace tronvel {
class InstanceLock;
}

// The one top-level window, and the host handle that every module receives.
class MainWindow : public QMainWindow {
    Q_OBJECT
    // What modules may reach; object members are null until set.
    Q_PROPERTY(QString version MEMBER version CONSTANT)
    Q_PROPERTY(QString script_dir MEMBER script_dir CONSTANT)
    Q_PROPERTY(QObject* history_manager READ history_manager_object)
    Q_PROPERTY(QWidget* favorites_widget READ favorites_widget_object)
    Q_PROPERTY(QObject* module_manager READ module_manager_object)
    Q_PROPERTY(QMenu* calc_menu MEMBER calc_menu)
    Q_PROPERTY(QToolBar* toolbar MEMBER toolbar)
    Q_PROPERTY(QStatusBar* status_bar MEMBER status_bar)
    Q_PROPERTY(QLabel* modules_label MEMBER modules_label)

public:
    // `modules_path` overrides the plug-in folder (tests); empty means the
    // `modules` folder beside the executable.
    explicit MainWindow(const QString& modules_path = QString());
    ~MainWindow() override;

    // The text "📋 Копировать в Max" puts on the clipboard for a record, for
    // modules that offer the same command in their windows.
    Q_INVOKABLE QString customer_message(const tronvel::Record& calculation) const;

    QString version;
    QString script_dir;
    HistoryManager* history_manager = nullptr;
    QMenu* calc_menu = nullptr;
    QToolBar* toolbar = nullptr;
    QStatusBar* status_bar = nullptr;
    QLabel* modules_label = nullptr;
    QLabel* time_label = nullptr;
    QTimer* timer = nullptr;
    ModuleManager* module_manager = nullptr;
    QWidget* main_content = nullptr;
    FavoritesWidget* favorites_widget = nullptr;

public slots:
    void show_modules_dialog();
    void show_full_history();
    void export_to_excel();
    void toggle_toolbar(bool visible);
    void toggle_statusbar(bool visible);
    void show_help();
    void show_about();
    void open_site();
    void open_vk();
    void update_time();
    void show_excel_warning();
    void open_calculation(const tronvel::Record& calculation);
    void activate_module_window(QObject* module);

private:
    void create_menu();
    void create_toolbar();
    void create_status_bar();
    void load_main_content();
    void apply_style();
    void warn_of_other_instance();

    QObject* history_manager_object() const { return history_manager; }
    QWidget* favorites_widget_object() const;
    QObject* module_manager_object() const { return module_manager; }

    std::unique_ptr<tronvel::InstanceLock> instance_lock_;
};
