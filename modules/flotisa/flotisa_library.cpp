// The plug-in's root object: it names the module class to the shell.
#include <tronvel/module_sdk.h>

#include "flotisa_module.h"

TRONVEL_MODULE(FlotisaModule, "module.json")

#include "flotisa_library.moc"
