/*
 * Turns a plug-in file into a module instance, or into a failure with its kind and reason. The
 * checks run from cheapest to riskiest: the embedded metadata is judged first, and only a file
 * that passes has its library mapped, its root object queried and its class constructed. The
 * instance's texts are then read once and stored on it as dynamic properties, which the dialog and
 * other readers use in place of the getters. Exceptions thrown anywhere along the way end as an
 * Error result.
 */
#include "module_host/plugin_loader.h"

#include <tronvel/module_sdk.h>

#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <algorithm>
#include <exception>
#include <memory>

namespace tronvel {

namespace {

using Failure = PluginLoadResult::Failure;

// Leaves the instance null and the metadata empty; the `fail` lambda in load_module_plugin() adds
// the metadata once it is known.
PluginLoadResult failed(Failure failure, const QString& why) {
    PluginLoadResult result;
    result.failure = failure;
    result.error = why;
    return result;
}

// What QPluginLoader would refuse before mapping the library, checked here
// so that those refusals are told apart from failures of the library itself.
QString metadata_refusal(QPluginLoader& loader) {
    // Empty metadata means that Qt did not recognise the file as a plug-in, and the loader's own
    // message then says why.
    const QJsonObject meta = loader.metaData();
    if (meta.isEmpty()) return loader.errorString();
    // Qt packs its version as 0xMMmmpp. The major must match and the minor may not be newer, while
    // the patch is ignored: a host at 0x060400 takes 0x060209 but refuses 0x060500. A missing
    // version reads as 0 and fails on the major.
    const int version = meta.value(QStringLiteral("version")).toInt();
    if ((version & 0xff0000) != (QT_VERSION & 0xff0000) ||
        (version & 0x00ff00) > (QT_VERSION & 0x00ff00)) {
        return QStringLiteral("собран с другой версией Qt (%1.%2)")
            .arg((version >> 16) & 0xff)
            .arg((version >> 8) & 0xff);
    }
    // Two kinds of id pass: the exact library id, which names no SDK version, and any id that
    // starts with the module prefix.
    const QString iid = meta.value(QStringLiteral("IID")).toString();
    if (iid != QLatin1String(TRONVEL_MODULE_LIBRARY_IID) &&
        !iid.startsWith(QLatin1String(TRONVEL_MODULE_IID_PREFIX)))
        return QStringLiteral("другой интерфейс модуля: ") + iid;
    return QString();
}

// A value that is absent or not a string, such as a number, counts as not given; spaces around a
// text are dropped.
QString text_of(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString().trimmed() : QString();
}

}  // namespace

ModuleMetadata module_metadata(const QJsonObject& plugin_metadata) {
    ModuleMetadata out;
    // The author's own JSON sits one level down, beside Qt's entries; if it is absent, this is an
    // empty object and each text stays empty.
    const QJsonObject own = plugin_metadata.value(QStringLiteral("MetaData")).toObject();
    out.name = text_of(own, "name");
    out.version = text_of(own, "version");
    out.author = text_of(own, "author");
    out.license = text_of(own, "license");
    out.description = text_of(own, "description");
    const QString iid = plugin_metadata.value(QStringLiteral("IID")).toString();
    // What follows the prefix is the version, unchecked at this point. An id without the prefix
    // leaves it empty, and load_module_plugin() then skips the SDK check.
    if (iid.startsWith(QLatin1String(TRONVEL_MODULE_IID_PREFIX)))
        out.sdk_version = iid.mid(int(qstrlen(TRONVEL_MODULE_IID_PREFIX)));
    return out;
}

QString sdk_refusal(const QString& sdk_version) {
    const QString ours = QStringLiteral(TRONVEL_SDK_VERSION);
    // value() yields an empty string for a missing part, so "1" fails the conversion instead of
    // reading out of bounds. "1.2.3", "1.x" and "1.-2" are refused as well.
    const QStringList parts = sdk_version.split(QLatin1Char('.'));
    bool major_ok = false, minor_ok = false;
    const int major = parts.value(0).toInt(&major_ok);
    const int minor = parts.value(1).toInt(&minor_ok);
    if (parts.size() != 2 || !major_ok || !minor_ok || major < 0 || minor < 0)
        return QStringLiteral("непонятная версия SDK «%1» (программа поддерживает SDK %2)")
            .arg(sdk_version, ours);
    // A module may be older than the host within one major version but not newer: a host offering
    // 3.4 would take 3.2 and refuse 3.5 and 2.4.
    if (major != TRONVEL_SDK_VERSION_MAJOR || minor > TRONVEL_SDK_VERSION_MINOR)
        return QStringLiteral("модуль собран для SDK %1, а программа поддерживает SDK %2")
            .arg(sdk_version, ours);
    return QString();
}

const QMetaObject* pick_module_class(QList<const QMetaObject*> classes) {
    // Nulls must go before sorting, because the comparison dereferences both pointers.
    classes.removeAll(nullptr);
    // Sorting makes the choice independent of the order in which the library lists its classes;
    // classes with equal names keep their listed order.
    std::stable_sort(classes.begin(), classes.end(),
                     [](const QMetaObject* a, const QMetaObject* b) {
                         return qstrcmp(a->className(), b->className()) < 0;
                     });
    for (const QMetaObject* meta : classes) {
        // The lookup covers inherited properties too, so a class qualifies when only its base
        // declares display_name.
        if (meta->indexOfProperty("display_name") >= 0) return meta;
    }
    return nullptr;
}

PluginLoadResult load_module_plugin(const QString& path, QObject* host) {
    try {
        QPluginLoader loader(path);
        loader.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        const QString refusal = metadata_refusal(loader);
        if (!refusal.isEmpty()) return failed(Failure::NotAPlugin, refusal);
        const ModuleMetadata metadata = module_metadata(loader.metaData());
        const auto fail = [&metadata](Failure failure, const QString& why) {
            PluginLoadResult result = failed(failure, why);
            result.metadata = metadata;
            return result;
        };
        // Refused before the library is mapped: none of its code runs.
        if (!metadata.sdk_version.isEmpty()) {
            const QString why = sdk_refusal(metadata.sdk_version);
            if (!why.isEmpty()) return fail(Failure::IncompatibleSdk, why);
        }

        // The first step that runs the module's code. The loader's destruction at the end of this
        // function does not unload the library, so the instance's code stays mapped.
        QObject* root = loader.instance();
        if (!root) return fail(Failure::Error, loader.errorString());
        auto* library = qobject_cast<ModuleLibrary*>(root);
        if (!library)
            return fail(Failure::Error,
                        QStringLiteral("корневой объект не реализует tronvel::ModuleLibrary"));

        const QMetaObject* module_class = pick_module_class(library->module_classes());
        if (!module_class) return fail(Failure::NoModuleClass, QString());

        // newInstance() finds only a constructor marked Q_INVOKABLE with matching arguments and
        // returns null otherwise. The unique_ptr deletes the instance if one of the getters below
        // throws.
        std::unique_ptr<QObject> instance(module_class->newInstance(Q_ARG(QObject*, host)));
        if (!instance) {
            return fail(Failure::Error,
                        QStringLiteral("у класса %1 нет конструктора Q_INVOKABLE %1(QObject*)")
                            .arg(QString::fromLatin1(module_class->className())));
        }
        // The category may be a declared property or one set dynamically by the constructor; the
        // default applies only when neither exists, even if the existing value is empty.
        if (instance->metaObject()->indexOfProperty("menu_category") < 0 &&
            !instance->dynamicPropertyNames().contains("menu_category")) {
            instance->setProperty("menu_category", QStringLiteral("calculators"));
        }
        // Still inside the guard: a throwing getter refuses the module here
        // instead of breaking every later scan, card and menu.
        instance->setProperty(LOADED_DISPLAY_NAME, instance->property("display_name").toString());
        // Without a description property nothing is stored, which keeps "has none" distinct from
        // an empty text.
        if (instance->metaObject()->indexOfProperty("description") >= 0)
            instance->setProperty(LOADED_DESCRIPTION, instance->property("description").toString());
        instance->setProperty(LOADED_MENU_CATEGORY, instance->property("menu_category").toString());
        instance->setProperty(LOADED_METADATA,
                              QVariantMap{{QStringLiteral("name"), metadata.name},
                                          {QStringLiteral("version"), metadata.version},
                                          {QStringLiteral("author"), metadata.author},
                                          {QStringLiteral("license"), metadata.license},
                                          {QStringLiteral("description"), metadata.description},
                                          {QStringLiteral("sdk_version"), metadata.sdk_version}});
        PluginLoadResult result;
        // From here the caller receives the raw pointer, and nothing after this line can fail and
        // leak it.
        result.instance = instance.release();
        result.metadata = metadata;
        return result;
    } catch (const std::exception& e) {
        // The metadata read inside the try block is out of scope here, so a failure by exception
        // carries none.
        return failed(Failure::Error, QString::fromUtf8(e.what()));
    } catch (...) {
        return failed(Failure::Error, QStringLiteral("неизвестная ошибка"));
    }
}

}  // namespace tronvel
