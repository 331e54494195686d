// The plug-in's root object: it names the one module class of the library.
#include <tronvel/module_sdk.h>

#include "kartuna_module.h"

namespace kartuna {

class KartunaLibrary : public QObject, public tronvel::ModuleLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TRONVEL_MODULE_LIBRARY_IID)
    Q_INTERFACES(tronvel::ModuleLibrary)

public:
    QList<const QMetaObject*> module_classes() const override {
        return {&KartunaModule::staticMetaObject};
    }
};

}  // namespace kartuna

#include "kartuna_library.moc"
