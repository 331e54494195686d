#pragma once

// How the shell talks to a module instance: every optional member is probed
// through the meta-object before use, and a missing one skips its step.

#include <QApplication>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <exception>
#include <functional>

#include "base/logging.h"
#include "module_host/plugin_loader.h"
#include "store/record.h"

namespace tronvel::contract {

// A declared property or a dynamic one set on the instance.
inline bool has_property(const QObject* object, const char* name) {
    if (!object) return false;
    return object->metaObject()->indexOfProperty(name) >= 0 ||
           object->dynamicPropertyNames().contains(QByteArray(name));
}

// A text member. A getter is module code: one that throws reads as empty
// (the loader has already refused modules whose getters throw at load).
inline QString text_property(const QObject* object, const char* name) {
    if (!object) return QString();
    try {
        return object->property(name).toString();
    } catch (...) {
        return QString();
    }
}

// The value the loader read, for instances it made; the live member else.
inline QString loaded_text(const QObject* object, const char* loaded, const char* name) {
    if (object) {
        const QVariant kept = object->property(loaded);
        if (kept.isValid()) return kept.toString();
    }
    return text_property(object, name);
}

inline QString display_name(const QObject* module) {
    return loaded_text(module, LOADED_DISPLAY_NAME, "display_name");
}
inline bool has_description(const QObject* module) {
    return has_property(module, "description");
}
inline QString description(const QObject* module) {
    return loaded_text(module, LOADED_DESCRIPTION, "description");
}
inline QString menu_category(const QObject* module) {
    return loaded_text(module, LOADED_MENU_CATEGORY, "menu_category");
}

// A widget-valued member (`window`, `widget`), or null when absent, unset
// or when its getter throws.
inline QWidget* widget_property(const QObject* object, const char* name) {
    if (!has_property(object, name)) return nullptr;
    QVariant value;
    try {
        value = object->property(name);
    } catch (...) {
        return nullptr;
    }
    // The pointer itself, not yet used: value<QObject*>() would already ask
    // the object for its class.
    if (!(QMetaType::typeFlags(value.userType()) & QMetaType::PointerToQObject)) return nullptr;
    const QObject* raw = *static_cast<QObject* const*>(value.constData());
    if (!raw) return nullptr;
    // A getter may hand back a window it has deleted: only a widget that
    // still lives is used, found by its address alone.
    for (QWidget* live : QApplication::allWidgets())
        if (static_cast<QObject*>(live) == raw) return live;
    return nullptr;
}

inline int method_index(const QObject* object, const char* name, int arguments) {
    if (!object) return -1;
    const QMetaObject* meta = object->metaObject();
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = meta->method(i);
        if (m.name() == name && m.parameterCount() == arguments) return i;
    }
    return -1;
}

inline bool has_method(const QObject* object, const char* name) {
    return method_index(object, name, 0) >= 0;
}

// Calls a method without arguments. Whatever the module throws reaches the
// caller; returns false when there is no such method.
inline bool call(QObject* object, const char* name) {
    const int index = method_index(object, name, 0);
    if (index < 0) return false;
    return object->metaObject()->method(index).invoke(object, Qt::DirectConnection);
}

// load_calculation(const tronvel::Record&) on a module's widget.
inline int load_calculation_index(const QObject* widget) {
    const int index = method_index(widget, "load_calculation", 1);
    if (index < 0) return -1;
    const QMetaMethod m = widget->metaObject()->method(index);
    return m.parameterType(0) == qMetaTypeId<tronvel::Record>() ? index : -1;
}

inline bool offers_load_calculation(const QObject* widget) {
    return load_calculation_index(widget) >= 0;
}

inline bool call_load_calculation(QObject* widget, const tronvel::Record& record) {
    const int index = load_calculation_index(widget);
    if (index < 0) return false;
    return widget->metaObject()->method(index).invoke(widget, Qt::DirectConnection,
                                                      Q_ARG(tronvel::Record, record));
}

// Runs one step of a module at the shell's boundary: an exception out of the
// module is logged as ERROR on `channel` with the module's name and shown in
// a critical box, and the shell goes on. Returns false when the step threw.
inline bool guarded(const QString& module_name, const QString& step, const char* channel,
                    QWidget* box_parent, const std::function<void()>& body) {
    QString why;
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    } catch (...) {
        why = QStringLiteral("неизвестная ошибка");
    }
    logging::error(channel,
                   QStringLiteral("Ошибка модуля %1 (%2): %3").arg(module_name, step, why));
    QMessageBox::critical(
        box_parent, QStringLiteral("Ошибка"),
        QStringLiteral("Модуль %1 завершился с ошибкой (%2):\n%3").arg(module_name, step, why));
    return false;
}

}  // namespace tronvel::contract
