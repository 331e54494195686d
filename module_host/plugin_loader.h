#pragma once

// Loading one module file: a Qt plug-in whose root object lists the module
// classes (see tronvel/module_sdk.h). Qt Core only.

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

namespace tronvel {

struct PluginLoadResult {
    enum class Failure {
        None,           // `instance` holds the new module instance
        NotAPlugin,     // not a module plug-in for this Qt: refused from its metadata
        NoModuleClass,  // loaded, but no listed class has display_name
        Error,          // the library, its root object or the constructor failed
    };
    QObject* instance = nullptr;
    Failure failure = Failure::None;
    QString error;  // why, for every failure
};

// The plug-in file inside a module folder: "module" plus the platform's
// library suffix.
inline QString module_file_name() {
#if defined(Q_OS_WIN)
    return QStringLiteral("module.dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("module.dylib");
#else
    return QStringLiteral("module.so");
#endif
}

// The module class: of `classes`, the first in ascending byte order of class
// name that declares a `display_name` property; null when none does.
const QMetaObject* pick_module_class(QList<const QMetaObject*> classes);

// Loads `path` and constructs its module class with `host` as the one
// argument. A new instance at every call; its menu_category is set to
// "calculators" as a dynamic property when it has none. Never throws. The
// library is never unloaded: instances live on code that must stay mapped.
PluginLoadResult load_module_plugin(const QString& path, QObject* host);

}  // namespace tronvel
