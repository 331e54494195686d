#pragma once

#include "store/record.h"

class QWidget;

namespace tronvel {

// "📋 Копировать в Max": builds the customer message, puts it on the
// clipboard and confirms in a box parented to `parent`. Does nothing for a
// record that is not a map.
void copy_to_max(const Json& calculation, QWidget* parent);

}  // namespace tronvel
