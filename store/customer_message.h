#pragma once

#include <QString>

#include "store/record.h"

namespace tronvel {

// The customer message of one calculation record: the lines of the
// template chosen by `module`, joined by line feeds, no line feed after the
// last. Pure: reads the record, changes nothing.
QString build_customer_message(const Json& calculation);

}  // namespace tronvel
