/*
 * Fills a dialog list with one check box per discovered module and turns each tick into
 * registration or removal in the host's module manager. The manager holds all the lasting state;
 * the rows are a snapshot that load_modules() rebuilds from it, placing the skipped plug-ins
 * first, then the modules, then the refused files. Toggling a box goes straight to the manager and
 * its menu without rebuilding the list, while the refresh button rescans first and rebuilds
 * afterwards. The widgets must exist before the list is filled, which the constructor's order
 * ensures.
 */
#include "module_host/modules_dialog.h"

#include <tronvel/module_sdk.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantMap>
#include <algorithm>

#include "module_host/module_contract.h"
#include "module_host/module_manager.h"
#include "module_host/name_elision.h"
#include "module_host/plugin_loader.h"
#include "widgets/button_style.h"

using namespace tronvel;

namespace {

// Looked up anew for each operation instead of being kept; the result may be null, so every caller
// tests it before use.
ModuleManager* manager_of(QWidget* main_window) {
    return host_member<ModuleManager>(main_window, "module_manager");
}

// What a row's check box may take of the fixed-size dialog's width.
constexpr int MAX_BOX_TEXT_WIDTH = 460;
// The width the line about skipped plug-ins wraps in, within the list.
constexpr int SKIPPED_TEXT_WIDTH = 520;

const char* const LIST_STYLE =
    "QListWidget { border: 2px solid #c0c0c0; border-radius: 6px; padding: 8px;"
    " font-size: 11pt; min-height: 250px; background-color: white; }"
    "QListWidget::item { padding: 14px 8px; border-bottom: 1px solid #e0e0e0;"
    " margin: 2px 0; min-height: 50px; }"
    "QListWidget::item:last { border-bottom: none; }"
    "QListWidget::item:hover { background: #e8f0fe; border-radius: 4px; }";

// Takes only the two colours that differ between the buttons, so that their font, corners and
// padding stay alike.
QString button_style(const char* colour, const char* hover) {
    return tronvel::style::filled_button(
        QStringLiteral("QPushButton"), colour, hover,
        QStringLiteral(
            "font-size: 10pt; font-weight: bold; border-radius: 5px; padding: 8px 15px;"));
}

}  // namespace

// setup_ui() has to come before load_modules(), which uses modules_list without a null check.
ModulesDialog::ModulesDialog(QWidget* host) : BaseDialog(host), main_window(host) {
    setWindowTitle(QStringLiteral("🧩 Управление модулями"));
    setFixedSize(600, 500);
    setup_ui();
    load_modules();
}

void ModulesDialog::setup_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(15, 15, 15, 15);

    auto* title = new QLabel(QStringLiteral("🧩 УПРАВЛЕНИЕ МОДУЛЯМИ"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral(
        "font-size: 16px; font-weight: bold; color: #1a2a3a; background-color: #e8f0fe;"
        " padding: 12px; border-radius: 5px; border: 1px solid #1976D2;"));
    layout->addWidget(title);

    auto* hint =
        new QLabel(QStringLiteral("Поставьте галочку, чтобы добавить модуль в меню"), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color: #666; margin: 8px 0; font-size: 10pt;"));
    layout->addWidget(hint);

    modules_list = new QListWidget(this);
    // Rows are operated through their check boxes alone, so a highlighted row would mean nothing.
    modules_list->setSelectionMode(QAbstractItemView::NoSelection);
    modules_list->setStyleSheet(QString::fromLatin1(LIST_STYLE));
    // The stretch of 1 hands the list all the height that the title, hint and buttons leave over.
    layout->addWidget(modules_list, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    refresh_btn = new QPushButton(QStringLiteral("🔄 Обновить список"), this);
    refresh_btn->setMinimumHeight(35);
    refresh_btn->setMinimumWidth(150);
    refresh_btn->setStyleSheet(button_style("#1976D2", "#1565C0"));
    connect(refresh_btn, &QPushButton::clicked, this, &ModulesDialog::refresh_modules);
    buttons->addWidget(refresh_btn);
    close_btn = new QPushButton(QStringLiteral("Закрыть"), this);
    close_btn->setMinimumHeight(35);
    close_btn->setMinimumWidth(120);
    close_btn->setStyleSheet(button_style("#757575", "#616161"));
    connect(close_btn, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close_btn);
    layout->addLayout(buttons);
}

namespace {

// "1.2 · Автор · папка пользователя": what the module says of itself and
// where it came from.
QString module_facts(const ModuleManager& manager, const QObject* module) {
    // An instance without this property gives an empty map, so the version and author simply drop
    // out and no stray separator is left between the remaining facts.
    const QVariantMap meta = module->property(LOADED_METADATA).toMap();
    QStringList facts;
    const QString version = meta.value(QStringLiteral("version")).toString();
    if (!version.isEmpty()) facts << version;
    const QString author = meta.value(QStringLiteral("author")).toString();
    if (!author.isEmpty()) facts << author;
    const QString file = ModuleManager::file_of(module);
    if (!file.isEmpty()) facts << manager.origin_of(file);
    return facts.join(QStringLiteral(" · "));
}

// The tooltip counterpart of module_facts(): one labelled line per known value, ending with the
// full path of the file instead of its origin.
QString module_details(const QObject* module) {
    const QVariantMap meta = module->property(LOADED_METADATA).toMap();
    QStringList lines;
    // Skips an empty value together with its label, so a module with no metadata and no known file
    // gets an empty tooltip.
    const auto add = [&](const char* label, const char* key) {
        const QString value = meta.value(QLatin1String(key)).toString();
        if (!value.isEmpty()) lines << QString::fromUtf8(label) + value;
    };
    add("Версия: ", "version");
    add("Автор: ", "author");
    add("Лицензия: ", "license");
    add("SDK: ", "sdk_version");
    const QString file = ModuleManager::file_of(module);
    if (!file.isEmpty()) lines << QStringLiteral("Файл: ") + file;
    return lines.join(QLatin1Char('\n'));
}

// Room the facts on the right of a row leave for the name.
constexpr int FACTS_GAP = 12;

}  // namespace

void ModulesDialog::load_modules() {
    // Clearing the list also disposes of the widgets set on its rows, so the pointers to the
    // labels of the previous filling are reset along with it. Without a manager the list then
    // stays empty.
    modules_list->clear();
    skipped_label = nullptr;
    problem_labels.clear();
    ModuleManager* manager = manager_of(main_window);
    if (!manager) return;
    // Must run before the loop below: rows are appended in the order they are created, and this
    // notice belongs at the top.
    show_skipped(manager->skipped_modules);
    for (QObject* module : manager->available_modules) {
        const QString name = contract::display_name(module);
        auto* box = new QCheckBox(name);
        // Activity is matched by display name, not by instance, so the box is also ticked when
        // another instance with the same name is the registered one.
        box->setChecked(manager->find_active(name) != nullptr);
        // Guarded: module code may delete its instance while the dialog is open.
        box->setProperty("module", QVariant::fromValue(QPointer<QObject>(module)));
        // Connected only now, so that filling the list toggles nothing.
        connect(box, &QCheckBox::stateChanged, this, &ModulesDialog::on_module_toggled);

        auto* item = new QListWidgetItem(modules_list);
        // Placing the box in the list makes it a child there, so the list's style sheet applies to
        // it; measuring its text earlier could use another font.
        modules_list->setItemWidget(item, box);
        // Measured in the font the list gives it.
        box->ensurePolished();
        // A row without facts may give the name the full width.
        int name_width = MAX_BOX_TEXT_WIDTH;
        const QString facts = module_facts(*manager, module);
        if (!facts.isEmpty()) {
            // On the right of the row, inside the box, so that the row stays
            // one check box; its tooltip has the rest of the metadata.
            auto* label = new QLabel(facts, box);
            label->setObjectName(QStringLiteral("module_facts"));
            label->setStyleSheet(QStringLiteral("color: #666; font-size: 9pt;"));
            label->setToolTip(module_details(module));
            auto* row = new QHBoxLayout(box);
            row->setContentsMargins(0, 0, 0, 0);
            row->addStretch(1);
            row->addWidget(label);
            label->ensurePolished();
            // The name gets what the facts leave, but at least 120 px. Facts 100 px wide leave 460
            // - 100 - 12 = 348 px; facts 400 px wide would leave 48 px, so 120 px is used and the
            // name remains recognisable.
            name_width = std::max(120, MAX_BOX_TEXT_WIDTH - label->sizeHint().width() - FACTS_GAP);
        }
        // From here on the box's text may be shortened, so nothing may identify a module by it;
        // on_module_toggled() asks the module for its name again.
        box->setText(elided_name(name, box->font(), name_width));
        // The tooltip repeats the name only if it was cut, and adds the description if the module
        // has one. With neither, no tooltip is set.
        QStringList tip;
        if (box->text() != name) tip << name;
        if (contract::has_description(module)) tip << contract::description(module);
        if (!tip.isEmpty()) box->setToolTip(tip.join(QLatin1Char('\n')));
        // The width follows the box, while the height is fixed at 55 px, so that module rows are
        // equally tall whatever their facts.
        item->setSizeHint(QSize(box->sizeHint().width(), 55));
    }
    // A file that is already named in the skipped notice gets no second row here, even if the scan
    // also recorded a problem for it.
    for (const ModuleManager::Problem& problem : manager->problems)
        if (!manager->skipped_modules.contains(problem.file))
            show_problem(problem.file, problem.origin, problem.reason);
}

void ModulesDialog::show_problem(const QString& file, const QString& origin,
                                 const QString& reason) {
    // The plug-in file has the same name in every module folder, so the folder tells modules
    // apart: for "plugins/fuel/module.so" this gives "fuel".
    const QString folder = QFileInfo(file).dir().dirName();
    // All three texts are substituted in a single arg() call, so a "%1" inside a folder name or a
    // reason is left as it is.
    auto* label = new QLabel(QStringLiteral("⛔ «%1» (%2): %3").arg(folder, origin, reason));
    label->setObjectName(QStringLiteral("problem_label"));
    label->setWordWrap(true);
    label->setStyleSheet(
        QStringLiteral("background-color: #fff3cd; border: 1px solid #FFA000; border-radius: 5px;"
                       " padding: 6px; color: #1a2a3a; font-size: 10pt;"));
    label->setToolTip(file);
    auto* item = new QListWidgetItem(modules_list);
    // Enabled only: the row cannot be selected, dragged or edited, yet its label is not greyed
    // out.
    item->setFlags(Qt::ItemIsEnabled);
    modules_list->setItemWidget(item, label);
    label->ensurePolished();
    // A wrapped label's height depends on its width, so it is asked for at the fixed wrapping
    // width. A text 40 px high gives a row of 40 + 28 + 4 = 72 px.
    item->setSizeHint(
        QSize(SKIPPED_TEXT_WIDTH, label->heightForWidth(SKIPPED_TEXT_WIDTH) + 2 * 14 + 4));
    problem_labels << label;
}

// With no files the method adds no row and leaves skipped_label null, as load_modules() has just
// set it.
void ModulesDialog::show_skipped(const QStringList& plugin_files) {
    if (plugin_files.isEmpty()) return;
    QStringList folders;
    for (const QString& file : plugin_files)
        folders << QStringLiteral("«") + QFileInfo(file).dir().dirName() + QStringLiteral("»");
    // The sentence differs in number: one file takes the singular form, two or more the plural
    // with the folders joined by commas.
    const QString lead = plugin_files.size() == 1
                             ? QStringLiteral("⚠️ Модуль %1 пропущен")
                             : QStringLiteral("⚠️ Модули %1 пропущены");
    skipped_label = new QLabel(
        lead.arg(folders.join(QStringLiteral(", "))) +
        QStringLiteral(": при двух прошлых запусках подряд программа аварийно завершилась во время "
                       "загрузки. Нажмите «🔄 Обновить список», чтобы попробовать снова."));
    skipped_label->setObjectName(QStringLiteral("skipped_label"));
    skipped_label->setWordWrap(true);
    skipped_label->setStyleSheet(
        QStringLiteral("background-color: #fff3cd; border: 1px solid #FFA000; border-radius: 5px;"
                       " padding: 6px; color: #1a2a3a; font-size: 10pt;"));
    skipped_label->setToolTip(plugin_files.join(QLatin1Char('\n')));

    // The first row of the list: the dialog's fixed height leaves no room
    // for a line of its own beside the list.
    auto* item = new QListWidgetItem(modules_list);
    item->setFlags(Qt::ItemIsEnabled);
    modules_list->setItemWidget(item, skipped_label);
    skipped_label->ensurePolished();
    // The list's item rule pads each row by 14 px above and below.
    item->setSizeHint(
        QSize(SKIPPED_TEXT_WIDTH, skipped_label->heightForWidth(SKIPPED_TEXT_WIDTH) + 2 * 14 + 4));
}

// Brings the manager in line with the box that sent the signal. It relies on sender(), so a direct
// call finds no box and does nothing.
void ModulesDialog::on_module_toggled(int state) {
    ModuleManager* manager = manager_of(main_window);
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (!manager || !box) return;
    // A module deleted since the list was filled reads back as null here, and the toggle is
    // dropped before the instance is touched.
    QObject* module = box->property("module").value<QObject*>();
    if (!module) return;
    const QString name = contract::display_name(module);
    // May be a different instance from `module` that bears the same name; the removal below
    // therefore works on `active`, the one actually registered.
    QObject* active = manager->find_active(name);

    // Acts only where the box and the manager disagree, so ticking a module that is already active
    // does not register it twice.
    if (state == Qt::Checked && !active) {
        manager->register_module(module);
    } else if (state == Qt::Unchecked && active) {
        // Only taken out of the active list, not deleted here: the list of available modules and
        // the row's box may still refer to the instance.
        manager->modules.removeOne(active);
        // The menu the registration chose for that very instance.
        if (QMenu* menu = manager->menu_for(active)) {
            for (QAction* entry : menu->actions()) {
                if (ModuleManager::entry_name(entry) == name) {
                    // Taking an action out of a menu does not delete it, hence the explicit
                    // delete. Leaving the loop at once means the deleted entry is not looked at
                    // again, and only the first entry of that name goes.
                    menu->removeAction(entry);
                    delete entry;
                    break;
                }
            }
        }
    }
    manager->update_modules_label();
}

// The scan has to finish before the rows are rebuilt, since load_modules() reads the lists of
// available, skipped and refused modules from the manager.
void ModulesDialog::refresh_modules() {
    if (ModuleManager* manager = manager_of(main_window)) manager->scan_modules();
    load_modules();
}
