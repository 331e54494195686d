#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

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
    // `folder` (the plug-in folder) defaults to `modules` beside the
    // executable. `more_folders` are looked at after it, in order; by default
    // the user's own folder and those of TRONVEL_MODULE_PATH when `folder`
    // is the default, none when it is given.
    explicit ModuleManager(QWidget* host, const QString& folder = QString(),
                           const std::optional<QStringList>& more_folders = std::nullopt);
    ~ModuleManager() override;

    // A plug-in that was refused, or not loaded at all, by the last scan.
    struct Problem {
        QString file;    // the plug-in file, native separators
        QString origin;  // where it came from (see origin_of)
        QString reason;  // the same words as the log line
    };

    // The first scan of a run skips a plug-in that crashed the program
    // while loading at the two starts before (one crash is retried once:
    // a kill at start-up is not the module's fault); every later scan, such
    // as the modules dialog's refresh, tries it again.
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
    // Every folder scanned, modules_path first; the first of two modules of
    // one display name wins, across folders too.
    QStringList module_folders;
    QMenu* calc_menu = nullptr;
    QMenu* games_menu = nullptr;
    // Plug-in files the last scan skipped because their load marker had
    // survived: the program died while loading them.
    QStringList skipped_modules;
    // Everything the last scan refused or left out, in scan order.
    QList<Problem> problems;

    // "папка программы", "папка пользователя" or the folder itself: where
    // a plug-in file lies among module_folders.
    QString origin_of(const QString& module_file) const;
    // The plug-in file a loaded instance came from.
    static QString file_of(const QObject* module);

    // The folder of load markers, under the host's `script_dir`; empty when
    // the host has none (then nothing is marked or skipped).
    QString markers_path() const;
    // Where markers go when that folder cannot be written, in order: beside
    // the log, then in the system's temporary folder.
    QStringList marker_folders() const;
    // The marker that exists while `module_file` is loaded and constructed,
    // in the first of marker_folders (or in `folder`).
    QString marker_file(const QString& module_file, const QString& folder = QString()) const;

    // A marker found at start: the program died while that plug-in loaded.
    struct Marker {
        QString path;      // the marker file
        qint64 size = -1;  // the plug-in file then, -1 when not recorded
        qint64 modified = -1;
        int deaths = 1;  // starts in a row that died loading it
    };

private:
    QMenu* host_menu(const char* member, const QString& title);
    void adopt(QObject* instance);
    // Plug-in file → marker, for markers left by a process that died while
    // loading; markers of plug-ins that are gone are removed.
    QHash<QString, Marker> surviving_markers() const;
    // Writes the marker of `module_file` into the first folder that takes
    // it; the marker's path, or empty when none did.
    QString write_marker(const QString& module_file, int deaths) const;
    void add_problem(const QString& file, const QString& reason);

    void forget_when_destroyed(QObject* module, const QString& name);

    bool scanned_ = false;
    bool closing_ = false;
    // Plug-ins held back at start for crashing twice: one more crash after
    // the user's retry holds them back again.
    QStringList quarantined_;
    // Plug-ins that died once while loading at the last start: their marker
    // now counts a second death.
    QStringList retrying_;

    QList<QPointer<QObject>> parentless_;  // widgets and menus that had no parent to own them
};
