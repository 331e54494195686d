// Placeholder: the real builder replaces this file.
#include "history/customer_message.h"
namespace tronvel { QString build_customer_message(const Json&) { return {}; } }
