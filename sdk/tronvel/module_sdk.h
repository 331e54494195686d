// The one header that the Тронвел shell and every plug-in module share.
//
// A module library is a Qt plug-in. Write the module class and end its
// source with
//
//   TRONVEL_MODULE(MyModule, "module.json")
//   #include "my_module.moc"
//
// which makes the plug-in's root object and puts the JSON file (name,
// version, author, licence, description) into the plug-in's metadata, with
// the SDK version the module is built against; the shell reads both before
// it runs any of the module's code. (The older form, a root object of your
// own implementing tronvel::ModuleLibrary with
// Q_PLUGIN_METADATA(IID TRONVEL_MODULE_LIBRARY_IID), still loads.)
//
// The shell takes the listed class (of several, the first in class-name
// order that has a `display_name` property) and constructs it through a
// Q_INVOKABLE constructor that takes the host handle (QObject*). Every other
// member is optional and is probed through the meta-object before use:
//
//   Q_PROPERTY(QString display_name ...)    required, the module's identity
//   Q_PROPERTY(QString description ...)     card text and tooltips
//   Q_PROPERTY(QString menu_category ...)   "games" or anything else
//   Q_PROPERTY(QWidget* window ...)         brought forward on re-opening
//   Q_PROPERTY(QWidget* widget ...)         receives load_calculation
//   Q_INVOKABLE void run();                 opens the module
//   Q_INVOKABLE void on_install();          after each registration in a menu
//   and on the widget:
//   Q_INVOKABLE void load_calculation(const tronvel::Record& record);
//
// The host handle is the shell's main window. Its properties for modules are
// history_manager, favorites_widget, module_manager, calc_menu, toolbar,
// status_bar, modules_label, script_dir and version; object properties are
// null until the shell has set them. A host may also offer
//   Q_INVOKABLE QString customer_message(const tronvel::Record&) const;
// the text its "📋 Копировать в Max" builds for a record (see
// tronvel::customer_message below).
#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtPlugin>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace tronvel {

// A calculation record: a JSON map that keeps its keys in insertion order and
// its numbers' kind. Records are shared: the store keeps the very object it
// is handed, so a change is seen through every list that holds it.
using Json = nlohmann::ordered_json;
using Record = std::shared_ptr<Json>;
using RecordList = std::vector<Record>;

inline Record make_record(Json value = Json::object()) {
    return std::make_shared<Json>(std::move(value));
}

// What a module may ask of the shell's history store.
class HistoryStore {
public:
    virtual ~HistoryStore() = default;
    // Stamps `id` and `date` into the record and puts it first, unless its
    // `params` equal those of the newest entry.
    virtual void add_to_history(const Record& calculation) = 0;
    // False when a favourite with the same `id` exists.
    virtual bool add_to_favorites(const Record& calculation) = 0;
    // Newest first. Read at once; fetch anew after any change.
    virtual const RecordList& get_all_history() const = 0;
    virtual const RecordList& get_favorites() const = 0;
};

// The root object of a module library.
class ModuleLibrary {
public:
    virtual ~ModuleLibrary() = default;
    virtual QList<const QMetaObject*> module_classes() const = 0;
};

}  // namespace tronvel

// The SDK's version. A host takes a module built against the same major
// version and a minor version no newer than its own (docs/modules.md).
#define TRONVEL_SDK_VERSION_MAJOR 0
#define TRONVEL_SDK_VERSION_MINOR 3
#define TRONVEL_SDK_VERSION "0.3"

// The plug-in id of a module made with TRONVEL_MODULE: it carries the SDK
// version, so that the host can refuse a module before loading its code.
#define TRONVEL_MODULE_IID_PREFIX "org.velkaro.Tronvel.Module/"
#define TRONVEL_MODULE_IID "org.velkaro.Tronvel.Module/0.3"
// The id of modules with a root object of their own (no SDK version).
#define TRONVEL_MODULE_LIBRARY_IID "org.velkaro.Tronvel.ModuleLibrary/1.0"
#define TRONVEL_HISTORY_STORE_IID "org.velkaro.Tronvel.HistoryStore/1.0"

Q_DECLARE_INTERFACE(tronvel::ModuleLibrary, TRONVEL_MODULE_LIBRARY_IID)
Q_DECLARE_INTERFACE(tronvel::HistoryStore, TRONVEL_HISTORY_STORE_IID)
Q_DECLARE_METATYPE(tronvel::Record)

// The plug-in's root object for the module class `Class`, with the JSON
// metadata file `json_file` (a path relative to the source file). Use it once
// per module library, at namespace scope after the class, and include the
// source's .moc file after it (tronvel_add_module runs moc on it).
#define TRONVEL_MODULE(Class, json_file)                                          \
    class Class##TronvelLibrary : public QObject, public tronvel::ModuleLibrary { \
        Q_OBJECT                                                                  \
        Q_PLUGIN_METADATA(IID TRONVEL_MODULE_IID FILE json_file)                  \
        Q_INTERFACES(tronvel::ModuleLibrary)                                      \
                                                                                  \
    public:                                                                       \
        QList<const QMetaObject*> module_classes() const override {               \
            return {&Class::staticMetaObject};                                    \
        }                                                                         \
    };

namespace tronvel {

// The host's history store, or null while the host has none.
inline HistoryStore* history_store(const QObject* host) {
    if (!host) return nullptr;
    return qobject_cast<HistoryStore*>(host->property("history_manager").value<QObject*>());
}

// Any object member of the host (favorites_widget, calc_menu, ...), or null.
template <typename T>
T* host_member(const QObject* host, const char* name) {
    if (!host) return nullptr;
    return qobject_cast<T*>(host->property(name).value<QObject*>());
}

// Asks the favourites panel to redraw itself, when the host has one.
inline void refresh_favorites(const QObject* host) {
    if (QObject* panel = host_member<QObject>(host, "favorites_widget"))
        QMetaObject::invokeMethod(panel, "refresh");
}

// Deep equality as the store compares `params`: maps by their keys in any
// order, arrays element by element, numbers by value whatever their kind.
inline bool same_value(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) {
        if (a.is_number_float() || b.is_number_float()) return a.get<double>() == b.get<double>();
        if (a.is_number_unsigned() && b.is_number_unsigned())
            return a.get<std::uint64_t>() == b.get<std::uint64_t>();
        if (a.is_number_unsigned() || b.is_number_unsigned()) {
            const Json& u = a.is_number_unsigned() ? a : b;
            const Json& i = a.is_number_unsigned() ? b : a;
            return i.get<std::int64_t>() >= 0 &&
                   u.get<std::uint64_t>() == static_cast<std::uint64_t>(i.get<std::int64_t>());
        }
        return a.get<std::int64_t>() == b.get<std::int64_t>();
    }
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !same_value(*it, *other)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same_value(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// What save_calculation did.
struct SavedCalculation {
    // The record the store keeps: the one handed in, stamped with its `id`
    // and `date`, or, when the store dropped it as equal to its newest
    // entry, that entry. Null when nothing was kept (no store, or the store
    // refused the record).
    Record record;
    // The record is among the favourites (made one now, or already one),
    // and whether this call made it one.
    bool favourite = false;
    bool new_favourite = false;
    // Why the calculation is not safe on disk: no store, a refused record, a
    // file that could not be written. Empty when everything reached the disk.
    QString error;

    bool saved() const { return record && error.isEmpty(); }
};

// Saves a calculation to the history and, with `favourite`, to the
// favourites, the one way a module should save. Unlike calling the store
// directly, a repeated save hands back the entry the store kept (with its
// `id`, so that a favourite made of it can be removed again), and a save that
// did not reach the disk says so, so that a module never claims "saved" when
// nothing was. Redraws the favourites panel when the favourites changed.
inline SavedCalculation save_calculation(QObject* host, const Record& calculation,
                                         bool favourite = false) {
    SavedCalculation out;
    auto* store_object = host ? host->property("history_manager").value<QObject*>() : nullptr;
    HistoryStore* store = qobject_cast<HistoryStore*>(store_object);
    if (!store) {
        out.error = QStringLiteral("история недоступна");
        return out;
    }
    if (!calculation || !calculation->is_object()) {
        out.error = QStringLiteral("запись не является JSON-объектом");
        return out;
    }
    const auto params_of = [](const Record& r) -> Json {
        if (!r || !r->is_object()) return nullptr;
        const auto it = r->find("params");
        return it == r->end() ? Json() : *it;
    };
    store->add_to_history(calculation);
    const RecordList& history = store->get_all_history();
    if (!history.empty() && history.front() == calculation) {
        out.record = calculation;
    } else if (!history.empty() && same_value(params_of(history.front()), params_of(calculation))) {
        out.record = history.front();  // a repeat: the entry already kept
    } else {
        out.error = QStringLiteral("история не приняла запись");
        return out;
    }
    // Why a list is not on disk; a save the user repeats is the moment to
    // try writing it again (the store itself writes nothing for a repeat).
    const auto store_error = [store_object](const char* name, const char* save, bool retry) {
        QString why = store_object->property(name).toString();
        if (!why.isEmpty() && retry &&
            store_object->metaObject()->indexOfMethod(QByteArray(save) + "()") >= 0 &&
            QMetaObject::invokeMethod(store_object, save, Qt::DirectConnection))
            why = store_object->property(name).toString();
        return why;
    };
    out.error = store_error("history_save_error", "save_history", out.record != calculation);

    if (favourite) {
        const auto id = out.record->find("id");
        if (id == out.record->end() || !id->is_string() || id->get<std::string>().empty()) {
            // A favourite without an id could never be removed again.
            if (out.error.isEmpty()) out.error = QStringLiteral("у записи нет кода расчёта");
            return out;
        }
        const bool added = store->add_to_favorites(out.record);
        out.new_favourite = added;
        for (const Record& f : store->get_favorites())
            if (f && f->is_object() && f->value("id", Json()) == *id) out.favourite = true;
        if (added) refresh_favorites(host);
        const QString favourites_error =
            store_error("favorites_save_error", "save_favorites", !added);
        if (out.error.isEmpty()) out.error = favourites_error;
    }
    return out;
}

// The host's customer_message member, or -1 when it has none of that shape.
inline int customer_message_index(const QObject* host) {
    if (!host) return -1;
    const QMetaObject* meta = host->metaObject();
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = meta->method(i);
        if (m.name() == "customer_message" && m.parameterCount() == 1 &&
            m.parameterType(0) == qMetaTypeId<Record>() && m.returnType() == QMetaType::QString)
            return i;
    }
    return -1;
}

inline bool host_builds_customer_messages(const QObject* host) {
    return customer_message_index(host) >= 0;
}

// The shell's own customer message of `record`, or nothing when the host
// does not build them.
inline std::optional<QString> customer_message(QObject* host, const Record& record) {
    const int index = customer_message_index(host);
    if (index < 0) return std::nullopt;
    QString text;
    if (!host->metaObject()->method(index).invoke(host, Qt::DirectConnection,
                                                  Q_RETURN_ARG(QString, text),
                                                  Q_ARG(tronvel::Record, record)))
        return std::nullopt;
    return text;
}

}  // namespace tronvel
