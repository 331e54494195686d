// The plug-in's root object: the one module class this library exposes.
#include <tronvel/module_sdk.h>

#include "ordium/ordium_module.h"

namespace ordium {

TRONVEL_MODULE(OrdiumModule, "module.json")

}  // namespace ordium

#include "ordium_library.moc"
