// The plug-in's root object: it names the module class to the shell.
#pragma once

#include <tronvel/module_sdk.h>

#include <QObject>

class FlotisaLibrary : public QObject, public tronvel::ModuleLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TRONVEL_MODULE_LIBRARY_IID)
    Q_INTERFACES(tronvel::ModuleLibrary)

public:
    QList<const QMetaObject*> module_classes() const override;
};
