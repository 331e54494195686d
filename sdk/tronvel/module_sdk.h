// The one header that the Тронвел shell and every plug-in module share.
//
// A module library is a Qt plug-in whose root object implements
// tronvel::ModuleLibrary and lists the classes it exposes. The shell sorts
// them by class name and takes the first with a `display_name` property as
// the module class; it constructs it through a Q_INVOKABLE constructor that
// takes the host handle (QObject*). Every other member is optional and is
// probed through the meta-object before use:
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

#include <QList>
#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtPlugin>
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

#define TRONVEL_MODULE_LIBRARY_IID "org.velkaro.Tronvel.ModuleLibrary/1.0"
#define TRONVEL_HISTORY_STORE_IID "org.velkaro.Tronvel.HistoryStore/1.0"

Q_DECLARE_INTERFACE(tronvel::ModuleLibrary, TRONVEL_MODULE_LIBRARY_IID)
Q_DECLARE_INTERFACE(tronvel::HistoryStore, TRONVEL_HISTORY_STORE_IID)
Q_DECLARE_METATYPE(tronvel::Record)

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
