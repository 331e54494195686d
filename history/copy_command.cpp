// Placeholder: the real command replaces this file.
#include "history/copy_command.h"
namespace tronvel { void copy_to_max(const Json&, QWidget*) {} }
