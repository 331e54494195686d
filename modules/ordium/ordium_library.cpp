// The plug-in's root object: the one module class this library exposes.
#include <tronvel/module_sdk.h>

#include "ordium/ordium_module.h"

namespace ordium {

class OrdiumLibrary : public QObject, public tronvel::ModuleLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TRONVEL_MODULE_LIBRARY_IID)
    Q_INTERFACES(tronvel::ModuleLibrary)

public:
    QList<const QMetaObject*> module_classes() const override {
        return {&OrdiumModule::staticMetaObject};
    }
};

}  // namespace ordium

#include "ordium_library.moc"
