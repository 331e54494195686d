// The plug-in's root object: it names the one module class of the library.
#include <tronvel/module_sdk.h>

#include "kartuna_module.h"

namespace kartuna {

TRONVEL_MODULE(KartunaModule, "module.json")

}  // namespace kartuna

#include "kartuna_library.moc"
