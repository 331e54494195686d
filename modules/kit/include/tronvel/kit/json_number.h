#pragma once

// A number typed into a form, as a record stores it: a whole number as an
// integer, so that messages print "700" for what the user typed as 700,
// anything else as a real.

#include <tronvel/module_sdk.h>

#include <cmath>

namespace tronvel::kit {

inline Json json_number(double value) {
    if (std::isfinite(value) && value == std::floor(value) &&
        std::fabs(value) <= 9007199254740992.0)
        return Json(static_cast<long long>(value));
    return Json(value);
}

}  // namespace tronvel::kit
