/*
 * Finds plug-in files on disk, loads each one under a crash marker, and puts modules into one of
 * two menus when asked. The constructor settles the folders and the menus and then runs the first
 * scan. A scan hands each candidate file to load_single_module, which marks, loads and unmarks it,
 * and then lists the instance unless its display name is taken. Registration is a separate step
 * that adds the menu entry and appends the module to the active list. Marker files carry the
 * memory of a fatal load from one process to the next, while the quarantine and retry lists carry
 * it within a run.
 */
#include "module_host/module_manager.h"

#include <tronvel/module_sdk.h>

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <algorithm>

#include "base/logging.h"
#include "base/user_folders.h"
#include "module_host/module_contract.h"
#include "module_host/name_elision.h"
#include "module_host/plugin_loader.h"

using namespace tronvel;

namespace {

// The whole display name of a menu entry whose text may be cut.
const char* const ENTRY_NAME = "module_name";
// Limit handed to elided_name together with the menu's font. A name that gets cut is still
// compared whole through ENTRY_NAME and shown whole in the tooltip.
constexpr int MAX_ENTRY_WIDTH = 480;

void log_info(const QString& message) {
    logging::info(logging::MODULE_MANAGER, message);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The dynamic property holding the plug-in file of a loaded instance.
const char* const LOADED_FILE = "_tronvel_module_file";

// Compares the paths as text after making them absolute and cleaning them, so "x/../modules"
// equals "modules". Symbolic links are not resolved, and neither folder has to exist.
bool same_folder(const QString& a, const QString& b) {
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The size and modification time that tell a rebuilt plug-in file apart.
qint64 modified_ms(const QFileInfo& file) {
    return file.lastModified().toMSecsSinceEpoch();
}

}  // namespace

ModuleManager::ModuleManager(QWidget* host, const QString& folder,
                             const std::optional<QStringList>& more_folders)
    : QObject(host), main_window(host) {
    // An empty `folder` selects the default one and, further down, also decides whether the
    // default extra folders apply.
    modules_path = folder.isEmpty() ? default_modules_folder() : folder;
    log_info(QStringLiteral("Путь к модулям: ") + native(modules_path));
    // A folder that cannot be made is reported by the scan as missing.
    QDir().mkpath(modules_path);
    module_folders << modules_path;
    // A given list wins even when it is empty: an empty QStringList turns the extra folders off,
    // while nullopt falls back to the default choice.
    const QStringList more =
        more_folders
            ? *more_folders
            : (folder.isEmpty() ? QStringList{user_modules_folder()} + environment_module_folders()
                                : QStringList());
    for (const QString& extra : more) {
        // Checked against the list as it grows, so a folder repeated among the extras is dropped
        // too. Listing a folder twice would make every scan offer its plug-ins a second time.
        const bool known =
            std::any_of(module_folders.begin(), module_folders.end(),
                        [&extra](const QString& f) { return same_folder(f, extra); });
        if (extra.isEmpty() || known) continue;
        module_folders << native(extra);
        log_info(QStringLiteral("Дополнительная папка модулей: ") + native(extra));
    }

    calc_menu = host_menu("calc_menu", QStringLiteral("🧮 Калькуляторы"));
    games_menu = host_menu("games_menu", QStringLiteral("🎮 Игры"));
    // A module may delete a host menu; then nothing is registered into it.
    connect(calc_menu, &QObject::destroyed, this, [this] { calc_menu = nullptr; });
    connect(games_menu, &QObject::destroyed, this, [this] { games_menu = nullptr; });

    // Runs last because module code executes during the scan and may delete a host menu. The
    // destroyed connections above must already be in place, or calc_menu or games_menu would be
    // left dangling.
    scan_modules();
}

ModuleManager::~ModuleManager() {
    // Set before anything is deleted: destroying a widget module fires the handler from
    // forget_when_destroyed, which would otherwise edit the menus and the label in the middle of
    // the teardown.
    closing_ = true;
    // Objects that died earlier have turned into null pointers here, and deleting null does
    // nothing. Modules parented to the manager are deleted afterwards by the QObject base
    // destructor.
    for (const QPointer<QObject>& object : parentless_) delete object.data();
}

// The name is captured up front because by the time `destroyed` fires the derived part of the
// module is gone and its display name can't be read. The handler uses the module pointer for
// comparison only and does not dereference it.
void ModuleManager::forget_when_destroyed(QObject* module, const QString& name) {
    // A module may delete its own instance; the lists must not keep it.
    connect(module, &QObject::destroyed, this, [this, module, name] {
        if (closing_) return;
        available_modules.removeAll(module);
        // Zero removals mean the module was discovered but not active, so there is no entry to
        // delete and no count to refresh.
        if (!modules.removeAll(module)) return;
        for (QMenu* menu : {calc_menu, games_menu}) {
            if (!menu) continue;
            // actions() returns a list of its own, so deleting an entry, which also takes it out
            // of the menu, does not disturb this loop.
            for (QAction* entry : menu->actions()) {
                if (entry_name(entry) == name) delete entry;
            }
        }
        log_info(QStringLiteral("Экземпляр модуля ") + name +
                 QStringLiteral(" удалён; модуль убран из списка активных"));
        update_modules_label();
    });
}

// Looks for a menu in three places: the host's own member, then a new one in the menu bar of a
// QMainWindow, and last a free-standing menu. The caller therefore gets a menu in every case,
// though a free-standing one is not attached to a menu bar.
QMenu* ModuleManager::host_menu(const char* member, const QString& title) {
    QMenu* menu = host_member<QMenu>(main_window, member);
    if (!menu) {
        if (auto* window = qobject_cast<QMainWindow*>(main_window)) {
            menu = window->menuBar()->addMenu(title);
        } else {
            menu = new QMenu(title, main_window);
            // Without a host the menu has no parent to delete it, so the destructor does.
            if (!main_window) parentless_ << menu;
        }
    }
    // Descriptions are the entries' tooltips; menus hide tooltips by default.
    menu->setToolTipsVisible(true);
    return menu;
}

void ModuleManager::adopt(QObject* instance) {
    // An instance that already has a parent stays with that parent, which will delete it.
    if (instance->parent()) return;
    if (instance->isWidgetType())
        parentless_ << instance;  // a widget cannot have a plain QObject parent
    else
        instance->setParent(this);
}

// The property is read afresh at each call. A host has to set `script_dir` before it constructs
// the manager, because the constructor already scans and looks for markers.
QString ModuleManager::markers_path() const {
    const QString root = main_window ? main_window->property("script_dir").toString() : QString();
    if (root.isEmpty()) return QString();
    return QDir(QDir::fromNativeSeparators(root)).filePath(QStringLiteral("data/module_markers"));
}

QStringList ModuleManager::marker_folders() const {
    const QString first = markers_path();
    // A non-empty path also proves that main_window is not null, which the next step relies on.
    if (first.isEmpty()) return {};
    const QString root = QDir::fromNativeSeparators(main_window->property("script_dir").toString());
    // One temporary folder per user root, so that two users' markers differ.
    const QByteArray key =
        QCryptographicHash::hash(QDir(root).absolutePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    // The order is the order of preference in write_marker. With script_dir /opt/app the list is
    // /opt/app/data/module_markers, /opt/app/logs/module_markers, and a folder in the temporary
    // directory whose name ends in the 12 hex digits of the key.
    return {first, QDir(root).filePath(QStringLiteral("logs/module_markers")),
            QDir(QDir::tempPath())
                .filePath(QStringLiteral("tronvel-module-markers-") + QString::fromLatin1(key))};
}

// The file name depends on the plug-in's absolute path alone, not on its content or on the marker
// folder. A rebuilt plug-in thus reuses the same name, and one plug-in's markers can be found and
// removed in every folder.
QString ModuleManager::marker_file(const QString& module_file, const QString& folder) const {
    const QString in = folder.isEmpty() ? markers_path() : folder;
    if (in.isEmpty()) return QString();
    // One marker per plug-in, named after its whole path.
    const QByteArray key =
        QCryptographicHash::hash(QFileInfo(module_file).absoluteFilePath().toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(20);
    return QDir(in).filePath(QString::fromLatin1(key) + QStringLiteral(".loading"));
}

// `deaths` is the count that will be true if the process dies during this load, not the number of
// deaths so far. The first load of a plug-in therefore writes 1.
QString ModuleManager::write_marker(const QString& module_file, int deaths) const {
    const QFileInfo plugin(module_file);
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53. File sizes and
    // millisecond times stay far below that, so the later comparison for equality works.
    const QJsonObject content{
        {QStringLiteral("file"), plugin.absoluteFilePath()},
        {QStringLiteral("size"), double(plugin.size())},
        {QStringLiteral("modified"), double(modified_ms(plugin))},
        {QStringLiteral("deaths"), deaths},
    };
    const QByteArray bytes = QJsonDocument(content).toJson(QJsonDocument::Compact);
    for (const QString& folder : marker_folders()) {
        if (!QDir().mkpath(folder)) continue;
        const QString marker = marker_file(module_file, folder);
        QFile file(marker);
        // Only a complete write counts. The flush hands the buffered bytes to the system now,
        // because a process that dies during the load would not get to flush them itself.
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
            file.write(bytes) == bytes.size() && file.flush())
            return marker;
        // Closed before removal, since some platforms refuse to delete a file that is still open.
        // The loop then tries the next folder.
        file.close();
        QFile::remove(marker);
    }
    return QString();
}

// The keys are absolute plug-in paths, the same form scan_modules looks up. When several folders
// hold a marker for one plug-in, the result keeps a single entry.
QHash<QString, ModuleManager::Marker> ModuleManager::surviving_markers() const {
    QHash<QString, Marker> out;
    for (const QString& folder : marker_folders()) {
        QDirIterator markers(folder, {QStringLiteral("*.loading")}, QDir::Files | QDir::Hidden);
        while (markers.hasNext()) {
            Marker marker;
            marker.path = markers.next();
            QFile file(marker.path);
            if (!file.open(QIODevice::ReadOnly)) continue;
            // The cap bounds how much is read from a stray large file with the marker suffix.
            const QByteArray bytes = file.read(64 * 1024);
            file.close();
            QString plugin;
            // Content that does not parse as a JSON object gives an empty object here, and the
            // bytes are then taken as a plain path.
            const QJsonObject content = QJsonDocument::fromJson(bytes).object();
            if (content.isEmpty()) {
                plugin = QString::fromUtf8(bytes);  // a bare path: markers of earlier versions
            } else {
                plugin = content.value(QStringLiteral("file")).toString();
                // A missing size becomes -1, which scan_modules reads as "not recorded" and does
                // not treat as a changed file.
                marker.size = qint64(content.value(QStringLiteral("size")).toDouble(-1));
                marker.modified = qint64(content.value(QStringLiteral("modified")).toDouble(-1));
                // The marker's existence already stands for one death, so a missing, zero or
                // negative count is raised to 1.
                marker.deaths = std::max(1, content.value(QStringLiteral("deaths")).toInt(1));
            }
            const QFileInfo info(plugin);
            if (plugin.isEmpty() || !info.isFile()) {
                QFile::remove(marker.path);  // the plug-in is gone: nothing left to skip
                continue;
            }
            // Indexing inserts a default Marker for a new key, and its empty path shows that this
            // is the first find. After that the higher count wins: with 2 found first and 1
            // second, 2 is kept and the second file is removed. On a tie the earlier find stays.
            Marker& kept = out[info.absoluteFilePath()];
            if (kept.path.isEmpty() || marker.deaths > kept.deaths)
                kept = marker;
            else
                QFile::remove(marker.path);
        }
    }
    return out;
}

// Strips the file name and then the module's own folder: /a/modules/calc/module.so gives
// /a/modules. The program folder is tested first, so it wins if both known folders are the same.
QString ModuleManager::origin_of(const QString& module_file) const {
    // <folder>/<module folder>/module.so
    const QString folder = QFileInfo(QFileInfo(module_file).absolutePath()).absolutePath();
    if (same_folder(folder, modules_path)) return QStringLiteral("папка программы");
    if (same_folder(folder, user_modules_folder())) return QStringLiteral("папка пользователя");
    return native(folder);
}

// Empty for null and for an instance that did not come through load_single_module, which sets the
// property.
QString ModuleManager::file_of(const QObject* module) {
    return module ? module->property(LOADED_FILE).toString() : QString();
}

// `file` must be the plug-in file itself, two levels below a scanned folder, or origin_of would
// report the wrong folder.
void ModuleManager::add_problem(const QString& file, const QString& reason) {
    problems << Problem{native(file), origin_of(file), reason};
}

int ModuleManager::scan_modules() {
    // Markers count at the first scan of a run only: a later one is the
    // user asking to try again.
    const bool at_start = !scanned_;
    scanned_ = true;
    if (!QFileInfo(modules_path).isDir()) {
        logging::warning(logging::MODULE_MANAGER,
                         QStringLiteral("Папка modules не найдена: ") + native(modules_path));
        // Leaves before the lists are cleared, so the results of an earlier scan stay, and the
        // extra folders are not visited either. The first-scan flag is already used up at this
        // point.
        return 0;
    }
    // Clearing drops pointers and deletes no instance. The active list is left alone, so
    // registered modules and their menu entries outlive a rescan. quarantined_ is kept too,
    // because load_single_module needs it to choose the death count for a retry.
    available_modules.clear();
    skipped_modules.clear();
    problems.clear();
    retrying_.clear();
    // On a later scan the table is empty, so none of the crash checks below can match and each
    // plug-in is tried.
    const QHash<QString, Marker> crashed =
        at_start ? surviving_markers() : QHash<QString, Marker>();

    for (const QString& folder : module_folders) {
        if (!QFileInfo(folder).isDir()) continue;  // the extra folders need not exist
        // The listing's own order, unsorted: the first of two namesakes wins.
        QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        while (entries.hasNext()) {
            const QFileInfo entry(entries.next());
            if (!entry.isDir()) continue;
            const QFileInfo plugin(QDir(entry.filePath()).filePath(module_file_name()));
            if (!plugin.isFile()) continue;
            // Must be the absolute path, because the crash table and both lists of held-back
            // plug-ins use that form.
            const QString file = plugin.absoluteFilePath();
            const QString shown = native(plugin.filePath());
            const auto marker = crashed.find(file);
            if (marker != crashed.end()) {
                // A marker without a recorded size can't prove a change, so its plug-in counts as
                // unchanged. Otherwise a difference in either size or time is enough.
                const bool changed = marker->size >= 0 && (marker->size != plugin.size() ||
                                                           marker->modified != modified_ms(plugin));
                if (changed) {
                    // Rebuilt or replaced since: a new file deserves a new try.
                    QFile::remove(marker->path);
                    log_info(QStringLiteral("Модуль ") + shown +
                             QStringLiteral(" изменился после аварийного завершения программы, "
                                            "загружаем его снова"));
                } else if (marker->deaths >= 2) {
                    // Remembered so that a retry later in this run writes a count of 2 again, and
                    // one more crash holds the plug-in back at the next start. The marker stays on
                    // disk meanwhile, so restarting without a retry skips the plug-in again.
                    if (!quarantined_.contains(file)) quarantined_ << file;
                    skipped_modules << shown;
                    const QString why = QStringLiteral(
                        "пропущен: при двух прошлых запусках подряд программа аварийно "
                        "завершилась во время его загрузки. Чтобы попробовать снова, нажмите "
                        "«🔄 Обновить список» в окне "
                        "«🧩 Управление модулями»");
                    logging::warning(logging::MODULE_MANAGER,
                                     QStringLiteral("Модуль ") + shown + QLatin1Char(' ') + why);
                    add_problem(file, why);
                    continue;
                } else {
                    // Once may be a kill from outside while it loaded.
                    retrying_ << file;
                    logging::warning(logging::MODULE_MANAGER,
                                     QStringLiteral("Модуль ") + shown +
                                         QStringLiteral(": при прошлом запуске программа аварийно "
                                                        "завершилась во время его загрузки, "
                                                        "пробуем ещё раз"));
                }
            }
            // On null the reason has already been logged and added to `problems`.
            QObject* module = load_single_module(plugin.filePath());
            if (!module) continue;
            const QString name = contract::display_name(module);
            // The name comes from the instance, so a namesake can be recognised only after it has
            // been loaded. The comparison is exact, including letter case.
            const auto known = std::find_if(
                available_modules.begin(), available_modules.end(),
                [&name](const QObject* other) { return contract::display_name(other) == name; });
            if (known != available_modules.end()) {
                // Kept alive by adopt(), but not listed.
                const QString why = QStringLiteral("не добавлен: имя «%1» уже у модуля %2")
                                        .arg(name, native(file_of(*known)));
                logging::warning(logging::MODULE_MANAGER,
                                 QStringLiteral("Модуль ") + shown + QLatin1Char(' ') + why);
                add_problem(file, why);
                continue;
            }
            available_modules << module;
            forget_when_destroyed(module, name);
            log_info(QStringLiteral("Модуль добавлен в список: ") + name);
        }
    }

    log_info(QStringLiteral("Всего доступных модулей: ") +
             QString::number(available_modules.size()));
    update_modules_label();
    // Counts the modules listed by this scan, whether or not they are active. The label shows the
    // size of the active list instead.
    return available_modules.size();
}

// Works in a fixed order: write the marker, load and construct, remove the marker, then sort out
// the result. Called directly, it returns an owned instance but neither lists it in
// available_modules nor installs the handler that forgets it when destroyed; scan_modules does
// both.
QObject* ModuleManager::load_single_module(const QString& module_file) {
    const QString path = native(module_file);
    const QString file = QFileInfo(module_file).absoluteFilePath();

    // The marker outlives a plug-in that kills the process while it is
    // loaded or constructed; the next start finds it and retries that one
    // once, the start after a second death skips it.
    const QStringList folders = marker_folders();
    QString marker;
    // With no marker folders the host has no script_dir, and the plug-in is loaded unmarked.
    if (!folders.isEmpty()) {
        // A first load writes 1. If the process dies, the next start finds 1, puts the file in
        // retrying_ and writes 2 here. A second death leaves that 2 behind, and the start after it
        // skips the plug-in. A user's retry of a quarantined file writes 2 at once.
        const int deaths = quarantined_.contains(file) || retrying_.contains(file) ? 2 : 1;
        marker = write_marker(module_file, deaths);
        if (marker.isEmpty()) {
            QStringList shown;
            for (const QString& folder : folders) shown << native(folder);
            const QString where = shown.join(QStringLiteral(", "));
            // The program's own folder is exempt: its modules load even when no marker could be
            // written, with a warning. Plug-ins from any other folder are refused in that case.
            const bool own_folder = same_folder(
                QFileInfo(QFileInfo(module_file).absolutePath()).absolutePath(), modules_path);
            if (!own_folder) {
                // Without a marker, a module that crashes the program would
                // crash every start.
                const QString why =
                    QStringLiteral("не загружен: отметку загрузки некуда записать (%1)").arg(where);
                logging::warning(logging::MODULE_MANAGER,
                                 QStringLiteral("Модуль ") + path + QLatin1Char(' ') + why);
                add_problem(module_file, why);
                return nullptr;
            }
            logging::warning(
                logging::MODULE_MANAGER,
                QStringLiteral("Не удалось записать отметку загрузки модуля: ") + where);
        } else if (!same_folder(QFileInfo(marker).path(), folders.first())) {
            logging::warning(logging::MODULE_MANAGER,
                             QStringLiteral("Отметка загрузки модуля записана в запасную папку: ") +
                                 native(marker));
        }
    }
    log_info(QStringLiteral("Загрузка модуля: ") + path);
    // By its absolute path: QPluginLoader looks a relative one up in the
    // library paths, not where the scan found it.
    const PluginLoadResult result = load_module_plugin(file, main_window);
    // The program lived through it: no marker of this plug-in stays, also
    // not one an earlier start left in another folder.
    for (const QString& folder : folders) QFile::remove(marker_file(module_file, folder));

    // Each failure case fills this in, and the success case returns from inside the switch, so the
    // code after it deals with refusals only.
    QString why;
    switch (result.failure) {
        case PluginLoadResult::Failure::None:
            // A successful load ends the quarantine, so later loads start again at a count of 1. A
            // load that fails without killing the process leaves the file in the list.
            quarantined_.removeAll(file);
            result.instance->setProperty(LOADED_FILE, path);
            adopt(result.instance);
            return result.instance;
        case PluginLoadResult::Failure::NotAPlugin:
            logging::error(logging::MODULE_MANAGER,
                           QStringLiteral("Не удалось загрузить спецификацию для ") + path);
            why = QStringLiteral("не модуль этой программы: ") + result.error;
            break;
        case PluginLoadResult::Failure::IncompatibleSdk:
            why = QStringLiteral("не загружен: ") + result.error;
            logging::error(logging::MODULE_MANAGER,
                           QStringLiteral("Модуль ") + path + QLatin1Char(' ') + why);
            break;
        case PluginLoadResult::Failure::NoModuleClass:
            why = QStringLiteral("не найден класс с display_name");
            logging::warning(logging::MODULE_MANAGER,
                             QStringLiteral("В модуле ") + path + QLatin1Char(' ') + why);
            break;
        case PluginLoadResult::Failure::Error:
            why = QStringLiteral("ошибка загрузки: ") + result.error;
            logging::error(logging::MODULE_MANAGER, QStringLiteral("Ошибка загрузки модуля ") +
                                                        path + QStringLiteral(": ") + result.error);
            break;
    }
    add_problem(module_file, why);
    return nullptr;
}

// Entries that registration did not create lack the property, and their visible text is used
// instead. Comparing the text alone would miss entries whose name was cut.
QString ModuleManager::entry_name(const QAction* entry) {
    const QVariant name = entry->property(ENTRY_NAME);
    return name.isValid() ? name.toString() : entry->text();
}

// An empty or unknown category goes to the calculators. The result is null once the chosen menu
// has been deleted, so callers must check it.
QMenu* ModuleManager::menu_for(const QObject* module) const {
    return contract::menu_category(module) == QLatin1String("games") ? games_menu : calc_menu;
}

QObject* ModuleManager::find_active(const QString& display_name) const {
    for (QObject* module : modules) {
        if (contract::display_name(module) == display_name) return module;
    }
    return nullptr;
}

// All checks come before the first change, so a refused module leaves the menus and the active
// list as they were. Registering the same module twice is harmless: the second call stops at the
// entry check.
void ModuleManager::register_module(QObject* module) {
    if (!module) return;
    const QString name = contract::display_name(module);
    QMenu* menu = menu_for(module);
    if (!menu) {
        logging::error(logging::MODULE_MANAGER, QStringLiteral("Модуль ") + name +
                                                    QStringLiteral(" не добавлен: меню удалено"));
        return;
    }
    log_info(QStringLiteral("Модуль ") + name +
             (menu == games_menu ? QStringLiteral(" будет добавлен в меню Игры")
                                 : QStringLiteral(" будет добавлен в меню Калькуляторы")));

    const QList<QAction*> entries = menu->actions();
    // This looks at the chosen menu only and also catches entries added by other code. The check
    // of the active list below covers a namesake sitting in the other menu.
    if (std::any_of(entries.begin(), entries.end(),
                    [&name](const QAction* entry) { return entry_name(entry) == name; })) {
        log_info(QStringLiteral("Модуль ") + name + QStringLiteral(" уже есть в меню"));
        return;
    }
    if (find_active(name)) {
        log_info(QStringLiteral("Модуль ") + name + QStringLiteral(" уже в списке активных"));
        return;
    }

    // Polishing applies the style, so the font used to measure the name is the one the menu will
    // be drawn with.
    menu->ensurePolished();
    QAction* entry = menu->addAction(elided_name(name, menu->font(), MAX_ENTRY_WIDTH));
    entry->setProperty(ENTRY_NAME, name);
    QStringList tip;
    // The full name joins the tooltip only when the visible text differs from it. A cut name with
    // a description gives two lines, an uncut name without one sets no tooltip.
    if (entry->text() != name) tip << name;
    if (contract::has_description(module)) tip << contract::description(module);
    if (!tip.isEmpty()) entry->setToolTip(tip.join(QLatin1Char('\n')));
    // The entry may outlive the module, and the guarded pointer turns null when the module is
    // destroyed, so a late click does nothing.
    QPointer<QObject> target(module);
    QWidget* box_parent = main_window;
    connect(entry, &QAction::triggered, this, [target, name, box_parent] {
        if (!target) return;
        contract::guarded(name, QStringLiteral("run"), logging::MODULE_MANAGER, box_parent,
                          [&target] { contract::call(target, "run"); });
    });

    // Added before on_install runs, so the hook already finds its module active, and if it deletes
    // its own instance the destroyed handler can still undo the registration.
    modules << module;
    log_info(QStringLiteral("Модуль активирован: ") + name + QStringLiteral(" в меню ") +
             menu->title());

    // A hook that throws is logged and shown, but the module stays registered. The instance may be
    // gone afterwards, so nothing below may touch `module`.
    if (contract::has_method(module, "on_install")) {
        contract::guarded(name, QStringLiteral("on_install"), logging::MODULE_MANAGER, main_window,
                          [module] { contract::call(module, "on_install"); });
    }
    update_modules_label();
}

// A host without such a label is simply left alone. Any change to the active list has to be
// followed by this call, since the text is not updated by itself.
void ModuleManager::update_modules_label() {
    if (auto* label = host_member<QLabel>(main_window, "modules_label"))
        label->setText(QString::number(modules.size()) + QStringLiteral(" модулей загружено"));
}
