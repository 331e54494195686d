#pragma once

// Calculation records: shared JSON maps (see tronvel/module_sdk.h).
#include <tronvel/module_sdk.h>
