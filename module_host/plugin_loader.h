#pragma once

// Loading one module file: a Qt plug-in whose root object lists the module
// classes (see tronvel/module_sdk.h). Qt Core only.

#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

namespace tronvel {

// What a module says of itself in its plug-in metadata, read from the file
// without running any of its code. Every text is empty when the module
// does not say (modules without metadata load all the same).
struct ModuleMetadata {
    QString name;
    QString version;
    QString author;
    QString license;
    QString description;
    QString sdk_version;  // the SDK it was built against, from its plug-in id
};

// A module's metadata from the plug-in's own JSON metadata.
ModuleMetadata module_metadata(const QJsonObject& plugin_metadata);

// Why a module built against SDK `sdk_version` ("major.minor") cannot run in
// this host; empty when it can.
QString sdk_refusal(const QString& sdk_version);

struct PluginLoadResult {
    enum class Failure {
        None,             // `instance` holds the new module instance
        NotAPlugin,       // not a module plug-in for this Qt: refused from its metadata
        IncompatibleSdk,  // built for an SDK this host does not offer; never loaded
        NoModuleClass,    // loaded, but no listed class has display_name
        Error,            // the library, its root object or the constructor failed
    };
    QObject* instance = nullptr;
    Failure failure = Failure::None;
    QString error;  // why, for every failure
    ModuleMetadata metadata;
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

// The texts of a loaded instance, read once inside the loader's guard and
// kept on it as dynamic properties: a getter is module code and may throw,
// so the shell never calls it again (see contract::display_name).
inline constexpr const char* LOADED_DISPLAY_NAME = "_tronvel_display_name";
inline constexpr const char* LOADED_DESCRIPTION = "_tronvel_description";
inline constexpr const char* LOADED_MENU_CATEGORY = "_tronvel_menu_category";
// The metadata of a loaded instance (see ModuleMetadata), as a QVariantMap.
inline constexpr const char* LOADED_METADATA = "_tronvel_metadata";

// Loads `path` with every symbol resolved at once (a missing one is a load
// failure, not a crash at its first call) and constructs its module class
// with `host` as the one argument. A new instance at every call; its
// menu_category is set to "calculators" as a dynamic property when it has
// none. Never throws: a constructor or getter that throws is an Error. The
// library is never unloaded: instances live on code that must stay mapped.
PluginLoadResult load_module_plugin(const QString& path, QObject* host);

}  // namespace tronvel
