#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QMenu;
class QWidget;

// Finds the plug-in modules in the `modules` folder, constructs one instance
// each with the host handle, keeps the discovered and the active modules and
// registers a module into the calculators or the games menu on request.
//
// Every instance it constructs belongs to it until it is destroyed, whether
// it is still listed or not: menu entries and other windows may hold
// instances of earlier scans.
class ModuleManager : public QObject {
    Q_OBJECT

public:
    // `modules_path` defaults to `modules` beside the executable.
    explicit ModuleManager(QWidget* main_window, const QString& modules_path = QString());
    ~ModuleManager() override;

    int scan_modules();
    QObject* load_single_module(const QString& module_file);
    void register_module(QObject* module);

    // The count label of the host, "N модулей загружено".
    void update_modules_label();

    // The menu that registration chooses for `module`: games for
    // menu_category "games", calculators otherwise.
    QMenu* menu_for(const QObject* module) const;
    // The first active module with this display name, or null.
    QObject* find_active(const QString& display_name) const;

    QWidget* main_window = nullptr;
    QList<QObject*> modules;            // active, in order of registration
    QList<QObject*> available_modules;  // discovered, in discovery order
    QString modules_path;
    QMenu* calc_menu = nullptr;
    QMenu* games_menu = nullptr;

private:
    QMenu* host_menu(const char* member, const QString& title);
    void adopt(QObject* instance);

    QList<QPointer<QObject>> parentless_;  // widgets and menus that had no parent to own them
};
