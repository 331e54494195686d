#include "flotisa_library.h"

#include "flotisa_module.h"

QList<const QMetaObject*> FlotisaLibrary::module_classes() const {
    return {&FlotisaModule::staticMetaObject};
}
