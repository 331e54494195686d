/*
 * Runs a module against an in-memory host. load_module checks the plug-in's metadata, then
 * constructs its module class with the given host; through that host the module reaches the store,
 * the panel and the window parts. The store changes its lists first and then "saves", which writes
 * no file and only sets or clears an error text. Records are shared handles, so stamps put on a
 * record show in the caller's object too.
 */
#include <tronvel/fake_host.h>

#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPluginLoader>
#include <QStatusBar>
#include <QStringList>
#include <QToolBar>
#include <algorithm>
#include <exception>
#include <memory>

namespace tronvel::testing {

namespace {

constexpr std::size_t HISTORY_LIMIT = 50;
const char* const FULL_DISK = "No space left on device";

// A missing key, a null handle and a non-map all read as JSON null, so callers can compare the
// results without checking first.
Json member(const Record& record, const char* key) {
    if (!record || !record->is_object()) return nullptr;
    const auto it = record->find(key);
    return it == record->end() ? Json() : *it;
}

// The favourites panel: counts the redraws a module asks for.
class Panel : public QObject {
    Q_OBJECT

public:
    explicit Panel(int* refreshes, QObject* parent) : QObject(parent), refreshes_(refreshes) {}
    // Invokable so that a module can call it by name, without knowing this class.
    Q_INVOKABLE void refresh() { ++*refreshes_; }

private:
    int* refreshes_;
};

QString fail(QString* why, const QString& text) {
    if (why) *why = text;
    return text;
}

}  // namespace

// With no clock set, the first call gives 15:30:05 (id 20260314153005) and the second 15:30:06, so
// ids differ while the minute in `date` stays the same. A set clock leaves ticks_ alone.
QDateTime FakeStore::next_time() {
    if (clock) return clock();
    return QDateTime(QDate(2026, 3, 14), QTime(15, 30, 5)).addSecs(ticks_++);
}

void FakeStore::add_to_history(const Record& calculation) {
    if (!calculation || !calculation->is_object()) return;
    // Only the newest entry is compared: params A, B, A make three entries, A, A just one. A
    // duplicate returns before next_time, so it uses no tick and leaves the save error as it was.
    if (!history.empty() &&
        same_value(member(history.front(), "params"), member(calculation, "params")))
        return;
    const QDateTime t = next_time();
    (*calculation)["id"] = t.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
    (*calculation)["date"] = t.toString(QStringLiteral("dd.MM.yyyy HH:mm")).toStdString();
    history.insert(history.begin(), calculation);
    // The newest is at the front, so cutting the tail drops the oldest.
    if (history.size() > HISTORY_LIMIT) history.resize(HISTORY_LIMIT);
    save_history();
}

bool FakeStore::add_to_favorites(const Record& calculation) {
    if (!calculation || !calculation->is_object()) return false;
    // The id is read as it stands, not stamped here, and is compared with the whole list, unlike
    // the history check. The `favorite` flag is set only once the record is accepted.
    const Json id = member(calculation, "id");
    for (const Record& favorite : favorites)
        if (same_value(member(favorite, "id"), id)) return false;
    (*calculation)["favorite"] = true;
    favorites.insert(favorites.begin(), calculation);
    save_favorites();
    return true;
}

void FakeStore::save_history() {
    // A save that succeeds clears the error of an earlier one.
    history_save_error = fail_saves ? QString::fromLatin1(FULL_DISK) : QString();
}

void FakeStore::save_favorites() {
    favorites_save_error = fail_saves ? QString::fromLatin1(FULL_DISK) : QString();
}

FakeHost::FakeHost() : panel_(new Panel(&favorites_refreshes, this)) {
    auto* window = new QMainWindow;
    window_ = window;
    calc_menu_ = window->menuBar()->addMenu(QStringLiteral("🧮 Калькуляторы"));
    toolbar_ = window->addToolBar(QStringLiteral("toolbar"));
    status_bar_ = window->statusBar();
    modules_label_ = new QLabel(QStringLiteral("0 модулей загружено"), status_bar_);
    status_bar_->addPermanentWidget(modules_label_);
}

FakeHost::~FakeHost() {
    // The window has no parent, so it is deleted here, and its menu, toolbar, status bar and label
    // go with it. The panel is a child of the host and goes with that.
    delete window_;
}

// These getters are defined here because converting to QObject* needs the full widget types, which
// the header only forward-declares.
QObject* FakeHost::calc_menu_object() const {
    return calc_menu_;
}
QObject* FakeHost::toolbar_object() const {
    return toolbar_;
}
QObject* FakeHost::status_bar_object() const {
    return status_bar_;
}
QObject* FakeHost::modules_label_object() const {
    return modules_label_;
}

QString FakeHost::customer_message(const tronvel::Record& record) const {
    if (message_builder) return message_builder(record);
    QStringList lines;
    for (const char* key : {"module", "description", "result"}) {
        const Json value = member(record, key);
        // A missing or non-text value still adds an empty line, so the result is always on the
        // third: module "A" and result "B" alone give "A", a blank line, "B".
        lines << (value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

QObject* load_module(const QString& path, QObject* host, QString* why) {
    try {
        // Destroying the loader on return doesn't unload the library, so the instance stays
        // usable.
        QPluginLoader loader(path);
        // Reading the metadata runs no module code; that starts with instance() below, after the
        // IID has passed.
        const QJsonObject meta = loader.metaData();
        if (meta.isEmpty()) {
            fail(why, loader.errorString());
            return nullptr;
        }
        const QString iid = meta.value(QStringLiteral("IID")).toString();
        const QString prefix = QStringLiteral(TRONVEL_MODULE_IID_PREFIX);
        if (iid.startsWith(prefix)) {
            const QStringList version = iid.mid(prefix.size()).split(QLatin1Char('.'));
            // The major version must match and the minor may not be newer: under an SDK 1.2, a
            // module for 1.1 loads, while 1.3 and 2.0 are refused.
            if (version.size() != 2 || version[0].toInt() != TRONVEL_SDK_VERSION_MAJOR ||
                version[1].toInt() > TRONVEL_SDK_VERSION_MINOR) {
                fail(why, QStringLiteral("built for SDK ") + iid.mid(prefix.size()));
                return nullptr;
            }
        } else if (iid != QLatin1String(TRONVEL_MODULE_LIBRARY_IID)) {
            fail(why, QStringLiteral("not a module: ") + iid);
            return nullptr;
        }
        auto* library = qobject_cast<ModuleLibrary*>(loader.instance());
        if (!library) {
            fail(why, loader.errorString());
            return nullptr;
        }
        QList<const QMetaObject*> classes = library->module_classes();
        // The sort reads className() through each pointer, so nulls must go first.
        classes.removeAll(nullptr);
        // Sorting by name makes the choice below independent of the order in which the plug-in
        // lists its classes.
        std::stable_sort(classes.begin(), classes.end(),
                         [](const QMetaObject* a, const QMetaObject* b) {
                             return qstrcmp(a->className(), b->className()) < 0;
                         });
        for (const QMetaObject* meta_object : classes) {
            if (meta_object->indexOfProperty("display_name") < 0) continue;
            QObject* instance = meta_object->newInstance(Q_ARG(QObject*, host));
            // newInstance gives null when no invokable constructor matches. The search ends here
            // either way; later classes are not tried.
            if (!instance) fail(why, QStringLiteral("no Q_INVOKABLE constructor (QObject*)"));
            return instance;
        }
        fail(why, QStringLiteral("no class with display_name"));
    } catch (const std::exception& e) {
        fail(why, QString::fromUtf8(e.what()));
    } catch (...) {
        fail(why, QStringLiteral("unknown exception"));
    }
    return nullptr;
}

}  // namespace tronvel::testing

#include "fake_host.moc"
