#include "module_host/module_manager.h"

#include <tronvel/module_sdk.h>

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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
constexpr int MAX_ENTRY_WIDTH = 480;

void log_info(const QString& message) {
    logging::info(logging::MODULE_MANAGER, message);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

}  // namespace

ModuleManager::ModuleManager(QWidget* host, const QString& folder)
    : QObject(host), main_window(host) {
    modules_path = folder.isEmpty() ? default_modules_folder() : folder;
    log_info(QStringLiteral("Путь к модулям: ") + native(modules_path));
    // A folder that cannot be made is reported by the scan as missing.
    QDir().mkpath(modules_path);

    calc_menu = host_menu("calc_menu", QStringLiteral("🧮 Калькуляторы"));
    games_menu = host_menu("games_menu", QStringLiteral("🎮 Игры"));
    // A module may delete a host menu; then nothing is registered into it.
    connect(calc_menu, &QObject::destroyed, this, [this] { calc_menu = nullptr; });
    connect(games_menu, &QObject::destroyed, this, [this] { games_menu = nullptr; });

    scan_modules();
}

ModuleManager::~ModuleManager() {
    for (const QPointer<QObject>& object : parentless_) delete object.data();
}

QMenu* ModuleManager::host_menu(const char* member, const QString& title) {
    QMenu* menu = host_member<QMenu>(main_window, member);
    if (!menu) {
        if (auto* window = qobject_cast<QMainWindow*>(main_window)) {
            menu = window->menuBar()->addMenu(title);
        } else {
            menu = new QMenu(title, main_window);
            if (!main_window) parentless_ << menu;
        }
    }
    // Descriptions are the entries' tooltips; menus hide tooltips by default.
    menu->setToolTipsVisible(true);
    return menu;
}

void ModuleManager::adopt(QObject* instance) {
    if (instance->parent()) return;
    if (instance->isWidgetType())
        parentless_ << instance;  // a widget cannot have a plain QObject parent
    else
        instance->setParent(this);
}

QString ModuleManager::markers_path() const {
    const QString root = main_window ? main_window->property("script_dir").toString() : QString();
    if (root.isEmpty()) return QString();
    return QDir(QDir::fromNativeSeparators(root)).filePath(QStringLiteral("data/module_markers"));
}

QString ModuleManager::marker_file(const QString& module_file) const {
    const QString folder = markers_path();
    if (folder.isEmpty()) return QString();
    // One marker per plug-in, named after its whole path.
    const QByteArray key =
        QCryptographicHash::hash(QFileInfo(module_file).absoluteFilePath().toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(20);
    return QDir(folder).filePath(QString::fromLatin1(key) + QStringLiteral(".loading"));
}

QHash<QString, QString> ModuleManager::surviving_markers() const {
    QHash<QString, QString> out;
    const QString folder = markers_path();
    if (folder.isEmpty()) return out;
    QDirIterator markers(folder, {QStringLiteral("*.loading")}, QDir::Files | QDir::Hidden);
    while (markers.hasNext()) {
        const QString marker = markers.next();
        QFile file(marker);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString plugin = QString::fromUtf8(file.readAll());
        file.close();
        if (QFileInfo(plugin).isFile())
            out.insert(QFileInfo(plugin).absoluteFilePath(), marker);
        else
            QFile::remove(marker);  // the plug-in is gone: nothing left to skip
    }
    return out;
}

int ModuleManager::scan_modules() {
    // Markers count at the first scan of a run only: a later one is the
    // user asking to try again.
    const bool at_start = !scanned_;
    scanned_ = true;
    if (!QFileInfo(modules_path).isDir()) {
        logging::warning(logging::MODULE_MANAGER,
                         QStringLiteral("Папка modules не найдена: ") + native(modules_path));
        return 0;
    }
    available_modules.clear();
    skipped_modules.clear();
    const QHash<QString, QString> crashed =
        at_start ? surviving_markers() : QHash<QString, QString>();

    // The listing's own order, unsorted: the first of two namesakes wins.
    QDirIterator entries(modules_path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        if (!entry.isDir()) continue;
        const QFileInfo plugin(QDir(entry.filePath()).filePath(module_file_name()));
        if (!plugin.isFile()) continue;
        if (crashed.contains(plugin.absoluteFilePath())) {
            skipped_modules << native(plugin.filePath());
            logging::warning(
                logging::MODULE_MANAGER,
                QStringLiteral("Модуль ") + native(plugin.filePath()) +
                    QStringLiteral(" пропущен: при прошлом запуске программа аварийно "
                                   "завершилась во время его загрузки. Чтобы попробовать "
                                   "снова, нажмите «🔄 Обновить список» в окне "
                                   "«🧩 "
                                   "Управление модулями»"));
            continue;
        }
        QObject* module = load_single_module(plugin.filePath());
        if (!module) continue;
        const QString name = contract::display_name(module);
        const bool known = std::any_of(
            available_modules.begin(), available_modules.end(),
            [&name](const QObject* other) { return contract::display_name(other) == name; });
        if (known) continue;  // kept alive by adopt(), but not listed
        available_modules << module;
        log_info(QStringLiteral("Модуль добавлен в список: ") + name);
    }

    log_info(QStringLiteral("Всего доступных модулей: ") +
             QString::number(available_modules.size()));
    update_modules_label();
    return available_modules.size();
}

QObject* ModuleManager::load_single_module(const QString& module_file) {
    const QString path = native(module_file);
    log_info(QStringLiteral("Загрузка модуля: ") + path);

    // The marker outlives a plug-in that kills the process while it is
    // loaded or constructed; the next start finds it and skips that one.
    const QString marker = marker_file(module_file);
    bool marked = false;
    if (!marker.isEmpty() && QDir().mkpath(QFileInfo(marker).path())) {
        QFile file(marker);
        marked = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                 file.write(QFileInfo(module_file).absoluteFilePath().toUtf8()) >= 0 &&
                 file.flush();
    }
    if (!marker.isEmpty() && !marked) {
        logging::warning(
            logging::MODULE_MANAGER,
            QStringLiteral("Не удалось записать отметку загрузки модуля: ") + native(marker));
    }
    const PluginLoadResult result = load_module_plugin(module_file, main_window);
    if (marked) QFile::remove(marker);

    switch (result.failure) {
        case PluginLoadResult::Failure::None:
            adopt(result.instance);
            return result.instance;
        case PluginLoadResult::Failure::NotAPlugin:
            logging::error(logging::MODULE_MANAGER,
                           QStringLiteral("Не удалось загрузить спецификацию для ") + path);
            break;
        case PluginLoadResult::Failure::NoModuleClass:
            logging::warning(logging::MODULE_MANAGER,
                             QStringLiteral("В модуле ") + path +
                                 QStringLiteral(" не найден класс с display_name"));
            break;
        case PluginLoadResult::Failure::Error:
            logging::error(logging::MODULE_MANAGER, QStringLiteral("Ошибка загрузки модуля ") +
                                                        path + QStringLiteral(": ") + result.error);
            break;
    }
    return nullptr;
}

QString ModuleManager::entry_name(const QAction* entry) {
    const QVariant name = entry->property(ENTRY_NAME);
    return name.isValid() ? name.toString() : entry->text();
}

QMenu* ModuleManager::menu_for(const QObject* module) const {
    return contract::menu_category(module) == QLatin1String("games") ? games_menu : calc_menu;
}

QObject* ModuleManager::find_active(const QString& display_name) const {
    for (QObject* module : modules) {
        if (contract::display_name(module) == display_name) return module;
    }
    return nullptr;
}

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
    if (std::any_of(entries.begin(), entries.end(),
                    [&name](const QAction* entry) { return entry_name(entry) == name; })) {
        log_info(QStringLiteral("Модуль ") + name + QStringLiteral(" уже есть в меню"));
        return;
    }
    if (find_active(name)) {
        log_info(QStringLiteral("Модуль ") + name + QStringLiteral(" уже в списке активных"));
        return;
    }

    menu->ensurePolished();
    QAction* entry = menu->addAction(elided_name(name, menu->font(), MAX_ENTRY_WIDTH));
    entry->setProperty(ENTRY_NAME, name);
    QStringList tip;
    if (entry->text() != name) tip << name;
    if (contract::has_description(module)) tip << contract::description(module);
    if (!tip.isEmpty()) entry->setToolTip(tip.join(QLatin1Char('\n')));
    QPointer<QObject> target(module);
    QWidget* box_parent = main_window;
    connect(entry, &QAction::triggered, this, [target, name, box_parent] {
        if (!target) return;
        contract::guarded(name, QStringLiteral("run"), logging::MODULE_MANAGER, box_parent,
                          [&target] { contract::call(target, "run"); });
    });

    modules << module;
    log_info(QStringLiteral("Модуль активирован: ") + name + QStringLiteral(" в меню ") +
             menu->title());

    if (contract::has_method(module, "on_install")) {
        contract::guarded(name, QStringLiteral("on_install"), logging::MODULE_MANAGER, main_window,
                          [module] { contract::call(module, "on_install"); });
    }
    update_modules_label();
}

void ModuleManager::update_modules_label() {
    if (auto* label = host_member<QLabel>(main_window, "modules_label"))
        label->setText(QString::number(modules.size()) + QStringLiteral(" модулей загружено"));
}
