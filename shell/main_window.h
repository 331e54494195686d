#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QString>
#include <QTimer>
#include <QToolBar>
#include <memory>
#include <vector>

#include "module_host/module_manager.h"
#include "store/history_manager.h"
#include "store/record.h"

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
    // Read-only: a module that wrote null or another object into one of
    // these would break the shell. Deleting one sets the member to null.
    Q_PROPERTY(QMenu* calc_menu READ calc_menu_object)
    Q_PROPERTY(QToolBar* toolbar READ toolbar_object)
    Q_PROPERTY(QStatusBar* status_bar READ status_bar_object)
    Q_PROPERTY(QLabel* modules_label READ modules_label_object)

public:
    // `modules_path` overrides the plug-in folder (tests); empty means the
    // `modules` folder beside the executable.
    explicit MainWindow(const QString& modules_path = QString());
    ~MainWindow() override;

    // The text "📋 Копировать в Max" puts on the clipboard for a record, for
    // modules that offer the same command in their windows.
    Q_INVOKABLE QString customer_message(const tronvel::Record& calculation) const;

    // The window's minimum size, 1200 × 800, where the screen's free area
    // (less the title bar) has room for it; else that area, so that the
    // whole window, its status bar included, stays on a small screen.
    static QSize fitting_minimum_size(const QSize& available, int title_bar);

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

protected:
    // The program ends with its main window: the modules' own windows close
    // with it.
    void closeEvent(QCloseEvent* event) override;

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
    QMenu* calc_menu_object() const { return calc_menu; }
    QToolBar* toolbar_object() const { return toolbar; }
    QStatusBar* status_bar_object() const { return status_bar; }
    QLabel* modules_label_object() const { return modules_label; }
    // Sets `member` to null when what it points at is deleted.
    template <typename T>
    void forget_when_deleted(T*& member) {
        forget_.push_back(
            connect(member, &QObject::destroyed, this, [&member] { member = nullptr; }));
    }

    std::unique_ptr<tronvel::InstanceLock> instance_lock_;
    std::vector<QMetaObject::Connection> forget_;
};
