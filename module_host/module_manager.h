#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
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
    // `folder` (the plug-in folder) defaults to `modules` beside the executable.
    explicit ModuleManager(QWidget* host, const QString& folder = QString());
    ~ModuleManager() override;

    // The first scan skips plug-ins that crashed the program while loading
    // at an earlier start (see skipped_modules); every later scan, such as
    // the modules dialog's refresh, tries them again.
    int scan_modules();
    QObject* load_single_module(const QString& module_file);
    void register_module(QObject* module);

    // The count label of the host, "N модулей загружено".
    void update_modules_label();

    // The menu that registration chooses for `module`: games for
    // menu_category "games", calculators otherwise.
    QMenu* menu_for(const QObject* module) const;
    // The display name a menu entry stands for: its text may be cut short.
    static QString entry_name(const QAction* entry);
    // The first active module with this display name, or null.
    QObject* find_active(const QString& display_name) const;

    QWidget* main_window = nullptr;
    QList<QObject*> modules;            // active, in order of registration
    QList<QObject*> available_modules;  // discovered, in discovery order
    QString modules_path;
    QMenu* calc_menu = nullptr;
    QMenu* games_menu = nullptr;
    // Plug-in files the last scan skipped because their load marker had
    // survived: the program died while loading them.
    QStringList skipped_modules;

    // The folder of load markers, under the host's `script_dir`; empty when
    // the host has none (then nothing is marked or skipped).
    QString markers_path() const;
    // The marker that exists while `module_file` is loaded and constructed.
    QString marker_file(const QString& module_file) const;

private:
    QMenu* host_menu(const char* member, const QString& title);
    void adopt(QObject* instance);
    // Plug-in file → marker file, for markers left by a process that died
    // while loading; markers of plug-ins that are gone are removed.
    QHash<QString, QString> surviving_markers() const;

    bool scanned_ = false;

    QList<QPointer<QObject>> parentless_;  // widgets and menus that had no parent to own them
};
